#pragma once

#include "Dialect.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlDriver;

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

// Opens `database` to look at it without changing anything: the embedded engine's file is
// opened read-only and nothing is set on it (a foreign file stays exactly as it was); on the
// server the session is read-only.
Result<QSqlDatabase> openForInspection(const ServerParams &params, const QString &database,
                                       const QString &connectionName);
// Opens the server's maintenance database (for statements about databases, and the lock of
// the installation's set-up). Close it with close().
Result<QSqlDatabase> openMaintenance(const ServerParams &params, const QString &connectionName);

// Creates a folder (and its parents) that only its owner may enter; an existing folder is left
// as it is.
Status createPrivateFolder(const QString &path);

// Whether the database exists.
Result<bool> exists(const ServerParams &params, const QString &database);
// Creates an empty database (the file, or the database on the server).
Status create(const ServerParams &params, const QString &database);
// Drops a database. Fails while other clients are connected to it on the server.
Status drop(const ServerParams &params, const QString &database);

// Closes and removes a connection.
void close(const QString &connectionName);

// --- a connection whose server went away ----------------------------------------------------
// Connections opened by open() are remembered by name with what they were opened with, so that
// one that lost its server can be opened again in place: every handle to it stays valid. An
// operation that failed on a lost connection is never repeated here; the user is told it was
// not done and repeats it.

// The name of the connection opened by open() that uses this driver ("" when none does).
QString nameOfDriver(const QSqlDriver *driver);
// True when the connection was opened by open() and its link to the server is gone (the driver
// closed itself, or the server ended the session).
bool isLost(const QSqlDatabase &db);
// Marks a connection as lost: the server reported that it ended the session.
void markLost(const QString &connectionName);
// Opens the connection again with what open() was given, and sets up its session. The reset
// hooks run while it is closed. Fails (and leaves it closed) while the server cannot be reached.
Status reopen(const QString &connectionName);
// Before a statement: reopens a lost connection, unless a transaction is open on it (its
// statements must not go on outside the transaction the server already rolled back). Nothing to
// do for a healthy connection or one not opened by open().
Status revive(const QSqlDatabase &db);

// Whatever is kept per connection (prepared statements, transaction depth) must be forgotten
// when the connection is closed or opened again. The hook is called with the connection's name
// while the connection is closed.
using ResetHook = std::function<void(const QString &connectionName)>;
void addResetHook(ResetHook hook);

} // namespace connection
