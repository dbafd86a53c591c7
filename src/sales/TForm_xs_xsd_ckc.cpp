/*
 * Shows read-only details of the sales window's current stock row above a grid of related rows.
 * StockRowLookup builds the window and loads the stock row on first show, then hands it to fill(),
 * where the derived dialog decides what the grid lists. The dialog here lists the part's stock in
 * other warehouses.
 */
#include "TForm_xs_xsd_ckc.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Session.h"
#include "TForm_xs_linehost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StockRowLookup::StockRowLookup(Session &session, SalesLineHost &host, const QString &className,
                               const QString &caption, const QString &gridName,
                               const QList<GridColumn> &columns, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_host(host)
{
    setObjectName(className);
    setCaption(caption);
    auto *fields = new QGridLayout;
    int i = 0;
    // Places label and box in pairs, two pairs to a grid row, counted by i: the first goes to row
    // 0, columns 0 and 1, the second to row 0, columns 2 and 3, the third starts row 1.
    auto field = [&](const char *name, const char *label) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        auto *l = new QLabel(QString::fromUtf8(label));
        l->setBuddy(e);
        fields->addWidget(l, i / 2, (i % 2) * 2);
        fields->addWidget(e, i / 2, (i % 2) * 2 + 1);
        ++i;
        return e;
    };
    m_pjbm = field("pjbm", "编码:");
    m_pjmc = field("pjmc", "名称:");
    m_cx = field("cx", "车型:");
    m_cxpp = field("cxpp", "品牌:");

    m_grid = new FooterGrid;
    m_grid->setObjectName(gridName);
    m_grid->setColumns(columns);

    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &StockRowLookup::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 360);
}

// The host is asked for its current row now, not at construction. Without a row the boxes stay
// empty and fill() is not called, so an override can count on a loaded stock row. Calling fill()
// here rather than in the constructor also matters: a virtual call made there would not reach the
// derived class.
void StockRowLookup::firstShow()
{
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_host.currentStockId());
    if (!database_ok(stock) || !*stock)
        return;
    const LineStock &s = **stock;
    m_pjbm->setText(s.pjbm);
    m_pjmc->setText(s.pjmc);
    m_cx->setText(s.cx);
    m_cxpp->setText(s.cxpp);
    fill(s);
    m_grid->setFocus();
}

TForm_xs_xsd_ckc::TForm_xs_xsd_ckc(Session &session, SalesLineHost &host, QWidget *parent)
    : StockRowLookup(session, host, QStringLiteral("TForm_xs_xsd_ckc"), QStringLiteral("查库存"),
                     QStringLiteral("GridEh_ckc"),
                     {GridColumn(QStringLiteral("ck"), QStringLiteral("仓库名称"), 14),
                      GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 8),
                      GridColumn(QStringLiteral("xsdj"), QStringLiteral("销售单价"), 10).money(),
                      GridColumn(QStringLiteral("xsje"), QStringLiteral("销售金额"), 10).money(),
                      GridColumn(QStringLiteral("hw"), QStringLiteral("货位"), 10)},
                     parent)
{
}

// The condition text and its bound values come from one SqlCondition and must stay together, since
// the values belong to the placeholders in that text. The SELECT names every column the
// constructor gave the grid, plus id, which has no column there. Sorting by id after ck keeps
// several rows of one warehouse in a fixed order.
void TForm_xs_xsd_ckc::fill(const LineStock &stock)
{
    const SqlCondition c = other_warehouses_condition(m_session.globals(), stock);
    database_ok(grid()->load(m_session.db(),
                             QStringLiteral("SELECT id, ck, sl, xsdj, xsje, hw FROM Stock WHERE ") +
                                 c.condition + QStringLiteral(" ORDER BY ck, id"),
                             c.values));
}
