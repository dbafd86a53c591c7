#include "StockSearch.h"

#include "Sql.h"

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

SqlCondition stock_search_condition(Engine engine, const QString &shopCode,
                                    const StockSearch &search)
{
    SqlCondition out;
    out.condition = QStringLiteral("s.oper_zv = ? AND s.bs = '0'");
    out.values << shopCode;
    // Each part is appended on its own: the values must follow the placeholders' order.
    const bool byName = search.field == PartSearchField::pjmc;
    if (!search.term.isEmpty()) {
        if (byName) {
            const StockMatch wubi =
                search.match == StockMatch::Exact ? StockMatch::Exact : StockMatch::StartsWith;
            out.condition += QStringLiteral(" AND (");
            out.condition += columnTest(engine, QStringLiteral("s.pjmc"), search.match, search.term,
                                        out.values);
            out.condition += QStringLiteral(" OR ");
            out.condition += columnTest(engine, QStringLiteral("s.pjmc_jm"), search.match,
                                        search.term, out.values);
            out.condition += QStringLiteral(" OR ");
            out.condition +=
                columnTest(engine, QStringLiteral("s.pjmc_wbjm"), wubi, search.term, out.values);
            out.condition += u')';
        } else {
            out.condition += QStringLiteral(" AND ");
            out.condition += columnTest(engine, QStringLiteral("s.pjbm"), search.match, search.term,
                                        out.values);
        }
    }
    if (!search.modelTerm.isEmpty()) {
        out.condition += QStringLiteral(" AND ");
        out.condition += columnTest(engine, QStringLiteral("s.cx_jm"), search.match,
                                    search.modelTerm, out.values);
    }
    return out;
}

Result<StockSearchPage> run_stock_search(const QSqlDatabase &db, const QString &shopCode,
                                         const StockSearch &search, const QString &columns)
{
    const SqlCondition where = stock_search_condition(engineOf(db), shopCode, search);
    const QString field = search.field == PartSearchField::pjmc ? QStringLiteral("s.pjmc")
                                                                : QStringLiteral("s.pjbm");
    const QString order = search.orderByField ? field + QStringLiteral(", s.id")
                                              : QStringLiteral("s.id DESC");
    QVariantList values = where.values;
    values << qMax(search.limit, 0);
    auto rows = sql::exec(db,
                          QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Stock s WHERE ")
                              + where.condition + QStringLiteral(" ORDER BY ") + order
                              + QStringLiteral(" LIMIT ?"),
                          values);
    if (!rows)
        return Result<StockSearchPage>::failure(rows.error());
    StockSearchPage page;
    QSqlQuery &q = *rows;
    while (q.next())
        page.rows << q.record();
    if (page.rows.size() < search.limit) {
        page.total = page.rows.size();
        return page;
    }
    auto count = sql::scalar(db,
                             QStringLiteral("SELECT count(*) FROM Stock s WHERE ") + where.condition,
                             where.values);
    if (!count)
        return Result<StockSearchPage>::failure(count.error());
    page.total = count->toLongLong();
    return page;
}
