#pragma once

#include "ConnectionSettings.h"
#include "Result.h"

#include <QSqlDatabase>

struct Globals;

// A row of the account-set registry, as the chooser hands it over.
struct AccountSetRow
{
    QString ztmc;
    QString sjkmc;
    QString ztconn;
    QString sjkbs;
};

// The data module: the working connection Conn_zv (the chosen account set) and the registry
// connection Conn_zvzt (always the first database, which holds the account-set registry).
class TData
{
public:
    static constexpr auto kRegistryDatabase = "zvqpdata";

    explicit TData(ConnectionSettings settings,
                   QString connectionPrefix = QStringLiteral("shopdesk"));
    ~TData();
    TData(const TData &) = delete;
    TData &operator=(const TData &) = delete;

    // Opens both connections on the registry database.
    Status open();
    void close();

    QSqlDatabase Conn_zv() const;
    QSqlDatabase Conn_zvzt() const;
    // The account-set database Conn_zv points at ("" while closed).
    const QString &currentDatabase() const { return m_current; }
    const ConnectionSettings &settings() const { return m_settings; }

    // Re-points Conn_zv at the chosen account set and fills AccountSetDb, AccountSetName and
    // AccountSetConn. The database is always the one named by `sjkmc` on the configured
    // server; the stored connection text is never used to connect. On failure Conn_zv is left
    // closed and the message says why.
    Status switchAccountSet(const AccountSetRow &row, Globals &globals);

    // Whether a registry database name is one the program creates ("zvqpdata" or "zvqpdata"
    // followed by a number).
    static bool isAccountSetDatabaseName(const QString &name);

private:
    Status openWorking(const QString &database);

    ConnectionSettings m_settings;
    QString m_workName;
    QString m_registryName;
    QString m_current;
};
