#include "Connection.h"

#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>

namespace connection {
namespace {

QString invalidName(const QString &database)
{
    return QStringLiteral("数据库名称【%1】无效").arg(database);
}

QString unreachable(const ServerParams &params, const QString &detail)
{
    return QStringLiteral(
               "无法连接数据库服务器 %1:%2，请检查服务器是否已启动、连接设置是否正确。\n%3")
        .arg(params.host)
        .arg(params.port)
        .arg(detail.trimmed());
}

Status setUpSqlite(const QSqlDatabase &db)
{
    // A settled sale must survive a power cut: every commit reaches the disk.
    return sql::execAll(db, {
                                QStringLiteral("PRAGMA journal_mode=WAL"),
                                QStringLiteral("PRAGMA synchronous=FULL"),
                                QStringLiteral("PRAGMA foreign_keys=ON"),
                            });
}

Status setUpPostgres(const QSqlDatabase &db)
{
    // Time defaults are the local time the program shows, so the session runs in this
    // computer's time zone.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        auto r = sql::exec(db, QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                           {QString::fromUtf8(zone)});
        if (!r) {
            // An unknown zone name is not fatal: fall back to the server's own zone.
        }
    }
    return sql::execAll(db, {QStringLiteral("SET client_min_messages = warning")});
}

QSqlDatabase addPostgres(const ServerParams &params, const QString &physicalName,
                         const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(physicalName);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db;
}

// Runs one statement on the server's maintenance database.
template <typename Fn>
auto withMaintenance(const ServerParams &params, Fn fn) -> decltype(fn(QSqlDatabase()))
{
    using R = decltype(fn(QSqlDatabase()));
    const QString name = QStringLiteral("maintenance-") + QUuid::createUuid().toString();
    R result = [&]() -> R {
        QSqlDatabase db = addPostgres(params, QStringLiteral("postgres"), name);
        if (!db.open())
            return R::failure(unreachable(params, db.lastError().text()));
        return fn(db);
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

QString sqliteFile(const ServerParams &params, const QString &database)
{
    return QDir(params.dataFolder).filePath(database + QStringLiteral(".db"));
}

QString serverDatabaseName(const ServerParams &params, const QString &database)
{
    return (params.databasePrefix + database).toLower();
}

Result<QSqlDatabase> open(const ServerParams &params, const QString &database,
                          const QString &connectionName)
{
    if (!dialect::isPlainIdentifier(database) ||
        !dialect::isPlainIdentifier(params.databasePrefix + database))
        return Result<QSqlDatabase>::failure(invalidName(database));
    close(connectionName);

    if (params.engine == Engine::Sqlite) {
        const QString file = sqliteFile(params, database);
        if (!QFileInfo::exists(file))
            return Result<QSqlDatabase>::failure(
                QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(file)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QString err = db.lastError().text();
            close(connectionName);
            return Result<QSqlDatabase>::failure(
                QStringLiteral("无法打开数据库文件 %1：%2").arg(file, err));
        }
        if (Status s = setUpSqlite(db); !s) {
            close(connectionName);
            return Result<QSqlDatabase>::failure(s.error());
        }
        return db;
    }

    QSqlDatabase db = addPostgres(params, serverDatabaseName(params, database), connectionName);
    if (!db.open()) {
        const QString err = db.lastError().text();
        close(connectionName);
        return Result<QSqlDatabase>::failure(unreachable(params, err));
    }
    if (Status s = setUpPostgres(db); !s) {
        close(connectionName);
        return Result<QSqlDatabase>::failure(s.error());
    }
    return db;
}

Result<bool> exists(const ServerParams &params, const QString &database)
{
    if (!dialect::isPlainIdentifier(params.databasePrefix + database))
        return Result<bool>::failure(invalidName(database));
    if (params.engine == Engine::Sqlite)
        return QFileInfo::exists(sqliteFile(params, database));
    return withMaintenance(params, [&](const QSqlDatabase &db) -> Result<bool> {
        auto v =
            sql::scalar(db, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"),
                        {serverDatabaseName(params, database)});
        if (!v)
            return Result<bool>::failure(v.error());
        return v->toInt() > 0;
    });
}

Status create(const ServerParams &params, const QString &database)
{
    if (!dialect::isPlainIdentifier(params.databasePrefix + database))
        return Status::failure(invalidName(database));
    if (params.engine == Engine::Sqlite) {
        if (!QDir().mkpath(params.dataFolder))
            return Status::failure(QStringLiteral("无法创建数据文件夹：%1").arg(params.dataFolder));
        const QString file = sqliteFile(params, database);
        if (QFileInfo::exists(file))
            return Status::failure(QStringLiteral("数据库文件已存在：%1").arg(file));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return Status::failure(
                QStringLiteral("无法创建数据库文件 %1：%2").arg(file, f.errorString()));
        f.close();
        return {};
    }
    return withMaintenance(params, [&](const QSqlDatabase &db) -> Status {
        const QString name =
            dialect::quoteIdentifier(Engine::Postgres, serverDatabaseName(params, database));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + name +
                    QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0")))
            return Status::failure(sql::errorText(q));
        return {};
    });
}

Status drop(const ServerParams &params, const QString &database)
{
    if (!dialect::isPlainIdentifier(params.databasePrefix + database))
        return Status::failure(invalidName(database));
    if (params.engine == Engine::Sqlite) {
        const QString file = sqliteFile(params, database);
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            return Status::failure(QStringLiteral("无法删除数据库文件：%1").arg(file));
        return {};
    }
    return withMaintenance(params, [&](const QSqlDatabase &db) -> Status {
        const QString name =
            dialect::quoteIdentifier(Engine::Postgres, serverDatabaseName(params, database));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name))
            return Status::failure(sql::errorText(q));
        return {};
    });
}

void close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace connection
