/*
 * Sets up the filters, buttons and menu of a list window over Sales, turns the filter state into a
 * query, and sets or cancels a chase date for the current row. ListWindow supplies the frame and
 * the search; buildQuery() gives it the conditions, while refresh() states its own after a chase
 * date has changed. m_fromReminder is fixed at construction and steers both firstShow() and
 * buildQuery(). Both chase commands and the print title identify the document by the current row's
 * zvcode, so that column has to stay in the list.
 */
#include "TForm_xs_xszkcx.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DebtChase.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "GridQueries.h"
#include "Messages.h"
#include "Modal.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"
#include "TForm_xs_hkrq.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>

namespace {

ListWindowSetup chaseSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_xs_xszkcx");
    s.caption = QStringLiteral("销售追款查询");
    s.templateName = QStringLiteral("xsqd_qk");
    s.columns = {GridColumn("zvdate", "业务日期").total(),
                 GridColumn("zvcode", "业务单号", 16).count(),
                 GridColumn("khmc", "客户名称", 16),
                 GridColumn("lxdh", "联系电话", 12),
                 GridColumn("lxr", "联系人"),
                 GridColumn("C_sq", "尚欠金额").money().sum(),
                 GridColumn("hkrq", "追款日期"),
                 GridColumn("djbz", "备注", 20)};
    return s;
}

} // namespace

TForm_xs_xszkcx::TForm_xs_xszkcx(Session &session, bool fromReminder, QWidget *parent)
    : ListWindow(session, chaseSetup(), parent), m_fromReminder(fromReminder)
{
    m_customer = new DropDownSearch;
    m_customer->setObjectName(QStringLiteral("khmc"));
    addFilter(QStringLiteral("客户名称:"), m_customer);
    // Runs long after the constructor, hence this->session(): the bare name would mean the
    // constructor's parameter, which the lambda does not capture.
    connect(m_customer, &DropDownSearch::searchRequested, this, [this] {
        database_ok(dropdown_search(this->session().db(), this->session().globals(),
                                    QStringLiteral("Customer"), QStringLiteral("khmc"), m_customer,
                                    SqlOrder::asc(QStringLiteral("khmc"))));
    });
    m_dates = addDateRange(QStringLiteral("还款日期:"), QStringLiteral("日期至:"));
    const QDate today = session.globals().today();
    // Four calendar days counting today: on the 15th the range opens as the 12th to the 15th, with
    // both ends switched on.
    m_dates->setDefaults(today.addDays(-3), true, today, true);
    // This list has no "清除(&C)".
    clearButton()->hide();

    addButton(
        QStringLiteral("追款设置"), QStringLiteral("But_zksz"), [this] { But_zkszClick(); },
        QStringLiteral("zv300"));
    addButton(
        QStringLiteral("取消追款"), QStringLiteral("But_qxzk"), [this] { But_qxzkClick(); },
        QStringLiteral("zv301"));
    addExportButton(QStringLiteral("导出"));
    addPrintButton(QStringLiteral("打印"));

    addExactMatchItem(QStringLiteral("1.精确查询"));
    addDesignItem(QStringLiteral("2.设计报表"));
    // Kept for the user's habit; the list print does not read it.
    addToggleItem(QStringLiteral("3.连续纸打印"), true)->setObjectName(QStringLiteral("N_lxz"));
    addShortcutItem(QStringLiteral("4.常用快捷键"));
    addCloseItem(QStringLiteral("5.关闭 (Esc)"));
}

void TForm_xs_xszkcx::firstShow()
{
    ListWindow::firstShow();
    if (!m_fromReminder)
        return;
    // Keeps the dates in the edits but switches both ends off, so that the search below lists
    // documents whatever their chase date. The base class must have shown the window first, and
    // the switch must precede search(), which reads the range through buildQuery().
    m_dates->set(m_dates->fromEdit()->date(), false, m_dates->toEdit()->date(), false);
    search();
}

std::optional<ListQuery> TForm_xs_xszkcx::buildQuery()
{
    // The shop and chase conditions always apply; the rest depend on the filters. The reminder
    // flag holds for the window's whole life, so later searches in such a window also keep to
    // hkrq_bs = '1'.
    SqlFilter f = shopFilter();
    f.add(chase_documents_condition());
    if (m_fromReminder)
        f.addEquals(QStringLiteral("hkrq_bs"), QStringLiteral("1"));
    addNameFilter(f, QStringLiteral("khmc"), m_customer->text());
    // A date condition never lists a document without a chase date.
    if (m_dates->from() || m_dates->to())
        f.add(chase_dated_condition());
    m_dates->addTo(f, QStringLiteral("hkrq"));
    // None of these four extra columns is among those of chaseSetup(); they are fetched beside the
    // ones it lists.
    return selectFrom(QStringLiteral("Sales"), f, QStringLiteral("id DESC"),
                      {QStringLiteral("id"), QStringLiteral("hkrq_bs"), QStringLiteral("fkfs"),
                       QStringLiteral("fplx")});
}

void TForm_xs_xszkcx::refresh()
{
    // The value list holds the shop code alone, for the one placeholder written here, so
    // chase_documents_condition() must bring no placeholder of its own.
    database_ok(query_refresh(*grid(), session().db(), QStringLiteral("Sales"),
                              QStringLiteral("oper_zv = ? AND ") + chase_documents_condition() +
                                  QStringLiteral(" AND hkrq_bs = '1'"),
                              {session().globals().ShopCode},
                              SqlOrder::desc(QStringLiteral("id"))));
}

void TForm_xs_xszkcx::But_zkszClick()
{
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    // The dialog gets the number as a copy and refresh() as a callback, so reading the list again
    // does not disturb the number it works on.
    openModal(new TForm_xs_hkrq(
        session(), number, [this] { refresh(); }, this));
}

void TForm_xs_xszkcx::But_qxzkClick()
{
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    // A failed clear ends here: no notice of success appears and the list stays as it is.
    if (!database_ok(chase_date_clear(session().db(), session().globals(), number)))
        return;
    msg::notice(chasenotice::cleared());
    refresh();
}

QString TForm_xs_xszkcx::listTitle() const
{
    // The title follows the current row even though the print covers the grid, so selecting
    // another document can change the heading.
    return chase_list_title(grid()->currentValue(QStringLiteral("zvcode")).toString());
}

void TForm_xs_xszkcx::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(), listTitle(), this);
}
