/*
 * Receives document lines into stock under the configured matching and price standards.
 * receiveDocument reads the unposted lines and hands them to receiveParts, which groups them,
 * finds or makes a stock row for each group, updates all the rows in one statement and returns
 * which line went to which row. receiveDocument then marks the lines with that map. No transaction
 * is opened here: the caller must hold one, since a failure at the last step comes after the stock
 * has been changed. Row counts that do not fit are treated as failures.
 */
#include "ReceivingPosting.h"

#include "Dialect.h"
#include "Globals.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>

namespace receiving {

// For example, "a.pjbm=b.pjbm and a.cx=b.cx" gives code, model and warehouse on and origin off.
// The name has no flag, because matches compares it in every case.
MatchingStandard MatchingStandard::parse(const QString &rkbz)
{
    // The stored text is a conjunction of "a.X=b.X" terms; only which X it names counts.
    static const QRegularExpression term(
        QStringLiteral("\\ba\\s*\\.\\s*(\\w+)\\s*=\\s*b\\s*\\.\\s*(\\w+)\\b"));
    QSet<QString> named;
    for (auto it = term.globalMatch(rkbz); it.hasNext();) {
        const auto m = it.next();
        // A term counts only if it names the same column on both sides, in any letter case:
        // "a.CX=b.cx" counts as cx, "a.cx=b.cd" is ignored.
        if (m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) == 0)
            named.insert(m.captured(1).toLower());
    }
    MatchingStandard s;
    // pjmc and ck set no flag of their own, but they make the text count as a real standard.
    // "a.ck=b.ck" alone therefore switches code, model and origin off, while a text with none of
    // these names keeps the struct's defaults.
    const QStringList known = {QStringLiteral("pjbm"), QStringLiteral("pjmc"), QStringLiteral("cx"),
                               QStringLiteral("cd"), QStringLiteral("ck")};
    bool any = false;
    for (const QString &k : known)
        any = any || named.contains(k);
    if (!any)
        return s;
    s.code = named.contains(QStringLiteral("pjbm"));
    s.model = named.contains(QStringLiteral("cx"));
    s.origin = named.contains(QStringLiteral("cd"));
    s.warehouse = true; // obligatory
    return s;
}

// Blanks around the text and letter case do not matter. An empty or unknown value means ByPrice.
PriceStandard parsePriceStandard(const QString &rkjg)
{
    const QString v = rkjg.trimmed().toUpper();
    if (v == u"JJ")
        return PriceStandard::MovingAverage;
    if (v == u"XR")
        return PriceStandard::FirstIn;
    if (v == u"HR")
        return PriceStandard::LastIn;
    return PriceStandard::ByPrice;
}

Rules Rules::of(const Globals &g)
{
    Rules r;
    r.matching = MatchingStandard::parse(g.param(QStringLiteral("rkbz")));
    r.price = parsePriceStandard(g.param(QStringLiteral("rkjg")));
    return r;
}

namespace {

// A text attribute as the matching compares it: "" and NULL are the same (a NULL column reads
// as a null QString, which Qt compares equal to an empty one).
const QString &key(const QString &s)
{
    return s;
}

// Holds just what matches compares, plus the id. Rows made during the run are added in this form
// too, so that later groups can find them.
struct Candidate
{
    qint64 id = 0;
    QString pjbm, pjmc, cx, cd, ck;
    double jhdj = 0.0;
};

bool matches(const Rules &rules, const Candidate &row, const ReceivedPart &part)
{
    const MatchingStandard &m = rules.matching;
    if (key(row.pjmc) != key(part.pjmc))
        return false;
    if (m.code && key(row.pjbm) != key(part.pjbm))
        return false;
    if (m.model && key(row.cx) != key(part.cx))
        return false;
    if (m.origin && key(row.cd) != key(part.cd))
        return false;
    if (m.warehouse && key(row.ck) != key(part.ck))
        return false;
    // Only this standard keeps rows apart by price, compared in cents so that tiny differences
    // between doubles do not count. Under the others a row can take in goods at another price, and
    // priceExpression decides what its price becomes.
    if (rules.price == PriceStandard::ByPrice &&
        dialect::toCents(row.jhdj) != dialect::toCents(part.jhdj))
        return false;
    return true;
}

// What one stock row receives in total.
struct Receiving
{
    double q = 0.0;
    double v = 0.0;
    // Overwritten by each group that lands on the row; only the LastIn standard reads it.
    double lastPrice = 0.0;
};

// The second argument lets the same join build lists of whole tuples for VALUES: 3 with the
// default gives "?, ?, ?".
QString placeholders(int n, const QString &one = QStringLiteral("?"))
{
    QStringList p;
    p.reserve(n);
    for (int i = 0; i < n; ++i)
        p << one;
    return p.join(u", ");
}

// The stock rows of the shop that could match: those bearing one of the received names.
Result<QList<Candidate>> candidates(const QSqlDatabase &db, const QString &shop, const Rules &rules,
                                    const QList<ReceivedPart> &parts)
{
    using R = Result<QList<Candidate>>;
    QStringList names;
    // Kept apart from the list, since IN would not find rows whose name is NULL.
    bool blankName = false;
    for (const ReceivedPart &p : parts) {
        if (p.pjmc.isEmpty())
            blankName = true;
        else if (!names.contains(p.pjmc))
            names << p.pjmc;
    }
    QStringList conditions;
    // Bound by position: the shop, then the names, then the codes, in the order in which the
    // conditions appear in the text.
    QVariantList values{shop};
    if (!names.isEmpty()) {
        conditions << QStringLiteral("pjmc IN (") + placeholders(int(names.size())) + u')';
        for (const QString &n : names)
            values << n;
    }
    if (blankName)
        conditions << QStringLiteral("pjmc IS NULL OR pjmc = ''");
    if (conditions.isEmpty())
        return QList<Candidate>();
    // The brackets are needed because AND binds tighter than OR; without them the shop condition
    // would cover only the first alternative.
    QString where = u'(' + conditions.join(QStringLiteral(" OR ")) + u')';
    // A common name may stand on thousands of rows: where the code takes part in the matching,
    // it narrows the rows read to those bearing one of the received codes.
    if (rules.matching.code) {
        QStringList codes;
        bool blankCode = false;
        for (const ReceivedPart &p : parts) {
            if (p.pjbm.isEmpty())
                blankCode = true;
            else if (!codes.contains(p.pjbm))
                codes << p.pjbm;
        }
        // Cannot stay empty here: each part either adds its code or sets blankCode, and at least
        // one part is present once the names gave a condition.
        QStringList byCode;
        if (!codes.isEmpty()) {
            byCode << QStringLiteral("pjbm IN (") + placeholders(int(codes.size())) + u')';
            for (const QString &c : codes)
                values << c;
        }
        if (blankCode)
            byCode << QStringLiteral("pjbm IS NULL OR pjbm = ''");
        where += QStringLiteral(" AND (") + byCode.join(QStringLiteral(" OR ")) + u')';
    }
    // The order decides which row is used: receiveParts takes the first match, so the lowest id
    // wins when several rows fit.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, ck, jhdj FROM Stock "
                                      "WHERE oper_zv = ? AND ") +
                           where + QStringLiteral(" ORDER BY id"),
                       values);
    if (!q)
        return R::failure(q.error());
    QList<Candidate> rows;
    while (q->next())
        rows.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4).toString(), q->value(5).toString(),
                     q->value(6).toDouble()});
    return rows;
}

QString priceExpression(const QSqlDatabase &db, PriceStandard price)
{
    // m.column2, column3 and column4 are the quantity, amount and price from the VALUES list in
    // receiveParts, and Stock.* are the values before the update. With 10 in stock at 5.00 and 10
    // received for 70, the moving average is (50 + 70) / 20 = 6.00.
    switch (price) {
    case PriceStandard::MovingAverage:
        // Quantity and value before the update; a row whose quantity becomes 0 keeps its price
        // (negative stock allowed, or nothing received on an empty row).
        return QStringLiteral("CASE WHEN abs(COALESCE(Stock.sl, 0) + m.column2) < 1e-9 "
                              "THEN Stock.jhdj ELSE ") +
               dialect::round2Sql(engineOf(db),
                                  QStringLiteral("(COALESCE(Stock.sl, 0) * COALESCE(Stock.jhdj, "
                                                 "0) + m.column3) / (COALESCE(Stock.sl, 0) + "
                                                 "m.column2)")) +
               QStringLiteral(" END");
    case PriceStandard::LastIn:
        return QStringLiteral("m.column4");
    // Both keep the row's price: FirstIn by definition, ByPrice because the row was matched on
    // that price. A newly made row already carries the price of its line.
    case PriceStandard::FirstIn:
    case PriceStandard::ByPrice:
        break;
    }
    return QStringLiteral("Stock.jhdj");
}

} // namespace

Result<QHash<qint64, qint64>> receiveParts(const QSqlDatabase &db, const QString &shop,
                                           const Rules &rules, const QList<ReceivedPart> &parts,
                                           const RowMaker &makeRow)
{
    using R = Result<QHash<qint64, qint64>>;
    QHash<qint64, qint64> targets;
    // An empty list must stop here, as the VALUES list built below would otherwise be empty and
    // the SQL invalid.
    if (parts.isEmpty())
        return targets;
    auto found = candidates(db, shop, rules, parts);
    if (!found)
        return R::failure(found.error());
    QList<Candidate> rows = *found;

    // Group in order of first appearance; the group's first part stands for it.
    struct Group
    {
        ReceivedPart first;
        double q = 0.0, v = 0.0;
        QList<qint64> lines;
    };
    QList<Group> groups;
    for (const ReceivedPart &p : parts) {
        // Compares all five attributes and the price whatever the standard says, so groups may be
        // finer than the matching. Two groups can still land on one stock row, which is why the
        // amounts are summed once more per row. Lines of 4 and 3 of the same part at the same
        // price form one group of 7.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            const ReceivedPart &f = g.first;
            return dialect::toCents(f.jhdj) == dialect::toCents(p.jhdj) &&
                   key(f.pjbm) == key(p.pjbm) && key(f.pjmc) == key(p.pjmc) &&
                   key(f.cx) == key(p.cx) && key(f.cd) == key(p.cd) && key(f.ck) == key(p.ck);
        });
        if (same == groups.end()) {
            groups.append({p, 0.0, 0.0, {}});
            // The append may move the list's storage, so the iterator is taken anew.
            same = groups.end() - 1;
        }
        same->q += p.sl;
        // Sums the stored line amounts rather than quantity times price, so the moving average
        // works with the amounts on the document.
        same->v += p.jhje;
        same->lines << p.lineId;
    }

    std::map<qint64, Receiving> receiving; // by stock id, so updates run in id order
    QSet<qint64> created;
    for (const Group &g : groups) {
        qint64 target = 0;
        for (const Candidate &row : rows) {
            if (matches(rules, row, g.first)) {
                target = row.id;
                break;
            }
        }
        // 0 stands for no match. The row made by receiveDocument starts at quantity 0, so the
        // common update below adds to it as to an existing one.
        if (target == 0) {
            auto made = makeRow(g.first);
            if (!made)
                return R::failure(made.error());
            target = *made;
            created.insert(target);
            const ReceivedPart &f = g.first;
            // Lets later groups use the new row. Under the moving average, one new part at 10 and
            // at 12 makes a single row; by price it makes two.
            rows.append({target, f.pjbm, f.pjmc, f.cx, f.cd, f.ck, f.jhdj});
        }
        Receiving &r = receiving[target];
        r.q += g.q;
        r.v += g.v;
        r.lastPrice = g.first.jhdj;
        for (qint64 line : g.lines)
            targets.insert(line, target);
    }

    QVariantList ids;
    QVariantList values;
    for (const auto &[id, r] : receiving) {
        // Rows made in this run need no lock, since other sessions cannot see them before the
        // commit.
        if (!created.contains(id))
            ids << id;
        // This order becomes column1 to column4 of the VALUES list that priceExpression refers to.
        values << id << r.q << r.v << r.lastPrice;
    }
    // Locked in id order, so two settlements that share stock rows wait for each other instead of
    // deadlocking.
    if (engineOf(db) == Engine::Postgres && !ids.isEmpty()) {
        auto locked = sql::exec(db,
                                QStringLiteral("SELECT id FROM Stock WHERE id IN (") +
                                    placeholders(int(ids.size())) +
                                    QStringLiteral(") ORDER BY id FOR UPDATE"),
                                ids);
        if (!locked)
            return R::failure(locked.error());
    }
    // Parameters in a VALUES list have no column to take their type from, and Postgres would treat
    // them as text; the casts make the join on id and the arithmetic work.
    const QString row = QStringLiteral("(CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION), "
                                       "CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE "
                                       "PRECISION))");
    // Adds to the quantity in the row at this moment, so a change made since the candidates were
    // read is kept.
    auto changed = sql::affected(
        db,
        QStringLiteral("UPDATE Stock SET sl = COALESCE(Stock.sl, 0) + m.column2, jhdj = ") +
            priceExpression(db, rules.price) + QStringLiteral(" FROM (VALUES ") +
            placeholders(int(receiving.size()), row) +
            QStringLiteral(") AS m WHERE Stock.id = m.column1"),
        values);
    if (!changed)
        return R::failure(changed.error());
    // A row deleted between the search and this update would swallow its goods unnoticed, so a
    // short count fails the whole receipt.
    if (*changed != int(receiving.size()))
        return R::failure(QStringLiteral("入库时库存记录已被删除,请重新结算！"));
    return targets;
}

Result<int> receiveDocument(const QSqlDatabase &db, const QString &shop, const Rules &rules,
                            const QString &number, const QString &zvdate)
{
    using R = Result<int>;
    // The id order fixes which line comes first in a group and thus serves as the model for a new
    // stock row.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, ck, sl, jhdj, jhje "
                                      "FROM StorageList WHERE zvcode = ? AND oper_zv = ? AND "
                                      "kd_bs = '0' ORDER BY id"),
                       {number, shop});
    if (!q)
        return R::failure(q.error());
    QList<ReceivedPart> parts;
    while (q->next())
        parts.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                      q->value(3).toString(), q->value(4).toString(), q->value(5).toString(),
                      q->value(6).toDouble(), q->value(7).toDouble(), q->value(8).toDouble()});
    // Not an error: a document whose lines were all received before can be settled again, for
    // instance to change the payment.
    if (parts.isEmpty())
        return 0;

    // sl is left out on purpose. The new row starts at 0 and receiveParts adds the quantity;
    // copying it here would count the goods twice.
    static const QString copied = QStringLiteral(
        "pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cx_jm, cd, dw, ck, hw, ycbm, tyjh, pjgg, "
        "tycx, txm, pjbz, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, kcxx, oper_zv, oper_no, "
        "oper_name");
    // Copies the first line of the group. Fields outside the group's comparison, such as the
    // selling prices, therefore come from that line even if a later one differs.
    const RowMaker makeRow = [&](const ReceivedPart &part) -> Result<qint64> {
        auto made = sql::exec(db,
                              QStringLiteral("INSERT INTO Stock (bs, sl, ") + copied +
                                  QStringLiteral(") SELECT '0', 0, ") + copied +
                                  QStringLiteral(" FROM StorageList WHERE id = ? RETURNING id"),
                              {part.lineId});
        if (!made)
            return Result<qint64>::failure(made.error());
        if (!made->next())
            return Result<qint64>::failure(QStringLiteral("入库明细已被删除,请重新结算！"));
        return made->value(0).toLongLong();
    };
    auto targets = receiveParts(db, shop, rules, parts, makeRow);
    if (!targets)
        return R::failure(targets.error());

    // Date, pairs, number, shop: the order of the placeholders in the statement. The map's own
    // order does not matter, because each pair carries both ids.
    QVariantList values{zvdate};
    for (auto it = targets->cbegin(); it != targets->cend(); ++it)
        values << it.key() << it.value();
    values << number << shop;
    const QString pair = QStringLiteral("(CAST(? AS BIGINT), CAST(? AS BIGINT))");
    // sl_s and glid_kc record what the line brought in and to which stock row. Editing or deleting
    // a received line in ReceiptLines.cpp works out its stock correction from these two.
    auto posted = sql::affected(
        db,
        QStringLiteral("UPDATE StorageList SET kd_bs = '1', zvdate = ?, sl_s = sl, "
                       "glid_kc = m.column2 FROM (VALUES ") +
            placeholders(int(targets->size()), pair) +
            QStringLiteral(") AS m WHERE StorageList.id = m.column1 AND StorageList.zvcode = ? "
                           "AND StorageList.oper_zv = ? AND StorageList.kd_bs = '0'"),
        values);
    if (!posted)
        return R::failure(posted.error());
    // A line deleted or posted by someone else since the read is not marked. With 5 lines read and
    // 4 marked this fails, and the caller's transaction has to take the stock update back.
    if (*posted != int(parts.size()))
        return R::failure(QStringLiteral("入库明细已被其他用户修改,请重新结算！"));
    return *posted;
}

} // namespace receiving
