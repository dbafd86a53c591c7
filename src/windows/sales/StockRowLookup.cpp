/*
 * Builds a read-only header of four boxes over a grid and fills it when the dialog is first shown.
 * The constructor only lays out controls; firstShow() loads the stock row by its id, writes the
 * header and then calls the subclass's fill() for the list.
 */
#include "StockRowLookup.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
StockRowLookup::StockRowLookup(Session &session, qint64 stockId, const QString &className,
                               const QString &caption, const QString &gridName,
                               const QList<GridColumn> &columns, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_stockId(stockId)
{
    setObjectName(className);
    setCaption(caption);
    auto *fields = new QGridLayout;
    int i = 0;
    // Places two label and box pairs on each grid row: the fourth field has i = 3, so it lands in
    // row 1, columns 2 and 3.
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

void StockRowLookup::firstShow()
{
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    // The result can be a database error or hold no stock row; either way the header and list stay
    // empty and fill() is not called.
    if (!database_ok(stock) || !*stock)
        return;
    const LineStock &s = **stock;
    m_pjbm->setText(s.pjbm);
    m_pjmc->setText(s.pjmc);
    m_cx->setText(s.cx);
    m_cxpp->setText(s.cxpp);
    // fill() is pure virtual, so it could not be called from the constructor. Its argument lives
    // only until firstShow() returns.
    fill(s);
    m_grid->setFocus();
}
