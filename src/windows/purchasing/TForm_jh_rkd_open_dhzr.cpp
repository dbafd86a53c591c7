#include "TForm_jh_rkd_open_dhzr.h"

#include "DatabaseError.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "OrderImport.h"
#include "PurchaseDocumentHost.h"
#include "Session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_jh_rkd_open_dhzr::TForm_jh_rkd_open_dhzr(Session &session, PurchaseDocumentHost &window,
                                               const QString &order, bool readOnly, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window), m_order(order), m_readOnly(readOnly)
{
    setObjectName(window.windowKind().orderLinesDialog);
    setCaption(QStringLiteral("订单转入"));
    m_grid = new FooterGrid(this);
    m_grid->setObjectName(QStringLiteral("GridEh"));
    m_grid->setColumns({GridColumn("pjbm", "配件编码", 14), GridColumn("pjmc", "配件名称", 16),
                        GridColumn("cx", "车型"), GridColumn("sl", "数量", 7),
                        GridColumn("sl_r", "己转数量", 7), GridColumn("sl_w", "未转数量", 7),
                        GridColumn("sl_b", "本次转入", 7), GridColumn("jhdj", "进货单价").money(),
                        GridColumn("cd", "产地", 8), GridColumn("dw", "单位", 5),
                        GridColumn("ck", "仓库", 8), GridColumn("hw", "货位", 8),
                        GridColumn("pjgg", "配件规格"), GridColumn("pjbz", "配件备注", 20)});
    m_all = new QCheckBox(QStringLiteral("显示全部订货配件"), this);
    m_all->setObjectName(QStringLiteral("qbpj"));
    m_transfer = new QPushButton(QStringLiteral("转入入库单"), this);
    m_transfer->setObjectName(QStringLiteral("But_zr"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(m_transfer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(900, 420);

    if (m_readOnly) {
        m_all->setChecked(true);
        m_all->setEnabled(false);
        m_transfer->setEnabled(false);
    } else {
        m_grid->setEditableColumn(QStringLiteral("sl_b"), [this](int row, const QString &text) {
            quantityTyped(row, text);
        });
    }
    connect(m_all, &QCheckBox::toggled, this, &TForm_jh_rkd_open_dhzr::listLines);
    connect(m_transfer, &QPushButton::clicked, this, &TForm_jh_rkd_open_dhzr::transfer);
}

void TForm_jh_rkd_open_dhzr::firstShow()
{
    listLines();
    m_grid->view()->setFocus();
}

void TForm_jh_rkd_open_dhzr::listLines()
{
    auto lines = order_lines(m_session.db(), m_session.globals(), m_order, m_all->isChecked());
    if (!database_ok(lines)) {
        m_grid->clear();
        return;
    }
    QList<QVariantList> rows;
    for (const OrderLine &l : *lines)
        rows << QVariantList{
            l.id,   l.pjbm, l.pjmc, l.cx, l.sl, l.sl_r, l.sl_w, m_chosen.value(l.id, 0.0),
            l.jhdj, l.cd,   l.dw,   l.ck, l.hw, l.pjgg, l.pjbz};
    m_grid->showRows({QStringLiteral("id"), QStringLiteral("pjbm"), QStringLiteral("pjmc"),
                      QStringLiteral("cx"), QStringLiteral("sl"), QStringLiteral("sl_r"),
                      QStringLiteral("sl_w"), QStringLiteral("sl_b"), QStringLiteral("jhdj"),
                      QStringLiteral("cd"), QStringLiteral("dw"), QStringLiteral("ck"),
                      QStringLiteral("hw"), QStringLiteral("pjgg"), QStringLiteral("pjbz")},
                     std::move(rows));
}

void TForm_jh_rkd_open_dhzr::quantityTyped(int row, const QString &text)
{
    const QString typed = text.trimmed();
    const auto quantity =
        typed.isEmpty() ? std::optional<double>(0.0) : dialect::parseNumber(typed);
    if (!quantity) {
        msg::notice(dialect::numberRefusal(typed));
        return;
    }
    m_chosen.insert(m_grid->value(row, QStringLiteral("id")).toLongLong(), *quantity);
    m_grid->setValue(row, QStringLiteral("sl_b"), *quantity);
}

void TForm_jh_rkd_open_dhzr::transfer()
{
    if (m_readOnly)
        return;
    QList<std::pair<qint64, double>> quantities;
    qint64 total = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const double chosen = m_grid->value(r, QStringLiteral("sl_b")).toDouble();
        const double left = m_grid->value(r, QStringLiteral("sl_w")).toDouble();
        const qint64 id = m_grid->value(r, QStringLiteral("id")).toLongLong();
        if (dialect::toCents(chosen) > dialect::toCents(left)) {
            msg::notice(ordernotice::overRemaining());
            m_chosen.insert(id, left);
            m_grid->setValue(r, QStringLiteral("sl_b"), left);
            m_grid->setCurrentRow(r);
            m_grid->view()->setCurrentIndex(
                m_grid->view()->model()->index(r, column_index(*m_grid, QStringLiteral("sl_b"))));
            return;
        }
        total += dialect::toCents(chosen);
        if (dialect::toCents(chosen) != 0)
            quantities.append({id, chosen});
    }
    if (total == 0) {
        msg::notice(ordernotice::nothingChosen(m_window.windowKind().orderTarget));
        return;
    }
    if (!msg::confirm(ordernotice::confirmPartial(m_window.windowKind().orderTarget)))
        return;
    auto outcome = order_import_partial(m_session.db(), m_session.globals(),
                                        m_window.documentNumber(), m_order, quantities);
    if (!database_ok(outcome))
        return;
    switch (outcome->kind) {
    case OrderImportOutcome::Kind::LockRefused:
        msg::notice(outcome->notice);
        return;
    case OrderImportOutcome::Kind::OverRemaining:
        // Another computer transferred some of it meanwhile: what is left now.
        msg::notice(ordernotice::overRemaining());
        m_chosen.insert(outcome->lineId, outcome->remaining);
        listLines();
        return;
    case OrderImportOutcome::Kind::Imported:
        break;
    }
    m_window.showOrderImported(outcome->supplier);
    accept();
}
