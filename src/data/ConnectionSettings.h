#pragma once

#include "Connection.h"
#include "Result.h"

// The installation's connection settings, kept in a file in the user's configuration folder
// that only its owner can read (it holds the server password). Edited by the settings dialog
// and by `shopadmin`; never logged.
struct ConnectionSettings
{
    Engine engine = Engine::Sqlite;
    // The program's working folder: Data/ (embedded databases), Backup/, TempIni/, Print/.
    QString workFolder;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString user = QStringLiteral("postgres");
    QString password;
    QString databasePrefix;
    // A document lock older than this is taken to be left by a client that died.
    int lockExpiryHours = 12;

    static QString defaultPath();
    static QString defaultWorkFolder();

    // Reads the file; a missing file gives the defaults (embedded engine, default folder).
    static Result<ConnectionSettings> load(const QString &path);
    // Writes the file readable and writable by its owner only.
    Status save(const QString &path) const;

    ServerParams serverParams() const;
    QString dataFolder() const;
};
