/*
 * Shows past stocktakes in one of two layouts, chosen by the StocktakeHistory value given to the
 * constructor. By number, the main grid lists Stocktaking rows, a second grid loads the
 * StocktakingList lines of one stocktake, and a button prints the current one. By line, the main
 * grid lists StocktakingList rows directly, and the filters for maker and counter reach the header
 * through a subquery. lineColumns() describes the lines in both layouts, and buildQuery picks the
 * table by m_history.
 */
#include "StocktakeHistoryWindow.h"

#include "DateRange.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlFilter.h"

#include <QPushButton>

namespace {

// The line columns of both windows: the book, counted and difference values of each line.
QList<GridColumn> lineColumns()
{
    // Serves the main grid of one layout and the detail grid of the other, so a change here alters
    // both, and each field must be a column of StocktakingList.
    return {GridColumn("pjbm", "配件编码", 14).total(),
            GridColumn("pjmc", "配件名称", 16).count(),
            GridColumn("cx", "车型"),
            GridColumn("zms", "帐面数量", 8).sum(),
            GridColumn("zmdj", "帐面单价").money(),
            GridColumn("zmje", "帐面金额").money().sum(),
            GridColumn("pds", "盘点数量", 8).sum(),
            GridColumn("pddj", "盘点单价").money(),
            GridColumn("pdje", "盘点金额").money().sum(),
            GridColumn("yks", "盈亏数量", 8).sum(),
            GridColumn("ykje", "盈亏金额").money().sum(),
            GridColumn("cd", "产地"),
            GridColumn("dw", "单位", 5),
            GridColumn("ck", "仓库"),
            GridColumn("hw", "货位"),
            GridColumn("pjgg", "规格"),
            GridColumn("cxpp", "车型品牌"),
            GridColumn("pjbz", "备注", 16)};
}

QString fieldList(const QList<GridColumn> &columns)
{
    // Puts id first and then the plain field names, giving "id, pjbm, pjmc, cx, zms" and so on for
    // lineColumns(). Only c.field is used, so a column that needs an SQL expression would still be
    // selected by its bare name.
    QStringList fields{QStringLiteral("id")};
    for (const GridColumn &c : columns)
        fields << c.field;
    return fields.join(QStringLiteral(", "));
}

// Takes the kind as a parameter because it runs for the base class constructor, before m_history
// has a value.
ListWindowSetup setupOf(StocktakeHistory history)
{
    ListWindowSetup s;
    if (history == StocktakeHistory::ByNumber) {
        s.className = QStringLiteral("TForm_kc_pdd_ls_dh");
        s.caption = QStringLiteral("盘点历史(单号)查询");
        s.templateName = QStringLiteral("pdd");
        s.columns = {GridColumn("zvdate", "业务日期").total(),
                     GridColumn("zvcode", "业务单号", 16).count(),
                     GridColumn("zms", "帐面数", 8).sum(),
                     GridColumn("zmje", "帐面总额").money().sum(),
                     GridColumn("pds", "盘点数", 8).sum(),
                     GridColumn("pdje", "盘点总额").money().sum(),
                     GridColumn("yks", "盈亏数", 8).sum(),
                     GridColumn("ykje", "盈亏额").money().sum(),
                     GridColumn("zg", "主管"),
                     GridColumn("pdy", "盘点员"),
                     GridColumn("zdy", "制单员"),
                     GridColumn("bz", "备注", 20)};
    } else {
        s.className = QStringLiteral("TForm_kc_pdd_ls_mx");
        s.caption = QStringLiteral("盘点历史(明细)查询");
        s.templateName = QStringLiteral("pdd_mx");
        s.columns = lineColumns();
    }
    return s;
}

// A line belongs to the stocktake of the same number and shop; the maker and the counter are
// kept on that header only.
const QString kThroughHeader =
    QStringLiteral("EXISTS (SELECT 1 FROM Stocktaking h WHERE h.zvcode = StocktakingList.zvcode "
                   "AND h.oper_zv = StocktakingList.oper_zv AND %1)");

} // namespace

StocktakeHistoryWindow::StocktakeHistoryWindow(Session &session, StocktakeHistory history,
                                               QWidget *parent)
    : DocumentListWindow(session, setupOf(history), parent), m_history(history)
{
    const QDate today = session.globals().today();
    if (history == StocktakeHistory::ByNumber) {
        addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
        addLineFilter(QStringLiteral("盘点备注:"), QStringLiteral("bz"));
        addStaffFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"), QStringLiteral("kdy_bs"));
        addStaffFilter(QStringLiteral("盘点员:"), QStringLiteral("pdy"), QStringLiteral("ywy_bs"));
        m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
        // The range starts one month back: on 15 March it runs from 15 February to 15 March.
        // addMonths() falls back to the last day of a shorter month, so 31 March gives the end of
        // February.
        m_dates->setDefaults(today.addMonths(-1), true, today, true);

        // This button prints one stocktake with its own report, so printRequested, which prints
        // the grid as a list, is connected only in the other layout.
        addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"),
                  [this] { printStocktake(); });
        addExportButton();

        // Built once and captured by value, since the lambda is still needed after the constructor
        // has returned.
        const QString lines = fieldList(lineColumns());
        // The shop code is read at each call and bound before the number, in the order of the two
        // marks. It takes both to name a stocktake, as in kThroughHeader.
        addDetailGrid(QStringLiteral("GridEh_mx"), lineColumns(), [this, lines](const QString &n) {
            return ListQuery{QStringLiteral("SELECT ") + lines +
                                 QStringLiteral(" FROM StocktakingList WHERE oper_zv = ? AND "
                                                "zvcode = ? ORDER BY id"),
                             {this->session().globals().ShopCode, n}};
        });
    } else {
        addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
        addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
        addLineFilter(QStringLiteral("配件备注:"), QStringLiteral("pjbz"));
        addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                        QStringLiteral("车型品牌"));
        addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
        addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
        // The test on h.zdy goes where kThroughHeader has %1, so a line is listed when its header
        // passes. The prefix must match the alias used in that text.
        matchThrough(addStaffFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"),
                                    QStringLiteral("kdy_bs")),
                     QStringLiteral("h.zdy"), kThroughHeader);
        matchThrough(addStaffFilter(QStringLiteral("盘点员:"), QStringLiteral("pdy"),
                                    QStringLiteral("ywy_bs")),
                     QStringLiteral("h.pdy"), kThroughHeader);
        m_dates = addDateRange(QStringLiteral("日期从:"), QStringLiteral("日期至:"));
        m_dates->setDefaults(today.addMonths(-1), true, today, true);

        addExportButton();
        addPrintButton();
        // The constructor's session parameter hides the method of the same name, hence
        // this->session() inside the lambda.
        connect(this, &ListWindow::printRequested, this, [this](const QString &templateName) {
            report::print_list(this->session(), templateName, *grid(), setup().caption, this);
        });
    }
    addStandardMenu();
}

std::optional<ListQuery> StocktakeHistoryWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    // Posted stocktakes only: a saved one ("1") is still being counted.
    if (m_history == StocktakeHistory::ByNumber)
        f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("4"));
    else
        f.add(QStringLiteral("kd_bs IN ('1', '2')"));
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    // kThroughHeader refers to StocktakingList by name from inside its subquery, so renaming or
    // aliasing the table here means changing that text too.
    return selectFrom(m_history == StocktakeHistory::ByNumber ? QStringLiteral("Stocktaking")
                                                              : QStringLiteral("StocktakingList"),
                      f);
}

void StocktakeHistoryWindow::printStocktake()
{
    // Without a current row nothing is printed. The report is given the stocktake's number,
    // zvcode, and not the row's id.
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    report::print_stocktake(session(), grid()->currentValue(QStringLiteral("zvcode")).toString(),
                            this);
}
