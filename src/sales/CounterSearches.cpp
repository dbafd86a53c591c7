/*
 * Builds the SELECT statements and bound values behind the party drop-down and the stock grid.
 * Most stock builders only assemble a condition and hand it to stockPage, which adds the shop
 * filter and the ordering. stock_page_typed also runs its search at once and returns the rows
 * together with a statement that reads the same ones again. typedSearch holds the settings shared
 * by the stock and the catalogue keystroke searches, so both obey the same system parameters. An
 * empty text in a typed, barcode or model box gives a page without a statement, which closes the
 * list.
 */
#include "CounterSearches.h"

#include "Globals.h"
#include "StockSearch.h"

#include <QSqlRecord>

namespace {

// The stock grid's columns.
QString stockColumns()
{
    // Each column carries the alias s, so a statement using this list must name its table s. The
    // list is read from Attributes as well as Stock, so a column added here has to exist in both
    // tables.
    return QStringLiteral(
        "s.id, s.pjbm, s.pjmc, s.pjmc_jm, s.pjmc_wbjm, s.cx, s.cd, s.dw, s.hw, s.ck, s.sl, s.jhdj, "
        "s.xsdj, s.pfdj, s.dbdj, s.ycdj, s.wbdj, s.pjfl, s.pjgg, s.cxpp, s.tycx, s.tyjh, s.ycbm, "
        "s.txm, s.pjbz, s.kcxx, s.kcsx");
}

// The shop's stock rows where the condition holds, ordered by the column (then id).
StockPage stockPage(const Globals &g, const QString &condition, const QVariantList &values,
                    const QString &order)
{
    StockPage page;
    // The condition is joined without parentheses. One with an OR at its top level must bring its
    // own, because AND binds tighter and the shop filter would otherwise cover only its first
    // part.
    page.query.statement = QStringLiteral("SELECT ") + stockColumns() +
                           QStringLiteral(" FROM Stock s WHERE s.oper_zv = ? AND ") + condition +
                           QStringLiteral(" ORDER BY s.") + order + QStringLiteral(", s.id");
    // The shop's mark comes first in the statement, so its value has to precede those of the
    // condition.
    page.query.values = QVariantList{g.ShopCode} + values;
    return page;
}

} // namespace

std::optional<SqlStatement> party_matches(Engine engine, const Globals &g, PartySide side,
                                          const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString pattern = dialect::containsPattern(text);
    QStringList any;
    for (const char *column : {"khmc", "khmc_jm", "khmc_wbjm", "khdm"})
        any << dialect::likeCondition(engine, QString::fromLatin1(column));
    // The table is one of two program constants.
    const QString table =
        side == PartySide::Customer ? QStringLiteral("Customer") : QStringLiteral("Supplier");
    // The pattern is bound four times, once for each column in the OR list above; another column
    // there needs another pattern here, or marks and values no longer match in number.
    return SqlStatement{QStringLiteral("SELECT khmc, khdm, lxdh, lxr, sjbz FROM ") + table +
                            QStringLiteral(" WHERE oper_zv = ? AND (") +
                            any.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY id"),
                        {g.ShopCode, pattern, pattern, pattern, pattern}};
}

int stock_page_limit()
{
    return 200;
}

namespace {

// The search of a part box: by system parameter pjcx the box's own or the combined one, each by
// the search mode s_pjmc or s_pjbm; ordered by the field, the first stock_page_limit() rows.
StockSearch typedSearch(const Globals &g, PartSearchField field, const QString &text)
{
    const bool byName = field == PartSearchField::pjmc;
    const StockMatch match =
        stock_match_for_mode(g.param(byName ? QStringLiteral("s_pjmc") : QStringLiteral("s_pjbm")));
    StockSearch search;
    // Only the value "1" selects the combined search; any other value, or an empty one, searches
    // the box's own field. The settings after this branch apply to both forms.
    if (g.param(QStringLiteral("pjcx")) == u"1") {
        search = combined_stock_search(field, text, match);
    } else {
        search.field = field;
        search.term = text;
        search.match = match;
    }
    search.orderByField = true;
    search.openingStockToo = true; // opening stock is sold like any other stock row
    search.limit = stock_page_limit();
    return search;
}

void locateTyped(StockPage &page, PartSearchField field, const QString &text)
{
    const bool byName = field == PartSearchField::pjmc;
    // The name box locates by the initials in pjmc_jm although the list is ordered by pjmc, so the
    // row the grid moves to need not be near the top.
    page.locateField = byName ? QStringLiteral("pjmc_jm") : QStringLiteral("pjbm");
    page.locateText = text;
}

} // namespace

Result<StockPage> stock_page_typed(const QSqlDatabase &db, const Globals &g, PartSearchField field,
                                   const QString &text)
{
    if (text.isEmpty())
        return StockPage{};
    const bool byName = field == PartSearchField::pjmc;
    const StockSearch search = typedSearch(g, field, text);
    // The rows are read with every column the grid shows, in the search itself.
    auto found = run_stock_search(db, g.ShopCode, search, stockColumns());
    if (!found)
        return Result<StockPage>::failure(found.error());
    QString in;
    QVariantList ids;
    QStringList fields;
    QList<QVariantList> rows;
    rows.reserve(found->rows.size());
    for (const QSqlRecord &r : std::as_const(found->rows)) {
        // The field names are taken once, from the first record, and stay empty when nothing was
        // found.
        if (fields.isEmpty())
            for (int i = 0; i < r.count(); ++i)
                fields << r.fieldName(i);
        QVariantList row;
        row.reserve(r.count());
        for (int i = 0; i < r.count(); ++i)
            row << r.value(i);
        rows << row;
        in += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        ids << r.value(QStringLiteral("id")).toLongLong();
    }
    // The repeat statement names the ids found instead of the search, so a row stays listed after
    // an edit that no longer matches the text. Ids 4, 9 and 12 give "s.id IN (?, ?, ?)" with the
    // shop code and then 4, 9, 12 bound. Without a hit "1 = 0" keeps a statement on the page, so
    // the list stays open and empty instead of closing.
    StockPage page = stockPage(
        g, ids.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("s.id IN (") + in + u')', ids,
        byName ? QStringLiteral("pjmc") : QStringLiteral("pjbm"));
    if (!rows.isEmpty()) {
        page.rows = std::move(rows);
        page.fields = fields;
    }
    locateTyped(page, field, text);
    return page;
}

StockPage attribute_page_typed(Engine engine, const Globals &g, PartSearchField field,
                               const QString &text)
{
    if (text.isEmpty())
        return {};
    const StockSearch search = typedSearch(g, field, text);
    // The shop code goes into stock_search_condition, so the statement below adds no shop filter
    // of its own. The row limit has to be written into the SQL here, since this page is not run
    // through run_stock_search.
    const SqlCondition where = stock_search_condition(engine, g.ShopCode, search);
    const QString order =
        field == PartSearchField::pjmc ? QStringLiteral("s.pjmc") : QStringLiteral("s.pjbm");
    StockPage page;
    page.query.statement = QStringLiteral("SELECT ") + stockColumns() +
                           QStringLiteral(" FROM Attributes s WHERE ") + where.condition +
                           QStringLiteral(" ORDER BY ") + order +
                           QStringLiteral(", s.id LIMIT %1").arg(search.limit);
    page.query.values = where.values;
    locateTyped(page, field, text);
    return page;
}

StockPage stock_page_barcode(Engine engine, const Globals &g, const QString &text)
{
    if (text.isEmpty())
        return {};
    // Listing and locating differ: the text "12" lists both "0125" and "1207", but the grid moves
    // to "1207", the first barcode that starts with it.
    StockPage page = stockPage(g, dialect::likeCondition(engine, QStringLiteral("s.txm")),
                               {dialect::containsPattern(text)}, QStringLiteral("txm"));
    page.locateField = QStringLiteral("txm");
    page.locateText = text;
    return page;
}

StockPage stock_page_model(Engine engine, const Globals &g, const QString &text)
{
    if (text.isEmpty())
        return {};
    StockPage page = stockPage(g, dialect::likeCondition(engine, QStringLiteral("s.cx")),
                               {dialect::containsPattern(text)}, QStringLiteral("pjmc"));
    page.locateField = QStringLiteral("cx");
    page.locateText = text;
    return page;
}

StockPage stock_page_quick(Engine engine, const Globals &g, const QuickSearch &search)
{
    // The constant condition keeps the joined text valid when every box is blank; the result is
    // then the same list as stock_page_all.
    QStringList conditions{QStringLiteral("1 = 1")};
    QVariantList values;
    if (const QString t = search.name.trimmed(); !t.isEmpty()) {
        QStringList any;
        for (const char *column : {"s.pjmc", "s.pjmc_jm", "s.pjmc_wbjm"}) {
            any << dialect::likeCondition(engine, QString::fromLatin1(column));
            values << dialect::containsPattern(t);
        }
        // The brackets keep the three name alternatives together once the other boxes are joined
        // with AND.
        conditions << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    // The pairs refer to the strings inside search without copying them. Each box that is not
    // blank adds one condition and one value in the same pass, which keeps marks and values in
    // step.
    const std::pair<const QString &, const char *> boxes[] = {
        {search.code, "s.pjbm"}, {search.model, "s.cx"}, {search.barcode, "s.txm"}};
    for (const auto &[box, column] : boxes) {
        const QString t = box.trimmed();
        if (t.isEmpty())
            continue;
        conditions << dialect::likeCondition(engine, QString::fromLatin1(column));
        values << dialect::containsPattern(t);
    }
    return stockPage(g, conditions.join(QStringLiteral(" AND ")), values, QStringLiteral("pjmc"));
}

StockPage stock_page_all(const Globals &g)
{
    return stockPage(g, QStringLiteral("1 = 1"), {}, QStringLiteral("pjmc"));
}

StockPage stock_page_where(const Globals &g, const SqlCondition &condition)
{
    return stockPage(g, condition.condition, condition.values, QStringLiteral("pjmc"));
}

StockLevel stock_level(double sl, double kcxx, double kcsx)
{
    // Both comparisons are strict, so a quantity equal to a limit is Normal: with limits 5 and 20,
    // 4 is Shortage, 5 and 20 are Normal, and 21 is Overstock. Shortage is tested first and wins
    // if the lower limit exceeds the upper one.
    if (kcxx > sl)
        return StockLevel::Shortage;
    if (sl > kcsx)
        return StockLevel::Overstock;
    return StockLevel::Normal;
}
