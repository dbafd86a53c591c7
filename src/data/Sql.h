#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

// Small helpers around QSqlQuery: every value is bound, every failure comes back as a message.
namespace sql {

// Prepares and runs a statement with positional (?) values. The query is returned positioned
// before the first row.
Result<QSqlQuery> exec(const QSqlDatabase &db, const QString &statement,
                       const QVariantList &values = {});

// Runs a statement and returns the first column of its first row (an invalid QVariant when the
// statement gave no row).
Result<QVariant> scalar(const QSqlDatabase &db, const QString &statement,
                        const QVariantList &values = {});

// Runs a statement and returns how many rows it changed.
Result<int> affected(const QSqlDatabase &db, const QString &statement,
                     const QVariantList &values = {});

// Runs statements in order, stopping at the first failure.
Status execAll(const QSqlDatabase &db, const QStringList &statements);

// The user-facing text of the last error of a query: what failed and what to do, with the
// engine's text as its detail; the failure is logged with its statement.
QString errorText(const QSqlQuery &query);

// Before a statement: a connection that lost its server is opened again (outside a transaction);
// the message says so when that fails.
Status ready(const QSqlDatabase &db);

// True when the failure was a unique-key violation (a row with that key already exists).
bool isUniqueViolation(const QSqlQuery &query);

} // namespace sql
