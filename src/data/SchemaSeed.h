#pragma once

#include "Result.h"

#include <QSqlDatabase>

namespace schema {

// Rows every new database starts with: the Wubi code table, the price-column names of the
// batch price change, and one row of default system parameters.
Status seedNewDatabase(const QSqlDatabase &db);

// Inserts rows in batches of multi-row VALUES statements (each value bound).
Status insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                  const QList<QVariantList> &rows);

} // namespace schema
