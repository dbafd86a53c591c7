#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// The shop's money accounts (dictionary entries "收支帐户"): opening balances and transfers.
// Book balances move only by relative additions, so that postings from several computers never
// overwrite each other.

// "修改期初": the opening balance of account `id` becomes `opening`; the book balance moves by the
// difference to the stored opening balance, in the same statement.
Status account_opening_change(const QSqlDatabase &db, const Globals &globals, qint64 id,
                              double opening);

struct AccountTransfer
{
    QString from, to; // szzh_c, szzh_r
    double amount = 0.0;
    QString zvdate; // yyyy-MM-dd
    QString bz;
};

namespace transfernotice {
QString noFrom();      // "【转出帐户】不能为空！"
QString noTo();        // "【转入帐户】不能为空！"
QString same();        // "【转出帐户】与【转入帐户】相同，不能转帐！"
QString zero();        // "【转帐金额】不能为零！"
QString negative();    // a transfer of a negative amount
QString overBalance(); // "【转帐金额】大于【转出帐户】金额，不能转帐！"
} // namespace transfernotice

// "转帐": in one transaction, with the giving account locked and its balance checked in cents
// (the whole balance may go, one cent more may not), the amount goes from one account to the
// other and the transfer is recorded in TransferList.
Status account_transfer(const QSqlDatabase &db, const Globals &globals,
                        const AccountTransfer &transfer);
