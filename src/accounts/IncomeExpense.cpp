/*
 * Keeps the register's entries and moves the money account when one is audited. Saving and
 * deleting touch only the register row and first go through notAudited inside their own
 * transaction, so an entry whose amount is already booked stays as it was booked. Auditing flips
 * zt and posts the amount through PR_Money_ZMJE; cancelling flips it back and posts the opposite
 * amount. The mark in zt thus records whether the account currently contains the entry, and a
 * change to one without the other would break the balance.
 */
#include "IncomeExpense.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"

namespace incomenotice {
QString noItem()
{
    return QStringLiteral("【收支项目】不能为空！");
}
QString zeroAmount()
{
    return QStringLiteral("【金额】不能为零！");
}
QString audited()
{
    return QStringLiteral("此项目己审核,请先取消审核再修改或删除！");
}
} // namespace incomenotice

namespace {

// Fails when the entry is audited (or gone); locks it on PostgreSQL.
Status notAudited(const QSqlDatabase &db, const Globals &g, qint64 id)
{
    // The row lock holds the audit state still between this check and the caller's UPDATE or
    // DELETE, so the helper has to run inside the caller's transaction. Other engines get the
    // plain SELECT.
    const QString lock =
        engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    auto q = sql::exec(
        db, QStringLiteral("SELECT zt FROM IncomeExpend WHERE id = ? AND oper_zv = ?") + lock,
        {id, g.ShopCode});
    if (!q)
        return Status::failure(q.error());
    // An entry of another shop also ends here, because the query filters on oper_zv.
    if (!q->next())
        return Status::failure(QStringLiteral("这条记录已不存在,可能已被删除！"));
    // A NULL zt reads as an empty string and so counts as not audited, matching the COALESCE in
    // income_expense_audit.
    if (q->value(0).toString() == u"√")
        return Status::failure(incomenotice::audited());
    return {};
}

} // namespace

Result<qint64> income_expense_save(const QSqlDatabase &db, const Globals &g,
                                   const IncomeExpenseEntry &e)
{
    using R = Result<qint64>;
    if (e.xmmc.trimmed().isEmpty())
        return R::failure(incomenotice::noItem());
    if (!dialect::withinBounds(e.amount))
        return R::failure(dialect::outOfBoundsMessage());
    // Tested in cents, so that an amount such as 0.004, which would be stored as 0.00, is refused
    // too. Negative amounts pass.
    if (dialect::toCents(e.amount) == 0)
        return R::failure(incomenotice::zeroAmount());
    const double amount = dialect::round2(e.amount);
    // The order follows the column lists of both the INSERT and the UPDATE below; a new column
    // must be added in all three places. The amount goes into srje or zcje by kind and the other
    // gets 0: an expense of 30 is stored as srje 0, zcje 30. Switching the kind of an existing
    // entry therefore also clears its old column.
    const QVariantList values{e.income ? QStringLiteral("收入") : QStringLiteral("支出"),
                              e.xmmc.trimmed(),
                              pinyin_initials(e.xmmc.trimmed()),
                              e.income ? amount : 0.0,
                              e.income ? 0.0 : amount,
                              e.rq,
                              e.jsr,
                              e.zffs,
                              e.szzh,
                              e.bz,
                              g.ShopCode,
                              g.CurrentUserCode,
                              g.CurrentUserName};
    // Stays the entry's own id on an update; an insert replaces it with the one from RETURNING.
    qint64 id = e.id;
    const Status done = inTransaction(db, [&]() -> Status {
        if (e.id == 0) {
            auto q = sql::exec(db,
                               QStringLiteral("INSERT INTO IncomeExpend (lb, xmmc, xmmc_jm, srje, "
                                              "zcje, rq, jsr, zffs, szzh, bz, oper_zv, oper_no, "
                                              "oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                              "?, ?) RETURNING id"),
                               values);
            if (!q)
                return Status::failure(q.error());
            if (q->next())
                id = q->value(0).toLongLong();
            return {};
        }
        // The UPDATE below matches on id alone, so this call is also what ties the entry to the
        // current shop.
        if (Status s = notAudited(db, g, e.id); !s)
            return s;
        QVariantList update = values;
        // The id binds last, to the placeholder of the WHERE clause.
        update << e.id;
        return Status::from(sql::exec(db,
                                      QStringLiteral("UPDATE IncomeExpend SET lb = ?, xmmc = ?, "
                                                     "xmmc_jm = ?, srje = ?, zcje = ?, rq = ?, "
                                                     "jsr = ?, zffs = ?, szzh = ?, bz = ?, "
                                                     "oper_zv = ?, oper_no = ?, oper_name = ? "
                                                     "WHERE id = ?"),
                                      update));
    });
    if (!done)
        return R::failure(done.error());
    return id;
}

Status income_expense_delete(const QSqlDatabase &db, const Globals &g, qint64 id)
{
    return inTransaction(db, [&]() -> Status {
        // Deleting an audited entry would leave its amount on the account with no entry to cancel.
        if (Status s = notAudited(db, g, id); !s)
            return s;
        return Status::from(
            sql::exec(db, QStringLiteral("DELETE FROM IncomeExpend WHERE id = ? AND oper_zv = ?"),
                      {id, g.ShopCode}));
    });
}

Result<bool> income_expense_audit(const QSqlDatabase &db, const Globals &g, qint64 id, bool audit)
{
    bool changed = false;
    const Status done = inTransactionRetried(db, [&]() -> Status {
        // The body may run again after a failed attempt, so the flag from that attempt must be
        // cleared.
        changed = false;
        // Check and change are one statement: of two users auditing the same entry at once, only
        // one gets an affected row and goes on to book, so the amount cannot be posted twice.
        auto claimed = sql::affected(
            db,
            audit ? QStringLiteral("UPDATE IncomeExpend SET zt = '√' WHERE id = ? AND oper_zv = ? "
                                   "AND COALESCE(zt, '×') <> '√'")
                  : QStringLiteral("UPDATE IncomeExpend SET zt = '×' WHERE id = ? AND oper_zv = ? "
                                   "AND zt = '√'"),
            {id, g.ShopCode});
        if (!claimed)
            return Status::failure(claimed.error());
        // Already in the requested state, or no such entry in this shop: a success that books
        // nothing and returns false.
        if (*claimed != 1)
            return {};
        changed = true;
        auto q = sql::exec(db,
                           QStringLiteral("SELECT lb, srje, zcje, szzh FROM IncomeExpend WHERE "
                                          "id = ?"),
                           {id});
        if (!q)
            return Status::failure(q.error());
        if (!q->next())
            return {};
        const bool income = q->value(0).toString() == u"收入";
        // Signed as the account moves on audit. An expense with zcje 30 gives -30, which is posted
        // on audit; cancelling negates it and posts +30.
        const double amount = income ? q->value(1).toDouble() : -q->value(2).toDouble();
        return procedures::PR_Money_ZMJE(
            db, dialect::round2(audit ? amount : -amount), q->value(3).toString(),
            {g.ShopCode, g.CurrentUserCode, g.CurrentUserName},
            (audit ? QStringLiteral("收支审核 ") : QStringLiteral("取消收支审核 ")) +
                QString::number(id));
    });
    if (!done)
        return Result<bool>::failure(done.error());
    return changed;
}
