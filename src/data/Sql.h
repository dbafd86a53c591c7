#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

// How every statement reaches the database: every value is bound (sent apart from the statement's
// text), every failure comes back as a message. On PostgreSQL a statement takes one round trip
// to the server, and statements run repeatedly are kept prepared per connection (PgStatements);
// on SQLite Qt's driver binds the values.
namespace sql {

// Runs a statement with positional (?) values. The query is returned positioned before the
// first row; every row of a PostgreSQL result is already read, so other statements may run on
// the connection while it is read.
Result<QSqlQuery> exec(const QSqlDatabase &db, const QString &statement,
                       const QVariantList &values = {});

// The same, returning the query also when the statement failed (lastError() then says why), for
// callers that tell failures apart (isUniqueViolation).
QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});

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

// Forgets the statements kept prepared for the connection. Call it after reopening a connection
// that broke (a new server session has none of them); harmless at any time. Changes of the
// connection are also noticed without it.
void forgetStatements(const QSqlDatabase &db);

// What a PostgreSQL connection has sent through this layer since it was opened (all zero on
// SQLite, which has no server): for benchmarks and tests that count round trips.
struct Traffic
{
    qint64 statements = 0;
    qint64 roundTrips = 0;
    qint64 prepared = 0; // statements kept prepared so far
    int kept = 0;        // statements kept prepared now
};
Traffic traffic(const QSqlDatabase &db);

} // namespace sql
