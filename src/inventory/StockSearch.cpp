/*
 * Turns a stock search into a SQL condition and runs it, either narrowed by the in-memory text
 * index or as a plain scan of the table. run_stock_search builds the condition and the order once
 * and tries searchWithIndex; when that returns nothing, scanStock runs the same condition over the
 * table. The index only proposes ids, and the rows are still read with the full condition.
 * Condition text and bound values grow side by side, so a placeholder added in one place needs its
 * value added at the same point.
 */
#include "StockSearch.h"

#include "Sql.h"
#include "StockTextIndex.h"
#include "Transaction.h"

#include <algorithm>
#include <functional>

#include <QSqlQuery>

namespace {

QString patternFor(StockMatch match, const QString &text)
{
    switch (match) {
    case StockMatch::StartsWith:
        return dialect::startsWithPattern(text);
    case StockMatch::EndsWith:
        return dialect::endsWithPattern(text);
    case StockMatch::Contains:
    case StockMatch::Exact:
        break;
    }
    return dialect::containsPattern(text);
}

// The test of one column against the term, appending its value.
QString columnTest(Engine engine, const QString &column, StockMatch match, const QString &text,
                   QVariantList &values)
{
    if (match == StockMatch::Exact) {
        values << text;
        return column + QStringLiteral(" = ?");
    }
    values << patternFor(match, text);
    return dialect::likeCondition(engine, column);
}

} // namespace

StockMatch stock_match_for_mode(const QString &mode)
{
    if (mode == u"1")
        return StockMatch::StartsWith;
    if (mode == u"2")
        return StockMatch::EndsWith;
    return StockMatch::Contains;
}

// Text "abc+x1" gives term "abc" and model term "x1"; "+x1" searches by model alone, since an
// empty term does not restrict; "a+b+c" gives "a" and "b+c".
StockSearch combined_stock_search(PartSearchField field, const QString &text, StockMatch match)
{
    StockSearch s;
    s.field = field;
    s.match = match;
    const qsizetype plus = text.indexOf(u'+');
    if (plus < 0) {
        s.term = text;
    } else {
        s.term = text.left(plus);
        s.modelTerm = text.mid(plus + 1);
    }
    return s;
}

// A name search with a model term binds five values in this order: shop, name, pinyin initials,
// Wubi initials, model.
SqlCondition stock_search_condition(Engine engine, const QString &shopCode,
                                    const StockSearch &search)
{
    SqlCondition out;
    out.condition = QStringLiteral("s.oper_zv = ?");
    out.values << shopCode;
    if (!search.openingStockToo)
        out.condition += QStringLiteral(" AND s.bs = '0'");
    // Each part is appended on its own: the values must follow the placeholders' order.
    const bool byName = search.field == PartSearchField::pjmc;
    if (!search.term.isEmpty()) {
        if (byName) {
            const StockMatch wubi =
                search.match == StockMatch::Exact ? StockMatch::Exact : StockMatch::StartsWith;
            // AND binds tighter than OR in SQL, so without the parentheses the shop test would
            // guard the first alternative alone and rows of other shops would be found.
            out.condition += QStringLiteral(" AND (");
            out.condition +=
                columnTest(engine, QStringLiteral("s.pjmc"), search.match, search.term, out.values);
            out.condition += QStringLiteral(" OR ");
            out.condition += columnTest(engine, QStringLiteral("s.pjmc_jm"), search.match,
                                        search.term, out.values);
            out.condition += QStringLiteral(" OR ");
            out.condition +=
                columnTest(engine, QStringLiteral("s.pjmc_wbjm"), wubi, search.term, out.values);
            out.condition += u')';
        } else {
            out.condition += QStringLiteral(" AND ");
            out.condition +=
                columnTest(engine, QStringLiteral("s.pjbm"), search.match, search.term, out.values);
        }
    }
    if (!search.modelTerm.isEmpty()) {
        out.condition += QStringLiteral(" AND ");
        out.condition += columnTest(engine, QStringLiteral("s.cx_jm"), search.match,
                                    search.modelTerm, out.values);
    }
    return out;
}

namespace {

// The rows of a query. The drivers build a record's field descriptions anew on every call of
// record(); the first one is kept and only the values are set for the others.
QList<QSqlRecord> readRecords(QSqlQuery &q)
{
    QList<QSqlRecord> out;
    QSqlRecord shape;
    bool first = true;
    while (q.next()) {
        if (first) {
            shape = q.record();
            first = false;
            out << shape;
            continue;
        }
        QSqlRecord r = shape;
        for (int i = 0, n = r.count(); i < n; ++i)
            r.setValue(i, q.value(i));
        out << r;
    }
    return out;
}

// The plain scan: the first rows and, when there may be more, the count.
Result<StockSearchPage> scanStock(const QSqlDatabase &db, const SqlCondition &where,
                                  const StockSearch &search, const QString &columns,
                                  const QString &order)
{
    QVariantList values = where.values;
    // LIMIT is the last placeholder, so its value goes last. A negative limit becomes 0, because
    // SQLite reads a negative LIMIT as no limit at all.
    values << qMax(search.limit, 0);
    auto rows = sql::exec(db,
                          QStringLiteral("SELECT ") + columns +
                              QStringLiteral(" FROM Stock s WHERE ") + where.condition +
                              QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?"),
                          values);
    if (!rows)
        return Result<StockSearchPage>::failure(rows.error());
    StockSearchPage page;
    page.rows = readRecords(*rows);
    // Fewer rows than the limit means there are no more: with limit 200 and 37 rows the total is
    // 37 and no count is run. Exactly 200 rows may have been cut off, so they are counted.
    if (page.rows.size() < search.limit) {
        page.total = page.rows.size();
        return page;
    }
    auto count = sql::scalar(
        db, QStringLiteral("SELECT count(*) FROM Stock s WHERE ") + where.condition, where.values);
    if (!count)
        return Result<StockSearchPage>::failure(count.error());
    page.total = count->toLongLong();
    return page;
}

// "s.id IN (?, ?, ...)" for the ids, appending them to the values.
QString idList(const std::vector<int> &ids, size_t from, size_t count, QVariantList &values)
{
    // The count must be at least 1, as "IN ()" is a syntax error on PostgreSQL. The callers here
    // return or end their loop before an empty list.
    QString out = QStringLiteral("s.id IN (");
    for (size_t i = 0; i < count; ++i) {
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        values << ids[from + i];
    }
    out += u')';
    return out;
}

constexpr size_t kIdsPerStatement = 500;
// Keeps checkCandidates to ten statements at most, and bounds the list of ids the database is
// asked to sort in searchWithIndex.
constexpr size_t kMostCandidatesChecked = 5000;

// Which of the candidate ids the condition really finds.
Result<std::vector<int>> checkCandidates(const QSqlDatabase &db, const SqlCondition &where,
                                         const std::vector<int> &ids)
{
    std::vector<int> found;
    // 1200 ids are asked for in slices of 500, 500 and 200. The values are copied afresh for each
    // slice, since idList appends to them. The ids come back in no set order; the caller sorts
    // later.
    for (size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
        QVariantList values = where.values;
        const QString in = idList(ids, from, qMin(kIdsPerStatement, ids.size() - from), values);
        auto q = sql::exec(db,
                           QStringLiteral("SELECT s.id FROM Stock s WHERE ") + where.condition +
                               QStringLiteral(" AND ") + in,
                           values);
        if (!q)
            return Result<std::vector<int>>::failure(q.error());
        while (q->next())
            found.push_back(q->value(0).toInt());
    }
    return found;
}

// The search served from the text index: nothing when it cannot be (too many rows to check,
// or the index and the table disagree), and the caller scans.
std::optional<Result<StockSearchPage>>
searchWithIndex(const QSqlDatabase &db, const QString &shopCode, const SqlCondition &where,
                const StockSearch &search, const QString &columns, const QString &order)
{
    // Inside a transaction the connection sees its own writes, which may yet be undone: scan.
    if (Transaction::active(db))
        return std::nullopt;
    StockTextIndex *index = stock_text_index(db, shopCode);
    if (!index)
        return std::nullopt;
    auto candidates = index->candidates(search);
    if (!candidates)
        return std::nullopt;
    std::vector<int> ids = std::move(candidates->ids);
    // Not exact means that the folded texts may match where the condition does not, so the
    // database picks the true matches and the total is taken from those.
    if (!candidates->exact) {
        if (ids.size() > kMostCandidatesChecked)
            return std::nullopt;
        auto found = checkCandidates(db, where, ids);
        if (!found)
            return Result<StockSearchPage>::failure(found.error());
        ids = std::move(*found);
    }
    const size_t limit = static_cast<size_t>(qMax(search.limit, 0));
    StockSearchPage page;
    page.indexed = true;
    page.total = static_cast<qint64>(ids.size());
    // Must come before idList, which cannot take an empty list. With limit 0 the page still
    // carries the total.
    if (ids.empty() || limit == 0)
        return Result<StockSearchPage>(page);
    const size_t wanted = qMin(limit, ids.size());
    QVariantList values = where.values;
    QString in;
    if (search.orderByField) {
        // When the index sorts as the database does, the first `wanted` ids are picked here and
        // only those rows are fetched. Otherwise the database must see every id to know which come
        // first; above 5000 ids the search falls back to the scan.
        if (index->ordersLikeDatabase()) {
            index->orderByText(search.field, ids, wanted);
            in = idList(ids, 0, wanted, values);
        } else if (ids.size() <= kMostCandidatesChecked) {
            in = idList(ids, 0, ids.size(), values); // the database's collation orders them
        } else {
            return std::nullopt;
        }
    } else {
        // Highest ids first, to agree with "s.id DESC": of 3, 9, 5, 7 with wanted 2 the list holds
        // 9 and 7.
        std::partial_sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(wanted), ids.end(),
                          std::greater<int>());
        in = idList(ids, 0, wanted, values);
    }
    values << static_cast<qint64>(wanted);
    auto rows =
        sql::exec(db,
                  QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Stock s WHERE ") +
                      where.condition + QStringLiteral(" AND ") + in +
                      QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?"),
                  values);
    if (!rows)
        return Result<StockSearchPage>::failure(rows.error());
    page.rows = readRecords(*rows);
    // The condition ran again together with the ids, so a row changed or deleted since the refresh
    // is missing here and the count falls short.
    if (static_cast<size_t>(page.rows.size()) != wanted) {
        // The index is behind the table (it cannot be, short of a restored database): start over.
        stock_text_index_reset();
        // The reset destroyed what `index` points to, so nothing may use it from here on.
        return std::nullopt;
    }
    return Result<StockSearchPage>(page);
}

} // namespace

Result<StockSearchPage> run_stock_search(const QSqlDatabase &db, const QString &shopCode,
                                         const StockSearch &search, const QString &columns)
{
    const SqlCondition where = stock_search_condition(engineOf(db), shopCode, search);
    const QString field =
        search.field == PartSearchField::pjmc ? QStringLiteral("s.pjmc") : QStringLiteral("s.pjbm");
    // The id breaks ties between equal texts, as orderByText does; the two must agree, or the
    // index would pick other rows than the scan.
    const QString order =
        search.orderByField ? field + QStringLiteral(", s.id") : QStringLiteral("s.id DESC");
    // A database failure inside the index path is also an answer and is returned as it is; only an
    // empty optional leads to the scan.
    if (auto served = searchWithIndex(db, shopCode, where, search, columns, order))
        return std::move(*served);
    return scanStock(db, where, search, columns, order);
}
