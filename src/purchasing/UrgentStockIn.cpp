/*
 * Moves one row of UrgentFiles into stock and answers whether that has happened. Stocking in runs
 * as one transaction: rk_bs is set to claim the row, the row is read, its quantity goes through
 * receiving::receiveParts, and kd_bs is set to mark it as posted. The order matters, since the
 * claim decides which caller goes on to post. Every statement on UrgentFiles is limited to the
 * current shop's code, so another shop's row looks the same as a missing one.
 */
#include "UrgentStockIn.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "ReceivingPosting.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

namespace urgentnotice {
QString alreadyIn()
{
    return QStringLiteral("您所选中的急件己经入库,不能再次做入库处理！");
}
QString noWarehouse()
{
    return QStringLiteral("请先选择急件要入到的（仓库）！");
}
QString confirm(const QString &warehouse)
{
    return QStringLiteral("您确定要将急件入到（") + warehouse + QStringLiteral("）仓库中吗？");
}
QString done()
{
    return QStringLiteral("急件入库成功,请注意仓为变化！");
}
QString confirmDelete()
{
    return QStringLiteral("您确定要删除此条记录吗？");
}
QString missing()
{
    return QStringLiteral("您所选中的急件已被删除,请重新查询！");
}
} // namespace urgentnotice

namespace {

// The urgent row as the stock-in reads it once it has claimed it.
struct UrgentRow
{
    // "0" until the row's quantity has been posted to stock; urgent_stock_in posts only in that
    // state.
    QString kd_bs;
    QString pjbm, pjmc, pjmc_jm, cx, cd, dw, pjgg, pjbz;
    double sl_x = 0.0, jhdj = 0.0, xsdj = 0.0;
    QString oper_no, oper_name;
};

// An empty optional means there is no such row in this shop, while a failure means the query
// itself failed. The value indexes below follow the column order of the SELECT.
Result<std::optional<UrgentRow>> readRow(const QSqlDatabase &db, const QString &shop, qint64 id)
{
    using R = Result<std::optional<UrgentRow>>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT kd_bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, pjgg, pjbz, "
                                      "sl_x, jhdj, xsdj, oper_no, oper_name FROM UrgentFiles "
                                      "WHERE id = ? AND oper_zv = ?"),
                       {id, shop});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<UrgentRow>();
    UrgentRow r;
    r.kd_bs = q->value(0).toString();
    r.pjbm = q->value(1).toString();
    r.pjmc = q->value(2).toString();
    r.pjmc_jm = q->value(3).toString();
    r.cx = q->value(4).toString();
    r.cd = q->value(5).toString();
    r.dw = q->value(6).toString();
    r.pjgg = q->value(7).toString();
    r.pjbz = q->value(8).toString();
    r.sl_x = q->value(9).toDouble();
    r.jhdj = q->value(10).toDouble();
    r.xsdj = q->value(11).toDouble();
    r.oper_no = q->value(12).toString();
    r.oper_name = q->value(13).toString();
    return std::optional<UrgentRow>(r);
}

} // namespace

// Has three answers: a failure for a database error, an empty optional for a missing row, and
// otherwise whether it is stocked in.
Result<std::optional<bool>> urgent_stocked_in(const QSqlDatabase &db, const Globals &globals,
                                              qint64 id)
{
    using R = Result<std::optional<bool>>;
    auto q =
        sql::exec(db, QStringLiteral("SELECT rk_bs FROM UrgentFiles WHERE id = ? AND oper_zv = ?"),
                  {id, globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<bool>();
    // Anything but "0" counts as stocked in, NULL included. This matches the claim in
    // urgent_stock_in, which takes only rows with rk_bs = '0'.
    return std::optional<bool>(q->value(0).toString() != u"0");
}

Result<UrgentStockInResult> urgent_stock_in(const QSqlDatabase &db, const Globals &globals,
                                            qint64 id, const QString &warehouse)
{
    using R = Result<UrgentStockInResult>;
    const QString ck = warehouse.trimmed();
    if (ck.isEmpty())
        return R::failure(urgentnotice::noWarehouse());
    const QString shop = globals.ShopCode;
    // Filled in by the lambda through its reference capture and returned only if the transaction
    // succeeds, so values set before a failure never reach the caller.
    UrgentStockInResult result;
    const Status done = inTransaction(db, [&]() -> Status {
        // The claim comes first: of two computers stocking in one row, the second waits for the
        // first and then finds nothing to claim.
        auto claimed = sql::affected(db,
                                     QStringLiteral("UPDATE UrgentFiles SET ck = ?, rk_bs = '1' "
                                                    "WHERE id = ? AND oper_zv = ? AND rk_bs = '0'"),
                                     {ck, id, shop});
        if (!claimed)
            return Status::failure(claimed.error());
        auto row = readRow(db, shop, id);
        if (!row)
            return Status::failure(row.error());
        // The claim also touches no row when the row is gone, so this test has to come before the
        // one for zero claimed rows.
        if (!*row)
            return Status::failure(urgentnotice::missing());
        // Being stocked in already is an outcome and not an error: the transaction ends normally
        // and the caller looks at `outcome`.
        if (*claimed == 0) {
            result.outcome = UrgentStockInOutcome::AlreadyIn;
            return Status();
        }
        const UrgentRow &r = **row;
        // Posted earlier (a row whose surplus reached stock while it was still unclaimed): only
        // the warehouse is recorded.
        if (r.kd_bs != u"0")
            return Status();
        // The product is tested as well, because two factors within bounds can still multiply to
        // an amount outside them.
        if (!dialect::withinBounds(r.sl_x) || !dialect::withinBounds(r.jhdj) ||
            !dialect::withinBounds(r.sl_x * r.jhdj))
            return Status::failure(dialect::amountsOutOfBoundsMessage());

        receiving::ReceivedPart part;
        // This id is also the key under which receiveParts' answer is looked up below.
        part.lineId = id;
        part.pjbm = r.pjbm;
        part.pjmc = r.pjmc;
        part.cx = r.cx;
        part.cd = r.cd;
        part.ck = ck;
        part.sl = r.sl_x;
        part.jhdj = r.jhdj;
        part.jhje = dialect::round2(r.sl_x * r.jhdj);

        // Handed to receiveParts to create a stock row when it asks for one. The row starts with
        // quantity 0, as the quantity travels in part.sl and is not this function's business. It
        // captures locals by reference, so it must not outlive this transaction.
        const receiving::RowMaker makeRow =
            [&](const receiving::ReceivedPart &p) -> Result<qint64> {
            auto wubi = wubi_initials(db, p.pjmc);
            if (!wubi)
                return Result<qint64>::failure(wubi.error());
            // Initials stored with the urgent row win; they are derived from the name only when
            // that field is empty.
            const QString jm = r.pjmc_jm.isEmpty() ? pinyin_initials(p.pjmc) : r.pjmc_jm;
            auto made = sql::exec(
                db,
                QStringLiteral("INSERT INTO Stock (bs, sl, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, "
                               "cx_jm, cd, dw, ck, pjgg, pjbz, xsdj, jhdj, oper_zv, oper_no, "
                               "oper_name) VALUES ('0', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?) RETURNING id"),
                {p.pjbm, p.pjmc, jm, *wubi, p.cx, pinyin_initials(p.cx), p.cd, r.dw, p.ck, r.pjgg,
                 r.pjbz, r.xsdj, p.jhdj, shop, r.oper_no, r.oper_name});
            if (!made)
                return Result<qint64>::failure(made.error());
            // RETURNING yields the new id as a result row, so having no row means there is no id
            // to hand back.
            if (!made->next())
                return Result<qint64>::failure(QStringLiteral("急件入库时未能新建库存记录！"));
            // Set only after the insert has produced its row, so it tells the caller that a stock
            // row was created.
            result.newRow = true;
            return made->value(0).toLongLong();
        };
        auto targets =
            receiving::receiveParts(db, shop, receiving::Rules::of(globals), {part}, makeRow);
        if (!targets)
            return Status::failure(targets.error());
        result.stockId = targets->value(id);
        // The condition kd_bs = '0' lets this mark be set once. If it does not change exactly one
        // row, the failure below ends the transaction, so the quantity is not posted a second
        // time.
        auto posted =
            sql::affected(db,
                          QStringLiteral("UPDATE UrgentFiles SET kd_bs = '1' WHERE id = ? "
                                         "AND oper_zv = ? AND kd_bs = '0'"),
                          {id, shop});
        if (!posted)
            return Status::failure(posted.error());
        if (*posted != 1)
            return Status::failure(urgentnotice::alreadyIn());
        return Status();
    });
    if (!done)
        return R::failure(done.error());
    return result;
}

// False means that no row of this shop had the id, for instance because it was deleted before;
// that is not a failure.
Result<bool> urgent_delete(const QSqlDatabase &db, const Globals &globals, qint64 id)
{
    auto deleted =
        sql::affected(db, QStringLiteral("DELETE FROM UrgentFiles WHERE id = ? AND oper_zv = ?"),
                      {id, globals.ShopCode});
    if (!deleted)
        return Result<bool>::failure(deleted.error());
    return *deleted > 0;
}
