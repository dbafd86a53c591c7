#pragma once

#include "Dialect.h"
#include "PartSearch.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct Globals;

// The look-ups of the sales-side document windows: the customer (or supplier) drop-down under
// the party box, and the stock list the search boxes fill. Each gives the statement the window's
// grid loads (and runs again for a refresh), so that the window holds no SQL.

// A statement with its bound values.
struct SqlStatement
{
    QString statement;
    QVariantList values;
};

// Whose name a document carries.
enum class PartySide
{
    Customer, // sales side: Customer
    Supplier, // purchase side: Supplier
};

// The rows of the party drop-down for what is typed in the party box: the shop's customers (or
// suppliers) whose name, its pinyin or Wubi initials, or code contains the text, ignoring the
// case of Latin letters, in entry order; columns khmc, khdm, lxdh, lxr, sjbz. Nothing for an
// empty text (the drop-down closes).
std::optional<SqlStatement> party_matches(Engine engine, const Globals &globals, PartySide side,
                                          const QString &text);

// What the stock grid of a document window shows: the shop's Stock rows (aliased "s") of a
// search, and where the grid moves after loading: to the first row whose `locateField` starts
// with `locateText`. A page without a statement closes the list (the box was emptied).
struct StockPage
{
    SqlStatement query;
    QString locateField;
    QString locateText;
    // The rows themselves when the search has read them already (a keystroke search): the grid
    // shows them as they are, and `query` reads the same rows again when a line changed them.
    std::optional<QList<QVariantList>> rows;
    QStringList fields; // of `rows`

    bool closesList() const { return query.statement.isEmpty(); }
};

// How many rows a keystroke search lists at most (the first ones in the search order), read in
// the search itself.
int stock_page_limit();

// Typed into the part-name or part-code box: by system parameter pjcx either the box's search
// (part_search_condition) or the combined "term+model" search, each by the search mode s_pjmc or
// s_pjbm; opening stock included. Ordered by the field; the grid then moves to the first row whose
// name initials (name box) or code (code box) start with the text.
Result<StockPage> stock_page_typed(const QSqlDatabase &db, const Globals &globals,
                                   PartSearchField field, const QString &text);
// The same search over the part catalogue (Attributes, the same columns) instead of stock: the
// purchase windows look parts up there when system parameter rkcx is "1".
StockPage attribute_page_typed(Engine engine, const Globals &globals, PartSearchField field,
                               const QString &text);
// Typed into the barcode box: rows whose barcode contains the text, by barcode.
StockPage stock_page_barcode(Engine engine, const Globals &globals, const QString &text);
// Chosen in the vehicle-model box: rows whose model contains the choice, by name.
StockPage stock_page_model(Engine engine, const Globals &globals, const QString &text);

// The four search boxes for the quick search ("速查").
struct QuickSearch
{
    QString name, code, model, barcode;
};
// Every box that is not blank adds its condition: the name contained in the name or its pinyin
// or Wubi initials, the code in the code, the model in the model, the barcode in the barcode.
// By name.
StockPage stock_page_quick(Engine engine, const Globals &globals, const QuickSearch &search);
// Every stock row of the shop, by name (a refresh of a closed or empty list).
StockPage stock_page_all(const Globals &globals);
// The rows of a condition over Stock (the advanced search's), by name.
StockPage stock_page_where(const Globals &globals, const SqlCondition &condition);

// How a stock row's quantity stands against its limits, for the row colours.
enum class StockLevel
{
    Normal,
    Shortage,  // below the lower limit
    Overstock, // above the upper limit
};
StockLevel stock_level(double sl, double kcxx, double kcsx);
