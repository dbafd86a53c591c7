/*
 * Carries stock through a stocktake in SQL. Stock rows are copied into StocktakingList as lines,
 * the window's counts are stored on those lines, and posting writes the counts back to Stock and
 * the sums to the Stocktaking header. The functions that write open a transaction and call
 * document_lock_hold before their first statement, so a lost lock leaves nothing changed. Posting
 * calls stocktake_moved_rows and stocktake_totals on its own connection, inside its transaction,
 * so they see what it has just written. Values are bound by position, so the order of each value
 * list must follow the question marks through the joined pieces of SQL.
 */
#include "Stocktake.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSet>
#include <QTime>

namespace {

// Rows per insert when many stock rows are taken at once.
constexpr int kBatch = 2000;

// The part attributes a line copies from its stock row.
const QStringList &copiedAttributes()
{
    // The insert in stocktake_add_lines builds both its target columns and its "s." source columns
    // from this one list, which keeps the two aligned. A name added here must therefore exist in
    // both Stock and StocktakingList.
    static const QStringList columns = {
        QStringLiteral("pjbm"),      QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"),
        QStringLiteral("pjmc_wbjm"), QStringLiteral("cx"),   QStringLiteral("cd"),
        QStringLiteral("dw"),        QStringLiteral("ck"),   QStringLiteral("hw"),
        QStringLiteral("pjgg"),      QStringLiteral("cxpp"), QStringLiteral("pjbz")};
    return columns;
}

// The lines of the stocktake, for the statements below (binds number and shop).
const QString kOfStocktake = QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?");

// The lines of a stocktake that count, one per stock row: the last one entered for it
// (binds number and shop). A join, so that a stocktake of the whole stock is read once.
const QString kLastLines = QStringLiteral(
    "(SELECT l.* FROM StocktakingList l JOIN (SELECT MAX(id) AS last FROM StocktakingList WHERE "
    "zvcode = ? AND oper_zv = ? GROUP BY glid_kc) m ON l.id = m.last)");

// The same two numbers, as stored values (quantities and costs are compared exactly enough to
// tell a movement from the same value stored again).
QString same(const QString &a, const QString &b)
{
    // Builds SQL text, so a and b must be column expressions, not values. NULL counts as 0;
    // without COALESCE the comparison would be NULL, and so would a NOT around it, and a moved row
    // could drop out of the result. With this tolerance 3 and 3.00000001 are the same, 3 and 3.001
    // are not.
    return QStringLiteral("ABS(COALESCE(") + a + QStringLiteral(", 0) - COALESCE(") + b +
           QStringLiteral(", 0)) < 0.0000001");
}

} // namespace

// Each line's value is rounded before it is added, so the total equals the sum of the line values:
// three lines of 1 × 0.334 give 0.33 each and 0.99 together, not 1.00. Every line counts here,
// also when several belong to one stock row, unlike in kLastLines.
Result<StocktakeTotals> stocktake_totals(const QSqlDatabase &db, const Globals &g,
                                         const QString &number)
{
    const Engine e = engineOf(db);
    // The outer COALESCE serves a stocktake without lines, where SUM gives NULL.
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT COALESCE(SUM(zms), 0), COALESCE(SUM(") +
            dialect::round2Sql(e, QStringLiteral("COALESCE(zms, 0) * COALESCE(zmdj, 0)")) +
            QStringLiteral("), 0), COALESCE(SUM(pds), 0), COALESCE(SUM(") +
            dialect::round2Sql(e, QStringLiteral("COALESCE(pds, 0) * COALESCE(pddj, 0)")) +
            QStringLiteral("), 0) FROM StocktakingList") + kOfStocktake,
        {number, g.ShopCode});
    if (!q)
        return Result<StocktakeTotals>::failure(q.error());
    StocktakeTotals t;
    if (q->next()) {
        t.zms = q->value(0).toDouble();
        // Adding rounded amounts as doubles can leave a tiny residue, so the sum is rounded once
        // more.
        t.zmje = dialect::round2(q->value(1).toDouble());
        t.pds = q->value(2).toDouble();
        t.pdje = dialect::round2(q->value(3).toDouble());
    }
    return t;
}

// Quantity and cost must both match the same pair, either the book values or the counted ones. For
// a line taken at 10 × 2.00 and counted as 8 × 2.00, stock at 10 × 2.00 or 8 × 2.00 has not moved,
// while 9 × 2.00 or 8 × 3.00 has. The second pair lets counts that already stand in the stock
// pass.
Result<QList<qint64>> stocktake_moved_rows(const QSqlDatabase &db, const Globals &g,
                                           const QString &number)
{
    // kLastLines comes before the WHERE, so its number and shop are bound first and the shop of
    // the stock row last.
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT s.id FROM Stock s JOIN ") + kLastLines +
            QStringLiteral(" l ON l.glid_kc = s.id WHERE s.oper_zv = ? AND NOT (") +
            same(QStringLiteral("s.sl"), QStringLiteral("l.zms")) + QStringLiteral(" AND ") +
            same(QStringLiteral("s.jhdj"), QStringLiteral("l.zmdj")) +
            QStringLiteral(") AND NOT (") + same(QStringLiteral("s.sl"), QStringLiteral("l.pds")) +
            QStringLiteral(" AND ") + same(QStringLiteral("s.jhdj"), QStringLiteral("l.pddj")) +
            QStringLiteral(") ORDER BY s.id"),
        {number, g.ShopCode, g.ShopCode});
    if (!q)
        return Result<QList<qint64>>::failure(q.error());
    QList<qint64> ids;
    while (q->next())
        ids << q->value(0).toLongLong();
    return ids;
}

SqlStatement stocktake_lines(const Globals &globals, const QString &number)
{
    return {QStringLiteral("SELECT id, glid_kc, pjbm, pjmc, cx, cd, dw, ck, hw, zms, zmdj, zmje, "
                           "pds, pddj, pdje, pjbz, kd_bs FROM StocktakingList") +
                kOfStocktake + QStringLiteral(" ORDER BY id"),
            {number, globals.ShopCode}};
}

// An id that occurs twice in stockIds gives two lines, and kLastLines later picks the one with the
// higher id. An empty list only checks the lock and returns 0.
Result<int> stocktake_add_lines(const QSqlDatabase &db, const Globals &globals,
                                const QString &number, const QDate &date,
                                const QList<qint64> &stockIds,
                                const std::function<void(int)> &progress)
{
    int added = 0;
    const QString columns = copiedAttributes().join(QStringLiteral(", "));
    const QString fromRow = QStringLiteral("s.") + copiedAttributes().join(QStringLiteral(", s."));
    // The list's ids drive the join: SQLite takes the left side of a CROSS JOIN as the outer
    // loop (otherwise it may scan the whole stock for each batch); PostgreSQL plans it itself.
    const QString join =
        engineOf(db) == Engine::Sqlite ? QStringLiteral(" CROSS JOIN ") : QStringLiteral(" JOIN ");
    const Status s = inTransaction(db, [&]() -> Status {
        added = 0;
        if (Status held = document_lock_hold(db, globals, number); !held)
            return held;
        // 4500 ids make three batches, 0 to 1999, 2000 to 3999 and 4000 to 4499, and progress
        // hears 2000, 4000 and 4500.
        for (qsizetype start = 0; start < stockIds.size(); start += kBatch) {
            // The ids are the program's own integers read from the stock list: they go into the
            // statement as numbers, with their position, so the lines keep the list's order.
            QStringList pairs;
            const qsizetype end = qMin(stockIds.size(), start + kBatch);
            for (qsizetype i = start; i < end; ++i)
                pairs << QStringLiteral("(%1, %2)").arg(i).arg(stockIds.at(i));
            // Both engines name the columns of a bare VALUES list column1 and column2, here the
            // position and the stock id. Ids 70 and 12 become (0, 70), (1, 12), and the ORDER BY
            // inserts the line for 70 first although its id is higher. The inner join drops ids
            // without a stock row in this shop, so the affected count can be smaller than the
            // batch.
            auto n = sql::affected(
                db,
                QStringLiteral("INSERT INTO StocktakingList (glid_kc, zvcode, zvdate, ") + columns +
                    QStringLiteral(", zms, zmdj, pds, pddj, pdje, kd_bs, oper_zv, oper_no, "
                                   "oper_name) SELECT s.id, ?, ?, ") +
                    fromRow +
                    QStringLiteral(", COALESCE(s.sl, 0), COALESCE(s.jhdj, 0), COALESCE(s.sl, 0), "
                                   "COALESCE(s.jhdj, 0), COALESCE(s.jhje, 0), '0', ?, ?, ? "
                                   "FROM (VALUES ") +
                    pairs.join(QStringLiteral(", ")) + QStringLiteral(") o") + join +
                    QStringLiteral("Stock s ON s.id = o.column2 WHERE s.oper_zv = ? ORDER BY "
                                   "o.column1"),
                {number, dialect::dateText(date), globals.ShopCode, globals.CurrentUserCode,
                 globals.CurrentUserName, globals.ShopCode});
            if (!n)
                return Status::failure(n.error());
            added += *n;
            // Reports ids taken, not lines added, and does so before the commit: a later batch
            // that fails also undoes the ones already reported.
            if (progress)
                progress(int(end));
        }
        return {};
    });
    if (!s)
        return Result<int>::failure(s.error());
    return added;
}

Status stocktake_write_lines(const QSqlDatabase &db, const Globals &globals, const QString &number,
                             const QList<StocktakeCount> &counts, const QList<qint64> &removed)
{
    // All counts are checked before the transaction starts, so one that is out of bounds keeps the
    // valid ones from being written too.
    for (const StocktakeCount &c : counts)
        if (!dialect::amountsWithinBounds(c.pds, {c.pddj}))
            return Status::failure(dialect::amountsOutOfBoundsMessage());
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, globals, number); !held)
            return held;
        for (const StocktakeCount &c : counts) {
            // Number and shop stand beside the line id so that an id from another stocktake
            // changes nothing. An id that matches no line is not an error. The value is rounded as
            // in the totals: 3 × 0.333 is stored as 1.00.
            auto q = sql::exec(db,
                               QStringLiteral("UPDATE StocktakingList SET pds = ?, pddj = ?, "
                                              "pdje = ?, pjbz = ? WHERE id = ? AND zvcode = ? AND "
                                              "oper_zv = ?"),
                               {c.pds, c.pddj, dialect::round2(c.pds * c.pddj), c.pjbz, c.lineId,
                                number, globals.ShopCode});
            if (!q)
                return Status::failure(q.error());
        }
        // Deletions follow the updates, so a line that is in both lists ends up deleted.
        for (qint64 id : removed) {
            auto q = sql::exec(db,
                               QStringLiteral("DELETE FROM StocktakingList WHERE id = ? AND "
                                              "zvcode = ? AND oper_zv = ?"),
                               {id, number, globals.ShopCode});
            if (!q)
                return Status::failure(q.error());
        }
        return {};
    });
}

Result<StocktakePosted> stocktake_post(const QSqlDatabase &db, const Globals &globals,
                                       const StocktakePosting &p)
{
    const QString shop = globals.ShopCode;
    const Engine e = engineOf(db);
    StocktakePosted posted;
    // A refusal must roll back, so the body returns a failure, yet the caller should get an
    // outcome and not an error. This flag tells the two apart after the transaction.
    bool refused = false;
    const Status s = inTransactionRetried(db, [&]() -> Status {
        // The body can run more than once, so each run clears what an earlier attempt left in the
        // captured variables.
        posted = StocktakePosted{};
        refused = false;
        if (Status held = document_lock_hold(db, globals, p.number); !held)
            return held;
        // The rows are locked before the moved check, so the quantities compared there are still
        // the current ones when the stock update overwrites them. SQLite has no FOR UPDATE and
        // lets one writer in at a time.
        if (p.updateStock && e == Engine::Postgres) {
            // Stock rows are locked in id order, as every posting does.
            auto locked = sql::exec(
                db,
                QStringLiteral("SELECT id FROM Stock WHERE oper_zv = ? AND id IN (SELECT glid_kc "
                               "FROM StocktakingList WHERE zvcode = ? AND oper_zv = ?) ORDER BY "
                               "id FOR UPDATE"),
                {shop, p.number, shop});
            if (!locked)
                return Status::failure(locked.error());
        }
        // Uses the same rounded product as stocktake_totals, so the stored line values add up to
        // the header's sum.
        if (auto q = sql::exec(
                db,
                QStringLiteral("UPDATE StocktakingList SET pdje = ") +
                    dialect::round2Sql(e, QStringLiteral("COALESCE(pds, 0) * COALESCE(pddj, 0)")) +
                    kOfStocktake,
                {p.number, shop});
            !q)
            return Status::failure(q.error());
        if (p.updateStock) {
            auto moved = stocktake_moved_rows(db, globals, p.number);
            if (!moved)
                return Status::failure(moved.error());
            const QSet<qint64> accepted(p.movedAccepted.cbegin(), p.movedAccepted.cend());
            // One moved row that was not accepted is enough to refuse the whole posting. Accepted
            // ids that are not in the moved list have no effect.
            for (qint64 id : std::as_const(*moved))
                if (!accepted.contains(id)) {
                    refused = true;
                    posted.message = stocktakenotice::movedMeanwhile();
                    return Status::failure(posted.message);
                }
            auto q = sql::exec(
                db,
                QStringLiteral("UPDATE Stock SET sl = COALESCE(c.pds, 0), jhdj = COALESCE(c.pddj, "
                               "0) FROM ") +
                    kLastLines +
                    QStringLiteral(" c WHERE Stock.id = c.glid_kc AND Stock.oper_zv = ?"),
                {p.number, shop, shop});
            if (!q)
                return Status::failure(q.error());
        }
        auto totals = stocktake_totals(db, globals, p.number);
        if (!totals)
            return Status::failure(totals.error());
        posted.totals = *totals;
        auto header = sql::affected(
            db,
            QStringLiteral("UPDATE Stocktaking SET zvdate = ?, zvtime = ?, kd_bs = '4', "
                           "gxkc_bs = ?, zms = ?, zmje = ?, pds = ?, pdje = ?, pdy = ?, zdy = ?, "
                           "zg = ?, bz = ?") +
                kOfStocktake,
            {dialect::dateText(p.date), dialect::timeText(QTime::currentTime()),
             p.updateStock ? QStringLiteral("1") : QStringLiteral("0"), totals->zms, totals->zmje,
             totals->pds, totals->pdje, p.pdy.trimmed(), p.zdy.trimmed(), p.zg.trimmed(), p.bz,
             p.number, shop});
        if (!header)
            return Status::failure(header.error());
        // No matching header means there is nothing to post to; the failure also takes back the
        // line and stock updates made above.
        if (*header == 0)
            return Status::failure(
                QStringLiteral("单据【%1】的表头不存在,不能盘点！").arg(p.number));
        if (auto q = sql::exec(
                db, QStringLiteral("UPDATE StocktakingList SET kd_bs = '1'") + kOfStocktake,
                {p.number, shop});
            !q)
            return Status::failure(q.error());
        posted.done = true;
        return {};
    });
    // Tested before s, because a refusal leaves s failed as well.
    if (refused)
        return posted;
    if (!s)
        return Result<StocktakePosted>::failure(s.error());
    return posted;
}

Result<StocktakeHeader> stocktake_header(const QSqlDatabase &db, const Globals &globals,
                                         const QString &number)
{
    using R = Result<StocktakeHeader>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT kd_bs, zvdate, zg, pdy, zdy, bz FROM Stocktaking") +
                           kOfStocktake,
                       {number, globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    // A missing header is reported as a failure, so a caller never mistakes default fields for a
    // real stocktake.
    if (!q->next())
        return R::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number));
    StocktakeHeader h;
    h.zvcode = number;
    h.kd_bs = q->value(0).toString();
    // Keeps the first ten characters, the yyyy-MM-dd part, so a stored time of day does not spoil
    // the parsing. Empty or unreadable text gives an invalid QDate.
    h.zvdate = QDate::fromString(q->value(1).toString().left(10), Qt::ISODate);
    h.zg = q->value(2).toString();
    h.pdy = q->value(3).toString();
    h.zdy = q->value(4).toString();
    h.bz = q->value(5).toString();
    return h;
}

namespace stocktakenotice {

QString confirmAdd()
{
    return QStringLiteral("您是否确认盘点此配件？");
}

QString confirmAddAll()
{
    return QStringLiteral("您确定要将查询出的配件全部盘点吗？");
}

QString confirmRemove()
{
    return QStringLiteral("您是否确认删除所选中的配件！");
}

QString noCounter()
{
    return QStringLiteral("【盘点员】不能为空！");
}

QString working(int row)
{
    return QStringLiteral("正在处理数据，请稍等...") + QString::number(row);
}

QString confirmOverwrite(int rows)
{
    return QStringLiteral("有%1个盘点的配件在加入盘点单后库存已被其他单据改变,"
                          "更新库存将用实盘数量和单价覆盖这些改变。\r\r是否继续？")
        .arg(rows);
}

QString movedMeanwhile()
{
    // stocktake_post returns this in the outcome's message with done left false, not as an error.
    return QStringLiteral("盘点的配件库存刚被其他单据改变,没有盘点,请重新盘点！");
}

} // namespace stocktakenotice
