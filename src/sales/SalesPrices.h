#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct BillingClerk;
struct Globals;

// The price rules of the sales-side document windows: the price levels A to D, the price
// proposed for a new line, the hidden cost shown beside the stock grid, and who may see the
// cost column.

// The price level a customer's `sjbz` gives: "A", "B", "C" or "D"; anything else is the plain
// retail price ("").
QString customer_price_level(const QString &sjbz);

// The factor of a price level: system parameter xsdja to xsdjd for "A" to "D" (1 when it is not
// a number); 1 for the plain retail price.
double price_level_factor(const Globals &globals, const QString &level);
// The retail price `xsdj` at a level, rounded to cents (the plain price unchanged).
double level_price(const Globals &globals, double xsdj, const QString &level);

// The unit price of the latest sale of stock row `stockId` to `customer` (a blank customer has
// none); nothing when the part was never sold to the customer (a price of 0 counts as none).
Result<std::optional<double>> last_sales_price(const QSqlDatabase &db, const Globals &globals,
                                               const QString &customer, qint64 stockId);

// The price a new line of stock row `stockId` starts with: the last price sold to this customer
// when there is one, otherwise the row's retail price at the pressed level. A stock row that no
// longer exists proposes 0.
Result<double> proposed_sales_price(const QSqlDatabase &db, const Globals &globals,
                                    const QString &customer, qint64 stockId, const QString &level);

// The hidden cost of a stock row: its cost price plus system parameter cbjjs.
double hidden_cost(const Globals &globals, double jhdj);

// Whether the cost column stays hidden without asking anything: billing passwords are in use
// (ckmmkd "1") and the clerk's price rights do not include the cost price.
bool cost_column_refused(const Globals &globals, const BillingClerk &clerk);
