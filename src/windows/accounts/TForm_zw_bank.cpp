/*
 * Lists the shop's money accounts with their opening and book balances and starts changes on the
 * selected one. The accounts are DataDictionary rows whose lb is 收支帐户. The search button is
 * hidden, so firstShow and reload run the search instead. currentAccount supplies the name the
 * actions work on, and an empty name makes them stop silently. The transfer dialog receives this
 * window by reference so that it can call reload when it is done.
 */
#include "TForm_zw_bank.h"

#include "DatabaseError.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Modal.h"
#include "MoneyAccounts.h"
#include "Rights.h"
#include "Session.h"
#include "TForm_zw_bank_zz.h"
#include "TForm_zw_bank_zzls.h"

#include <QTableView>

namespace {

ListWindowSetup bankSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zw_bank");
    s.caption = QStringLiteral("现金银行");
    s.templateName = QStringLiteral("bank");
    s.columns = {GridColumn("mc", "帐户名称", 20).label(QStringLiteral("合计")),
                 GridColumn("qcje", "期初金额", 14).money().sum(),
                 GridColumn("zmje", "帐面余额", 14).money().sum()};
    return s;
}

} // namespace

TForm_zw_bank::TForm_zw_bank(Session &session, QWidget *parent)
    : ListWindow(session, bankSetup(), parent)
{
    searchButton()->hide();
    clearButton()->hide();
    addButton(QStringLiteral("修改期初"), QStringLiteral("But_qc"), [this] { changeOpening(); });
    addExportButton(QStringLiteral("导出"));
    addPrintButton(QStringLiteral("打印"));
    addButton(
        QStringLiteral("转帐历史"), QStringLiteral("But_zzls"), [this] { transferHistory(); },
        QStringLiteral("zv174"));
    addButton(
        QStringLiteral("转帐"), QStringLiteral("But_zz"), [this] { transfer(); },
        QStringLiteral("zv173"));
    addDesignItem(QStringLiteral("1.设计报表"), QStringLiteral("bank"));
    addToggleItem(QStringLiteral("2.连续纸打印"), false)->setVisible(false);
    addCloseItem(QStringLiteral("2.关闭 (Esc)"));
}

void TForm_zw_bank::firstShow()
{
    ListWindow::firstShow();
    search();
}

std::optional<ListQuery> TForm_zw_bank::buildQuery()
{
    SqlFilter f = shopFilter();
    f.addEquals(QStringLiteral("lb"), QStringLiteral("收支帐户"));
    return selectFrom(QStringLiteral("DataDictionary"), f, QStringLiteral("id"));
}

QString TForm_zw_bank::currentAccount() const
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return {};
    return grid()->currentValue(QStringLiteral("mc")).toString();
}

void TForm_zw_bank::reload(const QString &mc)
{
    search();
    // Accounts are found again by name. The loop runs on past a match, so of several equal names
    // the last would end up current.
    for (int r = 0; r < grid()->rowCount(); ++r)
        if (grid()->value(r, QStringLiteral("mc")).toString() == mc)
            grid()->setCurrentRow(r);
    grid()->view()->setFocus();
}

void TForm_zw_bank::changeOpening()
{
    // The name is taken before the update because reload needs it to find the row in the new list.
    const QString account = currentAccount();
    if (account.isEmpty())
        return;
    const auto typed =
        input_box(QStringLiteral("期初金额"), QStringLiteral("请输入帐户的期初金额："));
    // Cancelling and leaving the box blank both end here without a message, while text such as abc
    // gets as far as the notice below. In none of these cases is anything written.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const auto opening = dialect::parseNumber(*typed);
    if (!opening) {
        msg::notice(QStringLiteral("输入格式不正确，只能输入数字！"));
        return;
    }
    // The id can still be read from the current row, since the list is not searched again until
    // reload.
    database_ok(account_opening_change(session().db(), session().globals(),
                                       grid()->currentValue(QStringLiteral("id")).toLongLong(),
                                       *opening));
    reload(account);
}

void TForm_zw_bank::transfer()
{
    if (!right_held(session().globals().UserRights, QStringLiteral("zv173")))
        return;
    const QString account = currentAccount();
    if (account.isEmpty())
        return;
    openModal(new TForm_zw_bank_zz(session(), *this, account, this));
}

void TForm_zw_bank::transferHistory()
{
    if (!right_held(session().globals().UserRights, QStringLiteral("zv174")))
        return;
    const QString account = currentAccount();
    if (account.isEmpty())
        return;
    openModal(new TForm_zw_bank_zzls(session(), account, this));
}
