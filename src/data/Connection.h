#pragma once

#include "Dialect.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>

// Where the databases live and how to reach them: the embedded engine keeps one file per
// database in a folder; the server engine keeps one database per account set on a server.
struct ServerParams
{
    Engine engine = Engine::Sqlite;
    QString dataFolder; // SQLite: the folder holding the database files
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString user;
    QString password;       // never logged or shown
    QString databasePrefix; // prepended to every database name on the server (may be empty)
};

namespace connection {

// The file of a database on the embedded engine.
QString sqliteFile(const ServerParams &params, const QString &database);
// The name of a database on the server.
QString serverDatabaseName(const ServerParams &params, const QString &database);

// Opens `database` as a connection named `connectionName` (replacing any earlier connection of
// that name). Database names are checked: only plain identifiers are accepted.
Result<QSqlDatabase> open(const ServerParams &params, const QString &database,
                          const QString &connectionName);

// Whether the database exists.
Result<bool> exists(const ServerParams &params, const QString &database);
// Creates an empty database (the file, or the database on the server).
Status create(const ServerParams &params, const QString &database);
// Drops a database. Fails while other clients are connected to it on the server.
Status drop(const ServerParams &params, const QString &database);

// Closes and removes a connection.
void close(const QString &connectionName);

} // namespace connection
