/*
 * Lists the rows of UrgentFiles, lets the user narrow them, and starts stock-in, deletion or
 * printing from the list. The constructor builds the filter bar, state buttons and menu on top of
 * ListWindow, and firstShow() adds the staff names. buildQuery() turns the current filters into
 * one statement, while refresh() goes through query_refresh(). The two row actions take the
 * current row's id, act on the database and then read the list again, so the grid follows the
 * table.
 */
#include "TForm_xs_jjcx.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "GridQueries.h"
#include "Messages.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"
#include "TForm_xs_jjcx_rk.h"
#include "UrgentStockIn.h"

#include <QAction>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

ListWindowSetup urgentSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_xs_jjcx");
    s.caption = QStringLiteral("急件查询");
    s.templateName = QStringLiteral("xsqd_jj");
    s.columns = {GridColumn("nhrq", "业务日期").total(),
                 GridColumn("zvcode", "业务单号", 16).count(),
                 GridColumn("gysmc", "供应商名称", 16),
                 GridColumn("pjbm", "配件编码"),
                 GridColumn("pjmc", "配件名称", 14),
                 GridColumn("rksl", "拿货数", 8).sum(),
                 GridColumn("sl", "数量", 8).sum(),
                 GridColumn("xsdj", "销售单价").money(),
                 GridColumn("xsje", "销售金额").money().sum(),
                 GridColumn("jhdj", "进货单价").money(),
                 GridColumn("jhje", "进货金额").money().sum(),
                 GridColumn("dw", "单位", 6),
                 GridColumn("cx", "车型"),
                 GridColumn("cd", "产地"),
                 GridColumn("pjgg", "配件规格"),
                 GridColumn("nhr", "拿货人"),
                 GridColumn("fkfs", "付款方式"),
                 GridColumn("szzh", "收支帐户"),
                 GridColumn("pjbz", "配件备注", 16)};
    return s;
}

} // namespace

TForm_xs_jjcx::TForm_xs_jjcx(Session &session, QWidget *parent)
    : ListWindow(session, urgentSetup(), parent)
{
    // Part names come from stock, supplier names from the suppliers; the list filters its own
    // columns.
    m_part = new DropDownSearch;
    m_part->setObjectName(QStringLiteral("pjmc"));
    addFilter(QStringLiteral("配件名称:"), m_part);
    connect(m_part, &DropDownSearch::searchRequested, this, [this] {
        // Inside the constructor the plain name session means the parameter, which the lambda does
        // not capture, so the member function is reached through this.
        database_ok(dropdown_search(this->session().db(), this->session().globals(),
                                    QStringLiteral("Stock"), QStringLiteral("pjmc"), m_part,
                                    SqlOrder::asc(QStringLiteral("pjmc"))));
    });
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    m_supplier = new DropDownSearch;
    m_supplier->setObjectName(QStringLiteral("gysmc"));
    addFilter(QStringLiteral("供应商名:"), m_supplier);
    connect(m_supplier, &DropDownSearch::searchRequested, this, [this] {
        // The names offered come from the supplier table's khmc, but the chosen text is matched
        // against the list's own gysmc in buildQuery().
        database_ok(dropdown_search(this->session().db(), this->session().globals(),
                                    QStringLiteral("Supplier"), QStringLiteral("khmc"), m_supplier,
                                    SqlOrder::asc(QStringLiteral("khmc"))));
    });
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("车  型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    m_fetcher = new PinyinComboBox;
    m_fetcher->setObjectName(QStringLiteral("nhr"));
    addFilter(QStringLiteral("拿货人:"), m_fetcher);
    m_dates = addDateRange(QStringLiteral("拿货日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    // addMonths() falls back to the last day of a shorter month: from 31 March the range starts on
    // 28 or 29 February.
    m_dates->setDefaults(today.addMonths(-1), false, today, false);

    auto *states = new QHBoxLayout;
    m_all = new QRadioButton(QStringLiteral("全部"), this);
    m_all->setObjectName(QStringLiteral("state_all"));
    m_in = new QRadioButton(QStringLiteral("己入库"), this);
    m_in->setObjectName(QStringLiteral("state_in"));
    m_open = new QRadioButton(QStringLiteral("未入库"), this);
    m_open->setObjectName(QStringLiteral("state_open"));
    // The list starts with urgent parts not yet stocked in. The three buttons share one parent, so
    // Qt keeps just one of them checked.
    m_open->setChecked(true);
    states->addWidget(m_all);
    states->addWidget(m_in);
    states->addWidget(m_open);
    states->addStretch();
    // Index 0 puts the state buttons above whatever the body already holds.
    bodyLayout()->insertLayout(0, states);

    addButton(
        QStringLiteral("急件入库"), QStringLiteral("But_jjrk"), [this] { But_jjrkClick(); },
        QStringLiteral("zv302"));
    addButton(
        QStringLiteral("删除急件"), QStringLiteral("But_scjj"), [this] { But_scjjClick(); },
        QStringLiteral("zv303"));
    addExportButton(QStringLiteral("导出EXCEL"));
    addPrintButton(QStringLiteral("打印清单"));

    addExactMatchItem(QStringLiteral("1.精确查询"));
    addDesignItem(QStringLiteral("2.设计报表"));
    QAction *continuous = addToggleItem(QStringLiteral("3.连续纸打印"), false);
    continuous->setObjectName(QStringLiteral("N_lxz"));
    // The item is created switched off and kept out of sight, so the shortcut item below can also
    // be numbered 3.
    continuous->setVisible(false);
    addShortcutItem(QStringLiteral("3.常用快捷键"));
    addCloseItem(QStringLiteral("4.关闭 (Esc)"));
}

void TForm_xs_jjcx::firstShow()
{
    ListWindow::firstShow();
    // Only staff whose ywy_bs is 1 are offered as fetchers.
    database_ok(combobox_fill(session().db(), session().globals(),
                              QStringLiteral("StaffInformation"), QStringLiteral("ygxm"), m_fetcher,
                              QStringLiteral("ywy_bs = ?"), {QStringLiteral("1")}));
    combobox_reset(m_fetcher);
}

std::optional<ListQuery> TForm_xs_jjcx::buildQuery()
{
    // Everything is collected in one filter that supplies both the WHERE text and its values,
    // which keeps the placeholders and values in step. The shop's own condition comes first.
    SqlFilter f = shopFilter();
    // With the "all" button checked neither branch runs, and rows of both states are listed.
    if (m_in->isChecked())
        f.addEquals(QStringLiteral("rk_bs"), QStringLiteral("1"));
    else if (m_open->isChecked())
        f.addEquals(QStringLiteral("rk_bs"), QStringLiteral("0"));
    // The typed part name is matched against two columns, pjmc and pjmc_jm.
    addTextFilter(f, {QStringLiteral("pjmc"), QStringLiteral("pjmc_jm")}, m_part->text());
    addTextFilter(f, {QStringLiteral("gysmc")}, m_supplier->text());
    addBarFilters(f); // code, number, vehicle model
    addTextFilter(f, {QStringLiteral("nhr")}, m_fetcher->text());
    // Once either bound is set, rows without a date are left out. An empty text sorts before any
    // date, so an upper bound alone would otherwise let them in.
    if (m_dates->from() || m_dates->to())
        f.add(QStringLiteral("COALESCE(nhrq, '') <> ''"));
    m_dates->addTo(f, QStringLiteral("nhrq"));
    // Every column of the register (the grid shows the designed ones).
    return ListQuery{QStringLiteral("SELECT * FROM UrgentFiles") + f.where() +
                         QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

void TForm_xs_jjcx::refresh()
{
    // Passes only the shop condition and the newest-first order; the texts in the filter bar are
    // not handed over.
    database_ok(query_refresh(*grid(), session().db(), QStringLiteral("UrgentFiles"),
                              QStringLiteral("oper_zv = ?"), {session().globals().ShopCode},
                              SqlOrder::desc(QStringLiteral("id"))));
}

void TForm_xs_jjcx::But_jjrkClick()
{
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const qint64 id = grid()->currentValue(QStringLiteral("id")).toLongLong();
    // The state is read from the database because the grid may be out of date. The result has
    // three layers: the call may fail, the row may be gone, and only then does the flag say
    // whether it is stocked in.
    auto stocked = urgent_stocked_in(session().db(), session().globals(), id);
    if (!database_ok(stocked))
        return;
    if (!*stocked) {
        msg::notice(urgentnotice::missing());
        // The row no longer exists, so the list is read again to drop it.
        refresh();
        return;
    }
    if (**stocked) {
        msg::notice(urgentnotice::alreadyIn());
        grid()->view()->setFocus();
        return;
    }
    // The callback uses this window, which is also the dialog's parent. It reads the list again
    // first and then returns the focus to the grid.
    openModal(new TForm_xs_jjcx_rk(
        session(), id,
        [this] {
            refresh();
            grid()->view()->setFocus();
        },
        this));
}

void TForm_xs_jjcx::But_scjjClick()
{
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    // Nothing is deleted unless the user confirms; declining leaves the list as it is.
    if (!show_message(urgentnotice::confirmDelete(), QStringLiteral("1"), QStringLiteral("2")))
        return;
    const qint64 id = grid()->currentValue(QStringLiteral("id")).toLongLong();
    // A failed deletion skips the refresh, so the grid keeps its rows and position.
    if (!database_ok(urgent_delete(session().db(), session().globals(), id)))
        return;
    refresh();
}

void TForm_xs_jjcx::printList()
{
    // Printing needs rows but no current row, unlike the two actions above, since the whole grid
    // is handed over.
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(), QStringLiteral("急件清单"), this);
}
