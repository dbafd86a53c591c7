/*
 * Builds one list window for both directions of debt: what customers owe and what the shop owes
 * its suppliers. The MoneySide passed in decides captions, columns, kinds and table, first in
 * debtSetupOf for the base class and then in the constructor for the filter bar. buildQuery turns
 * the filters into SQL, and the detail button and printing work from the same side. That side is
 * held by reference, so the MoneySide must outlive the window.
 */
#include "DebtListWindow.h"

#include "CollectionWindow.h"
#include "DatabaseError.h"
#include "DateRange.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Modal.h"
#include "MoneyEdit.h"
#include "OpenDialogParts.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "PurchaseHistoryWindow.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "Settlement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The base class needs this setup before m_side is initialised, so it is worked out by a free
// function from the constructor argument and not by a method.
ListWindowSetup debtSetupOf(const MoneySide &side)
{
    const bool customers = side.side == PartySide::Customer;
    ListWindowSetup s;
    s.className =
        customers ? QStringLiteral("TForm_zw_yszk_qkqd") : QStringLiteral("TForm_zw_yfzk_fkqd");
    s.caption = customers ? QStringLiteral("欠款清单(应收款)") : QStringLiteral("付款清单(应付款)");
    s.templateName = customers ? QStringLiteral("xsqd_qk") : QStringLiteral("jhqd_qk");
    s.columns = {GridColumn("zvdate", "业务日期").label(QStringLiteral("合计")),
                 GridColumn("zvtime", "时间", 8).count(),
                 GridColumn("zvcode", "业务单号", 16),
                 GridColumn(side.partyColumn, "客户名称", 18),
                 GridColumn(customers ? QStringLiteral("lxdh") : QStringLiteral("dh"),
                            QStringLiteral("联系电话"), 12),
                 GridColumn(side.dueColumn,
                            customers ? QStringLiteral("结算金额") : QStringLiteral("应付金额"))
                     .money()
                     .sum(),
                 GridColumn(side.paidColumn,
                            customers ? QStringLiteral("己收金额") : QStringLiteral("己付金额"))
                     .money()
                     .sum(),
                 GridColumn(side.owedColumn, QStringLiteral("尚欠金额")).money().sum(),
                 GridColumn("fkfs", "付款方式"),
                 GridColumn("fplx", "发票类型"),
                 GridColumn("ywy", "业务员")};
    // Only the customer list has this column. It goes in before the remark so that the remark
    // stays last on both sides: thirteen columns for customers, twelve for suppliers.
    if (customers)
        s.columns << GridColumn("hkrq", "追款日期");
    s.columns << GridColumn("djbz", "单据备注", 24);
    return s;
}

} // namespace

DebtListWindow::DebtListWindow(Session &session, const MoneySide &side, QWidget *parent)
    : DocumentListWindow(session, debtSetupOf(side), parent), m_side(side)
{
    const bool customers = side.side == PartySide::Customer;
    // Kept in a member because buildQuery reads its text itself and matches it against two
    // columns.
    m_party = addPartyFilter(customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"),
                             side.partyColumn,
                             customers ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                    QStringLiteral("付款方式"));
    addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                    QStringLiteral("发票类型"));
    addStaffFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"), QStringLiteral("kdy_bs"));
    addStaffFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"), QStringLiteral("ywy_bs"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    // The range runs from one month back up to today. addMonths falls back to a valid day, so on
    // 31 March the start is the last day of February.
    m_dates->setDefaults(today.addMonths(-1), true, today, true);
    const QList<std::pair<QString, QString>> kinds =
        customers
            ? QList<std::pair<QString, QString>>{{QStringLiteral("XS"), QStringLiteral("销售")},
                                                 {QStringLiteral("YS"), QStringLiteral("预售")},
                                                 {QStringLiteral("DB"), QStringLiteral("调拨")},
                                                 {QStringLiteral("XT"), QStringLiteral("退货")}}
            : QList<std::pair<QString, QString>>{{QStringLiteral("RK"), QStringLiteral("入库")},
                                                 {QStringLiteral("RD"), QStringLiteral("调拨")},
                                                 {QStringLiteral("RT"), QStringLiteral("退货")}};
    addKindBoxes(
        kinds, [](const QString &) { return true; }, QStringLiteral("选择统计类别:"));
    addButton(customers ? QStringLiteral("销售明细") : QStringLiteral("进货明细"),
              QStringLiteral("But_mx"), [this] { openDetail(); });
    addExportButton();
    addPrintButton();
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), setup().templateName);
    // The item is created hidden and shares the number 3 with the next one; making it visible
    // would put two items numbered 3 side by side.
    addToggleItem(QStringLiteral("3.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("3.常用快捷键"));
    addCloseItem(QStringLiteral("4.关闭 (Esc)"));
    searchWhenShown(false);
}

// Conditions and their bound values gather in one SqlFilter, so where() and values() have to be
// taken from the same object, after the last condition has gone in. When addTickedKinds reports
// false there is no query at all.
std::optional<ListQuery> DebtListWindow::buildQuery()
{
    SqlFilter f(engineOf(session().db()));
    f.add(open_documents_condition(m_side), {session().globals().ShopCode});
    if (!addTickedKinds(f))
        return std::nullopt;
    // A party of blanks adds no condition. Other text is looked for in the party column and in its
    // _jm companion, so a party column khmc would give khmc and khmc_jm.
    if (const QString party = m_party->text().trimmed(); !party.isEmpty())
        addTextFilter(f, {m_side.partyColumn, m_side.partyColumn + QStringLiteral("_jm")}, party);
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    // The id is requested by name because no grid column carries it. Sorting on it downwards puts
    // the highest id first.
    return ListQuery{QStringLiteral("SELECT ") + selectList({QStringLiteral("id")}) +
                         QStringLiteral(" FROM ") + m_side.headerTable + f.where() +
                         QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

void DebtListWindow::openDetail()
{
    open_document_history(*this, m_side);
}

void DebtListWindow::printList()
{
    // A list that is not open or has no rows ends here without a message.
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(),
                       m_side.side == PartySide::Customer ? QStringLiteral("应收款(欠款)清单")
                                                          : QStringLiteral("应付款(欠款)清单"),
                       this);
}
