#pragma once

#include "Dialect.h"
#include "Result.h"
#include "SchemaDef.h"

#include <QSqlDatabase>

namespace schema {

// The current description of an account-set database (every account set, the registry
// database included, has the same tables).
const Database &current();

// SQL statements that create the described tables, indexes and views on an engine.
QStringList createStatements(const Database &db, Engine engine);
// `name`: the table's own name when empty (an upgrade builds a table under another name first).
QString createTableStatement(const Table &table, Engine engine, const QString &name = {});
QStringList createIndexStatements(const Table &table);
// A column as CREATE TABLE and ALTER TABLE ... ADD COLUMN spell it.
QString columnDefinition(const Column &column, Engine engine);
// The SQL expression the database computes a computed column by, over the row's other columns.
QString generatedExpression(const Column &column, Engine engine);

// The schema version recorded in a database; 0 when the database is empty.
Result<int> installedVersion(const QSqlDatabase &db);

// Whether this program may take the database: its schema version (0 for an empty database), or
// the reason it is refused (tables of something else, or a version newer than this program).
// Only reads.
Result<int> inspect(const QSqlDatabase &db);

// Whether the database can be written (a change is made and undone); the message says why not.
Status checkWritable(const QSqlDatabase &db);

// Brings a database to the current schema: creates everything in an empty database (with the
// rows every database starts with), or runs the upgrade steps from its recorded version.
// Each step runs in one transaction and writes the version row last, so a failed upgrade
// leaves the database at its previous version. Refuses a database newer than this program.
Status ensureCurrent(const QSqlDatabase &db);

} // namespace schema
