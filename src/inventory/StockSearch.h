#pragma once

#include "Dialect.h"
#include "PartSearch.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// How a search term is matched against a column.
enum class StockMatch
{
    Contains,
    StartsWith,
    EndsWith,
    Exact,
};

// The match of a search mode parameter (s_pjbm, s_pjmc): "1" starts with, "2" ends with,
// anything else contains.
StockMatch stock_match_for_mode(const QString &mode);

// One search of the stock windows. A name term matches the part name or its pinyin initials
// (the Wubi initials always from their start); a code term matches the part code; a model term,
// when given, must also match the vehicle model's initials (cx_jm) the same way. Empty terms
// do not restrict. Only the shop's rows are found, and of them only those with bs "0" unless
// the search takes opening stock too (the stock windows never list opening stock; the
// document windows sell from it like from any other row).
struct StockSearch
{
    PartSearchField field = PartSearchField::pjmc;
    QString term;
    QString modelTerm;
    StockMatch match = StockMatch::Contains;
    bool orderByField = false; // false: newest first (id descending); true: by the field
    bool openingStockToo = false;
    int limit = 200;
};

// The combined search of a box: "name+model" (or "code+model") splits at the first "+" into
// the term and the model term; without "+" the whole text is the term.
StockSearch combined_stock_search(PartSearchField field, const QString &text, StockMatch match);

// The WHERE condition of a search over Stock (aliased "s"), with its values.
SqlCondition stock_search_condition(Engine engine, const QString &shopCode,
                                    const StockSearch &search);

// The first `limit` rows of a search (columns as given, from Stock aliased "s") and how many
// rows it finds in all.
struct StockSearchPage
{
    QList<QSqlRecord> rows;
    qint64 total = 0;
    bool indexed = false; // served by the in-memory text index (otherwise by a scan of the table)
};

Result<StockSearchPage> run_stock_search(const QSqlDatabase &db, const QString &shopCode,
                                         const StockSearch &search,
                                         const QString &columns = QStringLiteral("s.*"));
