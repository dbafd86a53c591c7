#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QStringList>

namespace schema {

// The Stock columns whose changes the stock search log records.
const QStringList &stockSearchColumns();

// Creates the triggers (and on PostgreSQL the functions they call) that keep StockSearchLog and
// StockSearchSeq in step with Stock; a table built again needs them again.
Status installStockSearchTriggers(const QSqlDatabase &db);

// Creates the triggers that keep StockSearchLog and StockSearchSeq in step with Stock, writes
// the counter row (with a fresh epoch) and logs every row Stock already holds. Runs inside the
// caller's transaction.
Status installStockSearchLog(const QSqlDatabase &db);

} // namespace schema
