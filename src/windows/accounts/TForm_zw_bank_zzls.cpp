/*
 * Shows the transfers that left one account and searches on first show, as its search button is
 * hidden. The account name is copied at construction and read by buildQuery, so the list keeps to
 * that account.
 */
#include "TForm_zw_bank_zzls.h"

#include "Globals.h"
#include "Session.h"

namespace {

ListWindowSetup bankSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zw_bank_zzls");
    s.caption = QStringLiteral("转帐历史");
    s.columns = {GridColumn("zvdate", "日期").label(QStringLiteral("合计")),
                 GridColumn("zvtime", "时间", 8).count(),
                 GridColumn("szzh_c", "转出帐户", 14),
                 GridColumn("szzh_r", "转入帐户", 14),
                 GridColumn("je", "转帐金额").money().sum(),
                 GridColumn("czy", "操作员"),
                 GridColumn("bz", "备注", 20)};
    return s;
}

} // namespace

TForm_zw_bank_zzls::TForm_zw_bank_zzls(Session &session, const QString &account, QWidget *parent)
    : ListWindow(session, bankSetup(), parent), m_account(account)
{
    searchButton()->hide();
    clearButton()->hide();
    addCloseItem(QStringLiteral("关闭 (Esc)"));
}

void TForm_zw_bank_zzls::firstShow()
{
    ListWindow::firstShow();
    search();
}

std::optional<ListQuery> TForm_zw_bank_zzls::buildQuery()
{
    SqlFilter f = shopFilter();
    // Only the outgoing side is matched: for account A, a transfer from A to B is listed and one
    // from B to A is not.
    f.addEquals(QStringLiteral("szzh_c"), m_account);
    return selectFrom(QStringLiteral("TransferList"), f, QStringLiteral("id"));
}
