#pragma once

#include "Result.h"

#include <QSqlDatabase>

namespace schema {

// Rows every new database starts with: the Wubi code table, the price-column names of the
// batch price change, and one row of default system parameters.
Status seedNewDatabase(const QSqlDatabase &db);

// The dictionary entries a new account set starts with, so that a first sale can be settled
// without visiting the dictionary: payment methods paid on the spot and on account with their
// money account, a cash account, an invoice type without tax, common units and a default
// warehouse. The user may change or delete them like any other entry.
Status seedStarterDictionary(const QSqlDatabase &db);

// Inserts rows in batches of multi-row VALUES statements (each value bound).
Status insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                  const QList<QVariantList> &rows);

} // namespace schema
