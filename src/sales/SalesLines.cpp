/*
 * Adds, edits and deletes the lines of sales-side documents while keeping stock in step with lines
 * already posted. Each operation runs in a transaction that first confirms the document lock. Edit
 * and delete then correct the stock row through moveByIssuedDifference, and only afterwards change
 * the line, because the correction is computed from the line as stored. Adding touches no stock,
 * since a new line starts unposted.
 */
#include "SalesLines.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Sql.h"
#include "Transaction.h"

namespace {

// Quantity, prices and amounts within the bounds of every number, before anything is written.
Status boundedLine(const SalesLine &line)
{
    // The amounts are checked as well as the factors, since a quantity and a price can each be
    // within bounds while their product is not.
    if (!dialect::amountsWithinBounds(line.sl, {line.jhdj, line.xsdj, line.kddj}))
        return Status::failure(dialect::amountsOutOfBoundsMessage());
    return {};
}

// Used when an UPDATE or DELETE matched no row: the line is gone, or it belongs to another
// document or shop.
Status lineMissing(qint64 id)
{
    return Status::failure(QStringLiteral("这条配件明细(编号%1)已不存在,可能已被删除！").arg(id));
}

// Moves the stock row of posted line `id` by what the line took out of stock minus `newIssued`
// (what it takes out afterwards): positive puts stock back. Lines not posted move nothing;
// return lines kept out of stock took nothing.
Status moveByIssuedDifference(const QSqlDatabase &db, const Globals &g, const QString &number,
                              qint64 id, double newIssued)
{
    // Used in both subqueries below, so its three values are bound twice. For a line that is not
    // posted the stock id subquery yields NULL, which equals no id: no stock row changes and the
    // statement still succeeds.
    const QString posted = QStringLiteral(" FROM SalesList l WHERE l.id = ? AND l.zvcode = ? AND "
                                          "l.oper_zv = ? AND l.kd_bs = '1'");
    // A line that issued 5 and now takes 3 gives 5 - 3 = +2 back to stock. A return line with
    // `sl_s` -2 that is deleted gives -2 - 0 = -2, taking the returned parts out again.
    return Status::from(
        sql::exec(db,
                  QStringLiteral("UPDATE Stock SET sl = COALESCE(sl, 0) + (SELECT CASE WHEN ") +
                      sales_posting::movesStock(QStringLiteral("l")) +
                      QStringLiteral(" THEN COALESCE(l.sl_s, 0) ELSE 0 END - ?") + posted +
                      QStringLiteral(") WHERE id = (SELECT l.glid_kc") + posted + u')',
                  {newIssued, id, number, g.ShopCode, id, number, g.ShopCode}));
}

// Whether the lines of document `number` move stock once posted (a quotation's never do).
bool linesMoveStock(const QString &number)
{
    // A number whose kind is not recognised counts as moving no stock.
    const auto kind = document_kind_of_number(number);
    return kind && document_kind(*kind).effect == StockEffect::Issue;
}

// Whether a line with this disposal goes out of (or, negative, back into) stock.
bool disposalMovesStock(const QString &th_bs)
{
    // Must agree with sales_posting::movesStock, which judges the stored line in SQL while this
    // judges the new values; an empty or null disposal moves stock in both.
    return th_bs != u"1" && th_bs != u"2" && th_bs != u"3";
}

} // namespace

Result<qint64> sales_line_add(const QSqlDatabase &db, const Globals &g, const QString &number,
                              const SalesLine &line)
{
    if (number.isEmpty())
        return Result<qint64>::failure(QStringLiteral("没有业务单号,不能添加配件！"));
    if (Status s = boundedLine(line); !s)
        return Result<qint64>::failure(s.error());
    // Filled inside the transaction and returned only when the whole transaction succeeded, so a
    // caller never gets the id of a line that was not kept.
    qint64 id = 0;
    const Status added = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // The literals '0' and 0 for `kd_bs` and `sl_s` take no bound value, so the values after
        // `pjbz` go on with the shop and the user.
        auto q = sql::exec(db,
                           QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, th_bs, pjbm, "
                                          "pjmc, pjmc_jm, ycbm, tyjh, pjfl, "
                                          "cx, tycx, cd, dw, ck, hw, pjgg, txm, cxpp, sl, jhdj, "
                                          "xsdj, kddj, pjbz, kd_bs, sl_s, "
                                          "oper_zv, oper_no, oper_name) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, ?, ?, '0', 0, "
                                          "?, ?, ?) RETURNING id"),
                           {number,
                            line.glid_kc,
                            line.th_bs.isNull() ? QVariant(QString()) : line.th_bs,
                            line.pjbm,
                            line.pjmc,
                            pinyin_initials(line.pjmc),
                            line.ycbm,
                            line.tyjh,
                            line.pjfl,
                            line.cx,
                            line.tycx,
                            line.cd,
                            line.dw,
                            line.ck,
                            line.hw,
                            line.pjgg,
                            line.txm,
                            line.cxpp,
                            line.sl,
                            line.jhdj,
                            line.xsdj,
                            line.kddj,
                            line.pjbz,
                            g.ShopCode,
                            g.CurrentUserCode,
                            g.CurrentUserName});
        if (!q)
            return Status::failure(q.error());
        if (!q->next())
            return Status::failure(QStringLiteral("添加配件明细失败！"));
        id = q->value(0).toLongLong();
        return {};
    });
    if (!added)
        return Result<qint64>::failure(added.error());
    return id;
}

// Does not write `glid_kc`: the line stays tied to the stock row it was added from, so the old and
// the new quantity refer to the same row.
Status sales_line_edit(const QSqlDatabase &db, const Globals &g, const QString &number,
                       const SalesLine &line)
{
    if (Status s = boundedLine(line); !s)
        return s;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // What the line takes out under its new disposal. Changing a posted return of -2 from
        // disposal "0" to "1" makes this 0, so the stock row moves by -2 - 0 = -2.
        const double issued = disposalMovesStock(line.th_bs) ? line.sl : 0.0;
        if (linesMoveStock(number)) {
            if (Status s = moveByIssuedDifference(db, g, number, line.id, issued); !s)
                return s;
        }
        // Runs after the stock move, which needs the old `sl_s` and `th_bs`. A posted line gets
        // its full quantity in `sl_s` even when its disposal keeps it out of stock; the next move
        // counts such a line as 0 because of `th_bs`.
        auto changed = sql::affected(
            db,
            QStringLiteral(
                "UPDATE SalesList SET th_bs = ?, pjbm = ?, pjmc = ?, pjmc_jm = ?, "
                "cx = ?, cd = ?, sl = ?, xsdj = ?, kddj = ?, dw = ?, pjgg = ?, pjbz = ?, "
                "sl_s = CASE WHEN kd_bs = '1' THEN ? ELSE sl_s END "
                "WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
            {line.th_bs.isNull() ? QVariant(QString()) : line.th_bs, line.pjbm, line.pjmc,
             pinyin_initials(line.pjmc), line.cx, line.cd, line.sl, line.xsdj, line.kddj, line.dw,
             line.pjgg, line.pjbz, line.sl, line.id, number, g.ShopCode});
        if (!changed)
            return Status::failure(changed.error());
        return *changed == 1 ? Status() : lineMissing(line.id);
    });
}

Status sales_line_delete(const QSqlDatabase &db, const Globals &g, const QString &number, qint64 id)
{
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // The correction reads the line by id, so it has to come before the DELETE; afterwards it
        // would find nothing to give back. A new issued quantity of 0 returns all that the line
        // took.
        if (linesMoveStock(number)) {
            if (Status s = moveByIssuedDifference(db, g, number, id, 0.0); !s)
                return s;
        }
        auto deleted = sql::affected(
            db, QStringLiteral("DELETE FROM SalesList WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
            {id, number, g.ShopCode});
        if (!deleted)
            return Status::failure(deleted.error());
        return *deleted == 1 ? Status() : lineMissing(id);
    });
}
