/*
 * Changes an account's opening amount and transfers money between two accounts, both held as rows
 * of DataDictionary with the running balance in zmje. An opening change shifts the balance by the
 * difference in a single UPDATE. A transfer checks its input first, then in one transaction locks
 * the accounts, compares the balance, posts both sides through PR_Money_ZMJE and records the move
 * in TransferList.
 */
#include "MoneyAccounts.h"

#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"

#include <QTime>

#include <optional>

namespace transfernotice {
QString noFrom()
{
    return QStringLiteral("【转出帐户】不能为空！");
}
QString noTo()
{
    return QStringLiteral("【转入帐户】不能为空！");
}
QString same()
{
    return QStringLiteral("【转出帐户】与【转入帐户】相同，不能转帐！");
}
QString zero()
{
    return QStringLiteral("【转帐金额】不能为零！");
}
QString negative()
{
    return QStringLiteral("【转帐金额】不能为负数！");
}
QString overBalance()
{
    return QStringLiteral("【转帐金额】大于【转出帐户】金额，不能转帐！");
}
} // namespace transfernotice

Status account_opening_change(const QSqlDatabase &db, const Globals &g, qint64 id, double opening)
{
    if (!dialect::withinBounds(opening))
        return Status::failure(dialect::outOfBoundsMessage());
    const double value = dialect::round2(opening);
    // The old opening is taken out of the balance and the new one put in, so later movements
    // survive: balance 150 with opening 100, changed to 120, gives 170. Both expressions read the
    // row's old values, and NULL counts as 0. The value is bound twice, once for each column.
    auto changed = sql::affected(
        db,
        QStringLiteral("UPDATE DataDictionary SET zmje = COALESCE(zmje, 0) - COALESCE(qcje, 0) "
                       "+ ?, qcje = ? WHERE id = ? AND oper_zv = ? AND lb = '收支帐户'"),
        {value, value, id, g.ShopCode});
    if (!changed)
        return Status::failure(changed.error());
    // No row matched: the id is gone, belongs to another shop or is not a money account.
    if (*changed != 1)
        return Status::failure(QStringLiteral("此帐户已不存在,可能已被删除！"));
    return {};
}

Status account_transfer(const QSqlDatabase &db, const Globals &g, const AccountTransfer &t)
{
    if (t.from.trimmed().isEmpty())
        return Status::failure(transfernotice::noFrom());
    if (t.to.trimmed().isEmpty())
        return Status::failure(transfernotice::noTo());
    // Compared trimmed, as the names are used in the lookup and the postings, so a trailing space
    // cannot disguise the same account.
    if (t.from.trimmed() == t.to.trimmed())
        return Status::failure(transfernotice::same());
    if (!dialect::withinBounds(t.amount))
        return Status::failure(dialect::outOfBoundsMessage());
    const qint64 cents = dialect::toCents(t.amount);
    if (cents == 0)
        return Status::failure(transfernotice::zero());
    // A negative amount would move money the other way and pass the balance check below, which
    // looks only at the paying account.
    if (cents < 0)
        return Status::failure(transfernotice::negative());
    // Rebuilt from cents, so the amount posted and recorded is exactly the one compared with the
    // balance.
    const double amount = double(cents) / 100.0;
    const procedures::Writer writer{g.ShopCode, g.CurrentUserCode, g.CurrentUserName};
    return inTransactionRetried(db, [&]() -> Status {
        const QString lock =
            engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
        // Both accounts are locked by name, the order every posting of two accounts keeps.
        auto accounts = sql::exec(db,
                                  QStringLiteral("SELECT mc, zmje FROM DataDictionary WHERE lb = "
                                                 "'收支帐户' AND mc IN (?, ?) AND oper_zv = ? "
                                                 "ORDER BY mc") +
                                      lock,
                                  {t.from.trimmed(), t.to.trimmed(), g.ShopCode});
        if (!accounts)
            return Status::failure(accounts.error());
        // Empty means the paying account was not found; an account with a NULL balance is found
        // and counts as 0.
        std::optional<double> balance;
        while (accounts->next())
            if (accounts->value(0).toString() == t.from.trimmed())
                balance = accounts->value(1).toDouble();
        if (!balance)
            return Status::failure(QStringLiteral("帐户【%1】不存在！").arg(t.from));
        // Compared in whole cents to keep floating-point noise out. The entire balance may be
        // moved: with 100.00 on the account, 100.00 passes and 100.01 is refused.
        if (cents > dialect::toCents(*balance))
            return Status::failure(transfernotice::overBalance());
        const QString note = QStringLiteral("转帐 ") + t.from + QStringLiteral("→") + t.to;
        // The receiving side is posted first whatever the names are; on PostgreSQL the SELECT
        // above already holds the rows, so this order does not decide the locking.
        if (Status s = procedures::PR_Money_ZMJE(db, amount, t.to.trimmed(), writer, note); !s)
            return s;
        if (Status s = procedures::PR_Money_ZMJE(db, -amount, t.from.trimmed(), writer, note); !s)
            return s;
        // Written in the same transaction as the postings, so the list and the balances change
        // together.
        return Status::from(sql::exec(
            db,
            QStringLiteral("INSERT INTO TransferList (zvdate, zvtime, szzh_c, szzh_r, je, czy, bz, "
                           "oper_zv, oper_no, oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {t.zvdate, dialect::timeText(QTime::currentTime()), t.from.trimmed(), t.to.trimmed(),
             amount, g.CurrentUserName, t.bz, g.ShopCode, g.CurrentUserCode, g.CurrentUserName}));
    });
}
