#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

// Wubi initials of a text, the search key stored in the "_wbjm" columns: for each character the
// first letter of its code in the table ChinaWbM (the first row for that character). Characters
// without a row, ASCII among them, contribute nothing.
Result<QString> wubi_initials(const QSqlDatabase &db, const QString &text);
