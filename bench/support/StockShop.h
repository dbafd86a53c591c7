#pragma once

#include "Connection.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>

// The generated stock of a parts shop: Chinese part names of 2 to 8 characters from a
// vocabulary of part words, codes such as "BRK-04512-A", pinyin and Wubi initials, twenty
// vehicle models, five warehouses; 1 row in 50 is opening stock. The rows belong to the
// program's shop, so that the generated shop can be opened in the program.
namespace bench {

// Adds `rows` stock rows (the same rows every time) and analyses the table.
bool generateStock(const QSqlDatabase &db, int rows);

// The installation `name` holding exactly `rows` generated stock rows, opened as
// `connectionName`: kept with `reuse` when it already does, otherwise set up and filled afresh.
Result<QSqlDatabase> stockDatabase(const ServerParams &params, const QString &name,
                                   const QString &connectionName, bool reuse, int rows);

} // namespace bench
