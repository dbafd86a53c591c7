/*
 * Copies lines of a settled purchase order or quotation into another document and records on both
 * headers and on the source lines what was taken. The two source descriptions supply table and
 * column names, so one set of SQL builders serves both kinds. import_whole and import_partial each
 * pass a body to underSourceLock, which claims the source's lock, opens the transaction, checks
 * the target's lock and the source's state, and then runs that body. The bodies re-read the
 * remaining quantities, copy lines, raise `sl_r` and finish with writeHeaders. import_lines only
 * reads and takes no lock, so its quantities may be outdated when an import starts.
 */
#include "LineImport.h"

#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"

#include <QHash>

#include <functional>

// The initializer is positional and must follow the field order of LineImportSource: four of the
// fields are plain strings in a row, and swapping two would still compile. The function-local
// static is built on first use, and the returned reference stays valid while the program runs. The
// empty last list means that `sl` alone receives the imported quantity.
const LineImportSource &purchase_order_source()
{
    static const LineImportSource s{
        DocumentKind::PurchaseOrder,
        QStringLiteral("订货单"),
        QStringLiteral("zvcode_dh"),
        QStringLiteral("dh_bs"),
        {QStringLiteral("gysmc"), QStringLiteral("gysmc_jm"), QStringLiteral("gysmc_wbjm"),
         QStringLiteral("lxr"), QStringLiteral("dh"), QStringLiteral("fkfs"),
         QStringLiteral("fkfs_bs"), QStringLiteral("fplx"), QStringLiteral("fplx_sl")},
        QStringLiteral("gysmc"),
        QStringLiteral("dh"),
        QStringLiteral("lxr"),
        QStringLiteral("pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cx_jm, cd, dw, ck, hw, "
                       "ycbm, tyjh, pjgg, tycx, txm, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, "
                       "kcxx, pjbz, oper_zv, oper_no, oper_name"),
        {}};
    return s;
}

// Differs from the order in its party and phone columns (`khmc`, `lxdh`) and in its line columns,
// which include `glid_kc`, `kddj` and `C_sl`. Naming `sl_th` as a quantity copy makes copyLine
// bind the imported quantity twice, once for `sl` and once for `sl_th`.
const LineImportSource &quotation_source()
{
    static const LineImportSource s{
        DocumentKind::Quotation,
        QStringLiteral("报价单"),
        QStringLiteral("zvcode_bj"),
        QStringLiteral("bj_bs"),
        {QStringLiteral("khmc"), QStringLiteral("khmc_jm"), QStringLiteral("khmc_wbjm"),
         QStringLiteral("lxr"), QStringLiteral("lxdh"), QStringLiteral("fkfs"),
         QStringLiteral("fkfs_bs"), QStringLiteral("fplx"), QStringLiteral("fplx_sl")},
        QStringLiteral("khmc"),
        QStringLiteral("lxdh"),
        QStringLiteral("lxr"),
        QStringLiteral("glid_kc, pjbm, pjmc, pjmc_jm, ycbm, tyjh, pjfl, cx, tycx, cd, dw, jhdj, "
                       "xsdj, kddj, C_sl, ck, hw, pjgg, txm, cxpp, pjbz, oper_zv, oper_no, "
                       "oper_name"),
        {QStringLiteral("sl_th")}};
    return s;
}

namespace importnotice {
QString overRemaining()
{
    return QStringLiteral("本次转入数量不能大于未转数量！");
}
QString nothingChosen(const QString &target)
{
    return QStringLiteral("本次转入数量全部为零，不能转入") + target + QStringLiteral("！");
}
QString confirmPartial(const QString &target)
{
    return QStringLiteral("您确定要将配件转入") + target + QStringLiteral("吗？");
}
} // namespace importnotice

namespace {

const DocumentKindInfo &kindOf(const LineImportSource &s)
{
    return document_kind(s.kind);
}

// What is left on a line, in cents: only a positive remainder is imported.
QString remainsSql()
{
    // Rounding to cents keeps floating-point residue from counting as stock left to import: 0.004
    // gives 0 and is left out, 0.01 gives 1 and qualifies. A NULL `sl_w` counts as nothing left,
    // and a negative one fails the test too.
    return QStringLiteral("ROUND(COALESCE(sl_w, 0) * 100) > 0");
}

// Holds the source's lock from a granted claim until it goes out of scope, whatever way out the
// import takes.
class SourceLock
{
public:
    SourceLock(const QSqlDatabase &db, const Globals &g, const QString &number)
        : m_db(db), m_g(g), m_number(number)
    {
    }
    ~SourceLock()
    {
        // Only a granted claim is released. After a refusal or a database error `m_held` is still
        // false, so the other holder's entry is not touched.
        if (m_held)
            procedures::PR_TempTable_Delete(m_db, m_number, m_g.ShopCode, m_g.InstanceToken);
    }
    // A copy would carry `m_held` along and release the same lock a second time.
    SourceLock(const SourceLock &) = delete;
    SourceLock &operator=(const SourceLock &) = delete;

    // Claims the lock; false with the refusal notice when another client holds it.
    Result<bool> claim(const DocumentKindInfo &kind, const QString &party, QString &notice)
    {
        auto claim = procedures::PR_TempTable_Zvne(
            m_db, m_number, m_g.ShopCode,
            {m_g.InstanceToken, m_g.ComputerIP, m_g.CurrentUserCode, m_g.CurrentUserName});
        if (!claim)
            return Result<bool>::failure(claim.error());
        // A refusal is an ordinary result, not a failure: the caller gets false plus the notice
        // text, while a failed Result is kept for database errors.
        if (claim->refused()) {
            notice = docnotice::lockRefused(kind, party, m_number);
            return false;
        }
        m_held = true;
        return true;
    }

private:
    QSqlDatabase m_db;
    const Globals &m_g;
    QString m_number;
    bool m_held = false;
};

// Runs before the lock is claimed, because the refusal notice has to name the party. What it reads
// about the source is therefore not proof of its state; sourceStillOpen checks that again under
// the lock.
Result<DocumentParty> readSource(const QSqlDatabase &db, const Globals &g,
                                 const LineImportSource &s, const QString &number)
{
    auto q =
        sql::exec(db,
                  QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE zvcode = ? AND oper_zv = ?")
                      .arg(s.partyColumn, s.phoneColumn, s.contactColumn, kindOf(s).headerTable),
                  {number, g.ShopCode});
    if (!q)
        return Result<DocumentParty>::failure(q.error());
    // No row means that the shop has no header with this number, which is reported differently
    // from a failed query.
    if (!q->next())
        return Result<DocumentParty>::failure(
            QStringLiteral("%1【%2】不存在,可能已被作废！").arg(s.sourceName, number));
    // The values follow the order of the SELECT: party, phone, contact. The clerk stays empty,
    // since it isn't taken from the source.
    return DocumentParty{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                         QString()};
}

// Under the lock: the source is still settled and not wholly imported.
Status sourceStillOpen(const QSqlDatabase &db, const Globals &g, const LineImportSource &s,
                       const QString &number)
{
    // The count is 1 only if the header exists, its `kd_bs` is '3' or '4', and its import state
    // isn't '2'. A header still waiting for audit ('2') is refused. A NULL import state is read as
    // '0', untouched; without COALESCE the comparison would yield NULL and drop the row.
    auto n = sql::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM %1 WHERE zvcode = ? AND oper_zv = ? "
                                        "AND kd_bs IN ('3', '4') AND COALESCE(%2, '0') <> '2'")
                             .arg(kindOf(s).headerTable, s.stateColumn),
                         {number, g.ShopCode});
    if (!n)
        return Status::failure(n.error());
    if (n->toInt() != 1)
        return Status::failure(QStringLiteral("%1【%2】已经全部转入或不再是已结算的%1,不能转入！")
                                   .arg(s.sourceName, number));
    return {};
}

// The target and source headers after an import.
Status writeHeaders(const QSqlDatabase &db, const Globals &g, const LineImportSource &s,
                    const QString &target, const QString &number, const QString &state,
                    bool partial)
{
    // Source and target headers live in the same table, so one name serves the UPDATE and its
    // subqueries. The `%1` left in the subquery text is filled in later, once per header column.
    const QString table = kindOf(s).headerTable;
    const QString fromSource = QStringLiteral("(SELECT o.%1 FROM ") + table +
                               QStringLiteral(" o WHERE o.zvcode = ? AND "
                                              "o.oper_zv = ?)");
    QStringList sets{s.linkColumn + QStringLiteral(" = ?"),
                     // A target settled for the audit keeps its state (and the money it booked).
                     QStringLiteral("kd_bs = CASE WHEN kd_bs IN ('2', '3', '4') THEN kd_bs ELSE "
                                    "'1' END")};
    // The values must be appended in the order of their placeholders: the link, then number and
    // shop for each header column, then the state if partial, then target and shop. With nine
    // header columns that is 1 + 18 + 2 = 21 values for a whole import and 22 for a partial one.
    QVariantList values{number};
    for (const QString &column : s.headerColumns) {
        sets << column + QStringLiteral(" = ") + fromSource.arg(column);
        values << number << g.ShopCode;
    }
    // Only a partial import also writes the state into the target's own header; a whole import
    // leaves that column of the target as it was.
    if (partial) {
        sets << s.stateColumn + QStringLiteral(" = ?");
        values << state;
    }
    values << target << g.ShopCode;
    auto r = sql::affected(db,
                           QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                               sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                           values);
    if (!r)
        return Status::failure(r.error());
    // An UPDATE that matches no row is no SQL error, so the count is checked; otherwise lines
    // could be added under a number that has no header.
    if (*r != 1)
        return Status::failure(QStringLiteral("单据【%1】不存在！").arg(target));
    // The source's link holds one number, so after several partial imports it names the latest
    // target. Earlier targets still name the source through their own link column.
    return Status::from(sql::exec(db,
                                  QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE zvcode = ? "
                                                 "AND oper_zv = ?")
                                      .arg(table, s.linkColumn, s.stateColumn),
                                  {target, state, number, g.ShopCode}));
}

// Appends to the target a copy of source line `id` with quantity `sl`, not posted.
Status copyLine(const QSqlDatabase &db, const Globals &g, const LineImportSource &s,
                const QString &target, const QString &number, qint64 id, double sl)
{
    QString quantities = QStringLiteral("sl");
    QString values = QStringLiteral("?");
    // Binding order is target, source number, quantity, any quantity copies, then line id, source
    // number and shop. An order line binds six values, a quotation line seven.
    QVariantList bound{target, number, sl};
    for (const QString &copy : s.quantityCopies) {
        quantities += QStringLiteral(", ") + copy;
        values += QStringLiteral(", ?");
        bound << sl;
    }
    bound << id << number << g.ShopCode;
    const QString lines = kindOf(s).lineTable;
    // `lineColumns` appears in both the insert list and the SELECT, so the two stay aligned when a
    // column is added. It includes `oper_zv`, which gives the new line its shop. An id that
    // matches nothing inserts no row and raises no error, so callers pass only ids found by
    // remainingOf in the same transaction.
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO ") + lines + QStringLiteral(" (zvcode, ") + s.linkColumn +
            QStringLiteral(", kd_bs, sl_s, ") + quantities + QStringLiteral(", ") + s.lineColumns +
            QStringLiteral(") SELECT ?, ?, '0', 0, ") + values + QStringLiteral(", ") +
            s.lineColumns + QStringLiteral(" FROM ") + lines +
            QStringLiteral(" WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
        bound));
}

struct Remaining
{
    qint64 id;
    double sl_w;
};

// Returns every line of the source, also those with nothing or less than nothing left.
// import_partial needs them to tell a line that is used up from one that no longer exists.
Result<QList<Remaining>> remainingOf(const QSqlDatabase &db, const Globals &g,
                                     const LineImportSource &s, const QString &number)
{
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, sl_w FROM ") + kindOf(s).lineTable +
                           QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? ORDER BY id"),
                       {number, g.ShopCode});
    if (!q)
        return Result<QList<Remaining>>::failure(q.error());
    QList<Remaining> rows;
    while (q->next())
        rows.append({q->value(0).toLongLong(), q->value(1).toDouble()});
    return rows;
}

using Body = std::function<Status(ImportOutcome &)>;

// Problems with the request or the database come back as failures, while a held source lock and a
// quantity above the remainder come back as outcomes the window can act on. The cheap checks of
// the two numbers run before any query.
Result<ImportOutcome> underSourceLock(const QSqlDatabase &db, const Globals &g,
                                      const LineImportSource &s, const QString &target,
                                      const QString &number, const Body &body)
{
    using R = Result<ImportOutcome>;
    // A number with an unknown prefix gives an empty optional, which is unequal to any kind and so
    // is refused as well.
    if (document_kind_of_number(number) != s.kind)
        return R::failure(QStringLiteral("“%1”不是%2号！").arg(number, s.sourceName));
    if (target.isEmpty())
        return R::failure(QStringLiteral("没有业务单号,不能转入！"));
    auto party = readSource(db, g, s, number);
    if (!party)
        return R::failure(party.error());
    ImportOutcome outcome;
    // Declared outside the transaction, so its destructor runs after the transaction has ended.
    // Releasing earlier would let another client claim the source before this import's changes are
    // visible to it.
    SourceLock lock(db, g, number);
    auto granted = lock.claim(kindOf(s), party->name, outcome.notice);
    if (!granted)
        return R::failure(granted.error());
    if (!*granted) {
        outcome.kind = ImportOutcome::Kind::LockRefused;
        return outcome;
    }
    const Status done = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, target); !held)
            return held;
        if (Status open = sourceStillOpen(db, g, s, number); !open)
            return open;
        return body(outcome);
    });
    if (!done)
        return R::failure(done.error());
    // The party is filled in only when lines were imported, so a window doesn't take over the
    // source's party after OverRemaining.
    if (outcome.kind == ImportOutcome::Kind::Imported)
        outcome.party = *party;
    return outcome;
}

} // namespace

Result<QList<ImportLine>> import_lines(const QSqlDatabase &db, const Globals &g,
                                       const LineImportSource &s, const QString &number, bool all)
{
    // Quotations show the selling price `xsdj`, orders the cost price `jhdj`; either is read into
    // `ImportLine::price`.
    const QString price =
        s.kind == DocumentKind::Quotation ? QStringLiteral("xsdj") : QStringLiteral("jhdj");
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, ck, hw, pjgg, pjbz, sl, "
                                      "sl_r, sl_w, ") +
                           price + QStringLiteral(" FROM ") + kindOf(s).lineTable +
                           QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?") +
                           (all ? QString() : QStringLiteral(" AND ") + remainsSql()) +
                           QStringLiteral(" ORDER BY id"),
                       {number, g.ShopCode});
    if (!q)
        return Result<QList<ImportLine>>::failure(q.error());
    QList<ImportLine> lines;
    while (q->next()) {
        ImportLine l;
        // The running index depends on the SELECT order: the id, nine text columns, then `sl`,
        // `sl_r`, `sl_w` and the price, 14 in all. A column added to the query must be added to
        // these lists at the same place.
        int i = 0;
        l.id = q->value(i++).toLongLong();
        for (QString *t : {&l.pjbm, &l.pjmc, &l.cx, &l.cd, &l.dw, &l.ck, &l.hw, &l.pjgg, &l.pjbz})
            *t = q->value(i++).toString();
        for (double *n : {&l.sl, &l.sl_r, &l.sl_w, &l.price})
            *n = q->value(i++).toDouble();
        lines.append(l);
    }
    return lines;
}

// Takes the full remainder of each line. With `sl` 10 and `sl_r` 4, 6 is copied and `sl_r` becomes
// 10; with `sl` 5 and `sl_r` 7, nothing is copied and `sl_r` stays 7. Lines are copied before the
// UPDATE changes `sl_r`, on which the remainder depends.
Result<ImportOutcome> import_whole(const QSqlDatabase &db, const Globals &g,
                                   const LineImportSource &s, const QString &target,
                                   const QString &number)
{
    return underSourceLock(db, g, s, target, number, [&](ImportOutcome &out) -> Status {
        // Read again under the lock: what is left now is what comes in.
        auto remaining = remainingOf(db, g, s, number);
        if (!remaining)
            return Status::failure(remaining.error());
        for (const Remaining &r : *remaining) {
            if (dialect::toCents(r.sl_w) <= 0)
                continue;
            if (Status c = copyLine(db, g, s, target, number, r.id, r.sl_w); !c)
                return c;
            ++out.lines;
        }
        // Lines edited below what was imported keep their imported quantity.
        if (Status m = Status::from(sql::exec(
                db,
                QStringLiteral("UPDATE ") + kindOf(s).lineTable +
                    QStringLiteral(" SET sl_r = CASE WHEN COALESCE(sl, 0) > COALESCE(sl_r, 0) "
                                   "THEN sl ELSE sl_r END, sl_b = 0 WHERE zvcode = ? AND "
                                   "oper_zv = ?"),
                {number, g.ShopCode}));
            !m)
            return m;
        out.state = QStringLiteral("2");
        return writeHeaders(db, g, s, target, number, out.state, false);
    });
}

Result<ImportOutcome> import_partial(const QSqlDatabase &db, const Globals &g,
                                     const LineImportSource &s, const QString &target,
                                     const QString &number,
                                     const QList<std::pair<qint64, double>> &quantities)
{
    using R = Result<ImportOutcome>;
    double sum = 0.0;
    for (const auto &[id, q] : quantities) {
        // A negative quantity would pass the comparison with the remainder further down and then
        // lower `sl_r`, so it is refused here, before any lock is claimed.
        if (!dialect::withinBounds(q) || q < 0)
            return R::failure(QStringLiteral("本次转入数量无效！"));
        sum += q;
    }
    // The target's prefix only picks the word used in the message; kinds other than transfer in
    // and purchase receipt are called a sale.
    const auto targetKind = document_kind_of_number(target);
    const QString targetName = !targetKind                               ? QStringLiteral("单据")
                               : *targetKind == DocumentKind::TransferIn ? QStringLiteral("调拨单")
                               : *targetKind == DocumentKind::PurchaseReceipt
                                   ? QStringLiteral("入库单")
                                   : QStringLiteral("销售单");
    if (dialect::toCents(sum) == 0)
        return R::failure(importnotice::nothingChosen(targetName));
    return underSourceLock(db, g, s, target, number, [&](ImportOutcome &out) -> Status {
        auto remaining = remainingOf(db, g, s, number);
        if (!remaining)
            return Status::failure(remaining.error());
        QHash<qint64, double> left;
        for (const Remaining &r : *remaining)
            left.insert(r.id, r.sl_w);
        // All quantities are checked before the first write. OverRemaining returns a successful
        // Status, which doesn't make the transaction fail, so a line copied before that point
        // would stay in the target.
        for (const auto &[id, q] : quantities) {
            if (!left.contains(id))
                return Status::failure(
                    QStringLiteral("%1的配件明细(编号%2)已不存在！").arg(s.sourceName).arg(id));
            // Comparing in cents avoids refusals caused by floating-point noise. With 2.5 left,
            // 2.50 passes (250 against 250) and 2.51 is refused (251). A negative remainder counts
            // as 0, so such a line still accepts a quantity of 0.
            if (dialect::toCents(q) > std::max<qint64>(0, dialect::toCents(left.value(id)))) {
                out.kind = ImportOutcome::Kind::OverRemaining;
                out.lineId = id;
                out.remaining = std::max(0.0, left.value(id));
                return {};
            }
        }
        const QString lines = kindOf(s).lineTable;
        for (const auto &[id, q] : quantities) {
            // Lines listed with 0 get no empty target line, and their `sl_r` and `sl_b` stay
            // unchanged.
            if (dialect::toCents(q) == 0)
                continue;
            if (Status c = copyLine(db, g, s, target, number, id, q); !c)
                return c;
            if (Status m = Status::from(sql::exec(
                    db,
                    QStringLiteral("UPDATE ") + lines +
                        QStringLiteral(" SET sl_r = COALESCE(sl_r, 0) + ?, sl_b = 0 WHERE id = ? "
                                       "AND zvcode = ? AND oper_zv = ?"),
                    {q, id, number, g.ShopCode}));
                !m)
                return m;
            ++out.lines;
        }
        // Counted after the updates and over all lines of the source, including those not named in
        // this import.
        auto open =
            sql::scalar(db,
                        QStringLiteral("SELECT COUNT(*) FROM ") + lines +
                            QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? AND ") + remainsSql(),
                        {number, g.ShopCode});
        if (!open)
            return Status::failure(open.error());
        // For example, lines with 5 and 3 left and chosen quantities 5 and 1 leave 2 on the second
        // line, so the state is "1"; a later import of those 2 makes it "2", after which
        // sourceStillOpen refuses the source.
        out.state = open->toInt() == 0 ? QStringLiteral("2") : QStringLiteral("1");
        return writeHeaders(db, g, s, target, number, out.state, true);
    });
}
