/*
 * Holds two named Qt SQL connections to one server: a registry connection that stays on the first
 * database, and a working one that moves between account sets. Opening starts both on the
 * registry; switching validates the chosen database name, then reopens the working connection
 * there. m_current follows the working connection and is empty while that is closed.
 */
#include "TData.h"

#include "Globals.h"

#include <QRegularExpression>

TData::TData(ConnectionSettings settings, QString connectionPrefix)
    : m_settings(std::move(settings)), m_workName(connectionPrefix + QStringLiteral("-Conn_zv")),
      m_registryName(connectionPrefix + QStringLiteral("-Conn_zvzt"))
{
}

TData::~TData()
{
    close();
}

Status TData::open()
{
    const QString registry = QString::fromLatin1(kRegistryDatabase);
    auto reg = connection::open(m_settings.serverParams(), registry, m_registryName);
    if (!reg)
        return Status::failure(reg.error());
    return openWorking(registry);
}

void TData::close()
{
    connection::close(m_workName);
    connection::close(m_registryName);
    m_current.clear();
}

QSqlDatabase TData::Conn_zv() const
{
    // The false keeps Qt from opening a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(m_workName, false);
}

QSqlDatabase TData::Conn_zvzt() const
{
    return QSqlDatabase::database(m_registryName, false);
}

Status TData::openWorking(const QString &database)
{
    m_current.clear();
    auto db = connection::open(m_settings.serverParams(), database, m_workName);
    if (!db)
        return Status::failure(db.error());
    m_current = database;
    return {};
}

bool TData::isAccountSetDatabaseName(const QString &name)
{
    // At most four digits may follow: "zvqpdata" and "zvqpdata12" pass, "zvqpdata12345" does not.
    static const QRegularExpression re(QStringLiteral("^zvqpdata[0-9]{0,4}$"));
    return re.match(name).hasMatch();
}

Status TData::switchAccountSet(const AccountSetRow &row, Globals &globals)
{
    globals.AccountSetDb = row.sjkmc;
    globals.AccountSetName = row.ztmc;
    globals.AccountSetConn = row.ztconn;

    // A row marked ZVNE goes to the registry database, whatever its sjkmc holds.
    const bool builtIn = row.sjkbs == u"ZVNE";
    const QString target = builtIn ? QString::fromLatin1(kRegistryDatabase) : row.sjkmc;
    if (!isAccountSetDatabaseName(target)) {
        connection::close(m_workName);
        m_current.clear();
        return Status::failure(QStringLiteral("帐套数据库名称【%1】无效").arg(target));
    }
    if (target == m_current && Conn_zv().isOpen())
        return {};
    return openWorking(target);
}
