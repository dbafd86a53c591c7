#pragma once

#include "Result.h"

#include <QString>

// The standard error box for a database error a window does not guard: an error notice with the
// program's caption, saying what failed and what to do, with the database's own text as its
// detail. What was shown is written to the error log. The operation stops; the program goes on.
void showDatabaseError(const QString &text);

// Shows the error box when the status failed; true when it succeeded.
bool database_ok(const Status &status);
template <typename T> bool database_ok(const Result<T> &result)
{
    return database_ok(Status::from(result));
}
