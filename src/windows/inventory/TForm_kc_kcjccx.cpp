/*
 * Lists the stock snapshots in StockSurplus by filter and date, with the same links to other
 * windows as the stock query. The constructor sets up the filters, the buttons and the CostColumns
 * object, and buildQuery turns the filters into a statement. That statement also selects the
 * reservation fields, because the reservation button reads them from the grid's current row.
 * firstShow hides the cost columns after the base class has done its part.
 */
#include "TForm_kc_kcjccx.h"

#include "CostColumns.h"
#include "DateRange.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlFilter.h"
#include "StockRowLinks.h"

namespace {

ListWindowSetup balanceSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_kc_kcjccx");
    s.caption = QStringLiteral("库存结存查询");
    // The stock query and stock edit windows give the same template name to their design items, so
    // an edit of that template can also change this list's print.
    s.templateName = QStringLiteral("kc");
    s.columns = {
        GridColumn("zvdate", "结存日期").total(),
        GridColumn("zvtime", "时间", 8).count(),
        GridColumn("pjbm", "配件编码", 14),
        GridColumn("pjmc", "配件名称", 16),
        GridColumn("cx", "车型"),
        GridColumn("cd", "产地"),
        GridColumn("dw", "单位", 5),
        GridColumn("sl", "数量", 8).sum(),
        GridColumn("jhdj", "进货单价").money(),
        GridColumn("jhje", "进货金额").money().sum(),
        GridColumn("xsdj", "销售单价").money(),
        GridColumn("pfdj", "批发单价").money(),
        GridColumn("sl_hjs", "坏件数", 7).sum(),
        GridColumn("sl_tcs", "调仓数", 7).sum(),
        GridColumn("ck", "仓库"),
        GridColumn("hw", "货位"),
        GridColumn("pjbz", "配件备注", 20),
    };
    return s;
}

} // namespace

TForm_kc_kcjccx::TForm_kc_kcjccx(Session &session, Shell &shell, const WindowTable &windows,
                                 QWidget *parent)
    : ListWindow(session, balanceSetup(), parent), m_opener(session, shell, windows, this)
{
    // 1=1 is true for any row, so this condition narrows nothing.
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"),
                  QStringLiteral("1=1"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    // cxpp, pjfl, txm and pjgg are filters without a column in balanceSetup(), so the search can
    // depend on values the list does not show.
    addChoiceFilter(QStringLiteral("品牌:"), QStringLiteral("cxpp"), QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    addLineFilter(QStringLiteral("条形码:"), QStringLiteral("txm"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("货位:"), QStringLiteral("hw"), QStringLiteral("货位"));
    addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    m_dates = addDateRange(QStringLiteral("结存日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    add_part_link_buttons(*this, m_opener);
    add_reservation_button(*this, m_opener);
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));
    addStandardMenu();
    connect(this, &ListWindow::printRequested, this, [this](const QString &templateName) {
        // The print has its own title, 库存结存清单, which differs from the window's caption.
        report::print_list(this->session(), templateName, *grid(), QStringLiteral("库存结存清单"),
                           this);
    });

    m_cost = new CostColumns(session.globals(), grid(),
                             {QStringLiteral("jhdj"), QStringLiteral("jhje")});
}

// part_reservation_fields() is added because balanceSetup() has no column for pjmc_jm, pjmc_wbjm,
// cxpp, pjfl and pjgg. Without it the rows would lack these values when part_reservation_payload
// reads them.
std::optional<ListQuery> TForm_kc_kcjccx::buildQuery()
{
    SqlFilter f = shopFilter();
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    // A snapshot row's own identity is sid (its id names the stock row it copies, once per
    // carry-forward), so sid is the list's key: newest carry-forward first, and within one the
    // rows copied last first, as the stock query lists the newest rows first.
    return selectFrom(QStringLiteral("StockSurplus"), f, QStringLiteral("zvdate DESC, id DESC"),
                      QStringList{QStringLiteral("sid AS id")} + part_reservation_fields());
}

void TForm_kc_kcjccx::firstShow()
{
    // The base runs first, so hiding the cost columns is the last step and nothing the base does
    // to the columns can undo it.
    ListWindow::firstShow();
    m_cost->hide();
}
