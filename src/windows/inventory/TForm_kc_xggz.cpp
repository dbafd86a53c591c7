/*
 * Lists the recorded changes of one stock row in a read-out grid. The constructor only builds the
 * grid and its columns and remembers the row's id; the journal is queried when the dialog is first
 * shown. Nothing here writes to the database or reloads the list afterwards.
 */
#include "TForm_kc_xggz.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The first string of an entry is the field name in StockModRecord and the second is the heading
// the user sees, so renaming a database column means changing the first one here.
QList<GridColumn> journalColumns()
{
    // Shorthand for the number columns, which share one width and right alignment.
    auto n = [](const char *field, const char *title) {
        return GridColumn(field, title, 9).aligned(ColumnAlign::Right);
    };
    return {GridColumn("zvdate", "修改日期"),
            GridColumn("zvtime", "修改时间", 8),
            GridColumn("czy", "操作员", 8),
            GridColumn("pjbm", "配件编码", 14).total(),
            GridColumn("pjmc", "配件名称", 16),
            GridColumn("cx", "车型"),
            GridColumn("cxpp", "车型品牌"),
            GridColumn("cd", "产地"),
            GridColumn("dw", "单位", 6),
            GridColumn("ck", "仓库"),
            GridColumn("hw", "货位"),
            n("sl", "数量"),
            n("jhdj", "进货单价"),
            n("xsdj", "销售单价"),
            n("pfdj", "批发单价"),
            n("dbdj", "调拨单价"),
            n("ycdj", "原厂单价"),
            n("wbdj", "外币单价"),
            GridColumn("pjfl", "配件分类"),
            GridColumn("pjgg", "配件规格"),
            GridColumn("ycbm", "原厂编码", 14),
            GridColumn("tyjh", "通用件号", 14),
            GridColumn("tycx", "通用车型", 14),
            GridColumn("txm", "条型码", 14),
            n("kcsx", "上限"),
            n("kcxx", "下限"),
            GridColumn("pjbz", "配件备注", 16),
            GridColumn("xgkcyy", "修改库存原因", 20)};
}

} // namespace

TForm_kc_xggz::TForm_kc_xggz(Session &session, int stockId, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_stockId(stockId)
{
    setObjectName(QStringLiteral("TForm_kc_xggz"));
    setCaption(QStringLiteral("库存修改跟踪"));
    m_grid = new FooterGrid;
    m_grid->setObjectName(QStringLiteral("GridEh"));
    m_grid->setColumns(journalColumns());
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    // Closing goes through reject(), the same way out that Esc takes in a dialog.
    connect(close, &QPushButton::clicked, this, &TForm_kc_xggz::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(900, 420);
}

void TForm_kc_xggz::firstShow()
{
    // The two values are bound in the order of the placeholders, shop code first and then row id.
    // Entries with the same date and time are ordered by id, so the later record still comes
    // first. No step depends on the load, so the result of the check is not used.
    database_ok(m_grid->load(
        m_session.db(),
        QStringLiteral("SELECT * FROM StockModRecord WHERE oper_zv = ? AND glkc_id = ? "
                       "ORDER BY zvdate DESC, zvtime DESC, id DESC"),
        {m_session.globals().ShopCode, QString::number(m_stockId)}));
}
