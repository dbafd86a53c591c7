/*
 * Lists the collections of customers or the payments to suppliers, and lets a user with the needed
 * right delete one. The given MoneySide picks the wording, the party column, the history table and
 * the right, so one class serves both sides. The constructor sets up filters and buttons,
 * buildQuery() turns the filters into the query, and deleteRow() runs the search again after its
 * work.
 */
#include "CollectionHistoryWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Rights.h"
#include "Session.h"

namespace {

// Static setup is worked out before the base class is constructed, so it depends on the side alone
// and not on window members.
ListWindowSetup setupOf(const MoneySide &side)
{
    const bool customers = side.side == PartySide::Customer;
    ListWindowSetup s;
    s.className =
        customers ? QStringLiteral("TForm_zw_yszk_skls") : QStringLiteral("TForm_zw_yfzk_fkls");
    s.caption = customers ? QStringLiteral("收款历史") : QStringLiteral("付款历史");
    s.templateName = customers ? QStringLiteral("skls") : QStringLiteral("fkls");
    s.columns = {GridColumn(QStringLiteral("jkrq"),
                            customers ? QStringLiteral("收款日期") : QStringLiteral("付款日期"))
                     .label(QStringLiteral("合计")),
                 GridColumn("jksj", "时间", 8).count(),
                 GridColumn(side.partyColumn,
                            customers ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"),
                            20),
                 GridColumn(QStringLiteral("C_bcjk_hj"),
                            customers ? QStringLiteral("结款金额") : QStringLiteral("付款金额"))
                     .money()
                     .sum(),
                 GridColumn("jsfs", "付款方式"),
                 GridColumn(QStringLiteral("szzh"),
                            customers ? QStringLiteral("收支帐户") : QStringLiteral("支出帐户")),
                 GridColumn(QStringLiteral("skr"),
                            customers ? QStringLiteral("收款人") : QStringLiteral("付款人")),
                 GridColumn("zvcode", "单据号", 30)};
    return s;
}

} // namespace

// The side is kept as a reference, so it has to outlive the window.
CollectionHistoryWindow::CollectionHistoryWindow(Session &session, const MoneySide &side,
                                                 QWidget *parent)
    : DocumentListWindow(session, setupOf(side), parent), m_side(side)
{
    const bool customers = side.side == PartySide::Customer;
    // One right serves twice: it is handed to the delete button and checked again in deleteRow(),
    // which is public and can be called without the button.
    m_right = customers ? QStringLiteral("zv165") : QStringLiteral("zv166");
    m_party = addPartyFilter(customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"),
                             side.partyColumn,
                             customers ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    m_dates = addDateRange(customers ? QStringLiteral("结款日期:") : QStringLiteral("付款日期:"),
                           QStringLiteral("至:"));
    const QDate today = session.globals().today();
    // Starts with the last month up to today, by the program's own date.
    m_dates->setDefaults(today.addMonths(-1), true, today, true);
    addButton(
        QStringLiteral("删除记录"), QStringLiteral("But_del"), [this] { deleteRow(); }, m_right);
    addExportButton();
    addPrintButton();
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), setup().templateName);
    addToggleItem(QStringLiteral("3.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("4.常用快捷键"));
    addCloseItem(QStringLiteral("5.关闭 (Esc)"));
}

// Starts from the shop's own rows and narrows them by party, the other filter boxes and the
// collection date. A party of blanks adds no condition.
std::optional<ListQuery> CollectionHistoryWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    if (const QString party = m_party->text().trimmed(); !party.isEmpty())
        addTextFilter(f, {m_side.partyColumn}, party);
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("jkrq"));
    return selectFrom(m_side.historyTable, f);
}

// The right is checked first, then that there is a current row, and the user is asked last, so no
// question appears for a deletion that cannot happen.
void CollectionHistoryWindow::deleteRow()
{
    if (!right_held(session().globals().UserRights, m_right))
        return;
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The id is not among the displayed columns, so the query must keep delivering it.
    const qint64 id = grid()->currentValue(QStringLiteral("id")).toLongLong();
    database_ok(collection_delete(session().db(), session().globals(), m_side, id));
    // Runs after a failed deletion too, so the list shows what the database really holds.
    search();
}
