/*
 * Lists the StockBack records of returned parts and lets a user who holds the right delete them.
 * The constructor builds the filters, the date range and a row of check boxes, and keeps the boxes
 * in m_kinds beside their th_bs values. A search goes through buildQuery, which joins the ticked
 * kinds, the bar filters and the dates into one statement. deleteRecord works on the grid's
 * current row and reloads the grid afterwards, so it needs a list that has been loaded.
 */
#include "StockReturnsWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Rights.h"
#include "Session.h"
#include "SqlFilter.h"
#include "StockEditing.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kDeleteRight = QStringLiteral("zv86");

ListWindowSetup returnsSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_kc_kcthgz");
    s.caption = QStringLiteral("库存退货跟踪");
    s.templateName = QStringLiteral("kcth");
    // th_bs is stored as a code and selected as a word: '2' comes back as 坏件, and a value outside
    // 1 to 3 as an empty text.
    s.columns = {
        GridColumn("th_bs", "状态", 5)
            .total()
            .aligned(ColumnAlign::Center)
            .selectedAs(QStringLiteral("CASE th_bs WHEN '1' THEN '三包' WHEN '2' THEN '坏件' "
                                       "WHEN '3' THEN '残次' ELSE '' END")),
        GridColumn("zvdate", "业务日期").count(),
        GridColumn("zvcode", "业务单号", 16),
        GridColumn("pjbm", "配件编码", 14),
        GridColumn("pjmc", "配件名称", 16),
        GridColumn("cx", "车型"),
        GridColumn("cd", "产地"),
        GridColumn("sl", "数量", 8).sum(),
        GridColumn("jhdj", "进货单价").money(),
        GridColumn("jhje", "进货金额").money().sum(),
        GridColumn("xsdj", "退货单价").money(),
        GridColumn("xsje", "退货金额").money().sum(),
        GridColumn("kddj", "开单单价").money(),
        GridColumn("kdje", "开单金额").money().sum(),
        GridColumn("dw", "单位", 5),
        GridColumn("ck", "仓库"),
        GridColumn("hw", "货位"),
        GridColumn("ycbm", "原厂编码"),
        GridColumn("tyjh", "通用件号"),
        GridColumn("pjfl", "配件分类"),
        GridColumn("tycx", "通用车型"),
        GridColumn("pjgg", "配件规格"),
        GridColumn("cxpp", "车型品牌"),
        GridColumn("txm", "条形码"),
        GridColumn("pjbz", "配件备注", 16),
    };
    return s;
}

} // namespace

StockReturnsWindow::StockReturnsWindow(Session &session, QWidget *parent)
    : ListWindow(session, returnsSetup(), parent)
{
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    addLineFilter(QStringLiteral("单号:"), QStringLiteral("zvcode"));
    m_dates = addDateRange(QStringLiteral("日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    // The disposal kinds, all ticked at the start, with their legend.
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("退货配件状态:"), this));
    for (const auto &[value, word] : {std::pair{"1", "三包"}, {"2", "坏件"}, {"3", "残次"}}) {
        auto *box = new QCheckBox(QString::fromUtf8(word), this);
        box->setObjectName(QStringLiteral("kind_") + QLatin1String(value));
        box->setChecked(true);
        // Keeps the code with its box, since the label shows only the word. buildQuery binds this
        // code, so it must agree with the codes in the CASE of returnsSetup.
        m_kinds.append({QString::fromLatin1(value), box});
        row->addWidget(box);
    }
    row->addStretch();
    bodyLayout()->insertLayout(0, row);

    addButton(
        QStringLiteral("删除记录"), QStringLiteral("deleteButton"), [this] { deleteRecord(); },
        kDeleteRight);
    addExportButton();
    addPrintButton();
    addStandardMenu();
    connect(this, &ListWindow::printRequested, this, [this](const QString &templateName) {
        report::print_list(this->session(), templateName, *grid(), setup().caption, this);
    });
}

std::optional<ListQuery> StockReturnsWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    QStringList ticked;
    QVariantList values;
    for (const auto &[value, box] : std::as_const(m_kinds))
        if (box->isChecked()) {
            ticked << QStringLiteral("th_bs = ?");
            values << value;
        }
    // Joining an empty list would give the condition "()", which is not valid SQL, so this case
    // ends before the filter is extended.
    if (ticked.isEmpty()) {
        // No kind ticked: nothing is listed.
        grid()->clear();
        return std::nullopt;
    }
    // The brackets hold the OR together beside the other conditions. With 三包 and 残次 ticked it
    // reads (th_bs = ? OR th_bs = ?) with the values 1 and 3, one for each mark and in the same
    // order.
    f.add(u'(' + ticked.join(QStringLiteral(" OR ")) + u')', values);
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    return selectFrom(QStringLiteral("StockBack"), f);
}

void StockReturnsWindow::deleteRecord()
{
    // Checked here as well as on the button, because the method is public and can be called
    // without it.
    if (!right_held(session().globals().UserRights, kDeleteRight))
        return;
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    const int row = grid()->currentRow();
    auto gone = stock_return_record_delete(session().db(), session().globals(),
                                           grid()->currentValue(QStringLiteral("id")).toLongLong());
    // After a failed delete the grid keeps its rows and its position.
    if (!database_ok(gone))
        return;
    // The old row number is limited to the new last row: deleting row 4 of rows 0 to 4 leaves four
    // rows, and qMin(4, 3) selects row 3. With no rows left, hasRows() prevents a call with -1.
    if (database_ok(grid()->reload(session().db())) && grid()->hasRows())
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
}
