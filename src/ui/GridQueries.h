#pragma once

#include "Result.h"
#include "SqlOrder.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class FooterGrid;

// Re-reads a list after a save or delete. A closed or empty grid is loaded with every column of
// the table's rows where the condition holds, in the given order; an open grid runs its own
// statement again and goes back to the row it was on (or to the last row when there are fewer
// rows now). The table and order columns must be plain identifiers.
Status query_refresh(FooterGrid &grid, const QSqlDatabase &db, const QString &table,
                     const QString &condition, const QVariantList &values, const SqlOrder &order);
