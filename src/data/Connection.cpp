/*
 * Manages named database connections for two engines, and creates, finds or drops the databases
 * behind them. open() registers a Qt connection, sets up its session and only then records its
 * parameters in a table kept per thread. isLost(), reopen() and close() work from that record, so
 * they belong on the thread that opened the connection. Connections from openMaintenance() and
 * SQLite inspections are not recorded, so they cannot be reopened. Both close() and reopen() run
 * the reset hooks while the connection is closed, so that state cached under its name is gone
 * before a new session starts.
 */
#include "Connection.h"

#include "Sql.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>

namespace connection {
namespace {

// What a connection was opened with, by connection name (a connection belongs to the thread
// that opened it).
struct Opened
{
    ServerParams params;
    QString database;
    // Compared by address in nameOfDriver(). reopen() opens the same driver object again, so the
    // pointer stays right.
    const QSqlDriver *driver = nullptr;
    // Set by markLost() when the server ended the session, even if the driver still calls itself
    // open; reopen() clears it.
    bool lost = false;
};

// Each thread has its own table: a name opened on another thread is not found here.
QHash<QString, Opened> &opened()
{
    thread_local QHash<QString, Opened> s;
    return s;
}

// One list serves all threads and has no lock of its own, so add hooks before other threads open
// or close connections.
QList<ResetHook> &resetHooks()
{
    static QList<ResetHook> hooks;
    return hooks;
}

void runResetHooks(const QString &connectionName)
{
    for (const ResetHook &hook : std::as_const(resetHooks()))
        hook(connectionName);
}

QString invalidName(const QString &database)
{
    return QStringLiteral("数据库名称【%1】无效").arg(database);
}

// The driver's text is filled in last, so a percent sign and digit inside it are not taken for a
// place marker.
QString unreachable(const ServerParams &params, const QString &detail)
{
    return QStringLiteral(
               "无法连接数据库服务器 %1:%2，请检查服务器是否已启动、连接设置是否正确。\n%3")
        .arg(params.host)
        .arg(params.port)
        .arg(detail.trimmed());
}

// foreign_keys holds for one connection and must be set at each open. The WAL mode is stored in
// the file itself, which is why openForInspection() does not come through here.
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
        // SET takes no bound parameters, so the zone goes through set_config(); the false makes it
        // last for the session, not just the transaction.
        auto r = sql::exec(db, QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                           {QString::fromUtf8(zone)});
        if (!r) {
            // An unknown zone name is not fatal: fall back to the server's own zone.
        }
    }
    return sql::execAll(db, {QStringLiteral("SET client_min_messages = warning")});
}

Status setUp(const ServerParams &params, const QSqlDatabase &db)
{
    return params.engine == Engine::Sqlite ? setUpSqlite(db) : setUpPostgres(db);
}

// Registers the connection without opening it. The caller opens it and, if that fails, has to
// remove the name again.
QSqlDatabase addPostgres(const ServerParams &params, const QString &physicalName,
                         const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(physicalName);
    // Gives up on a silent server after five seconds instead of waiting for the system's own
    // network timeout.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db;
}

// Opens the file of an embedded database (nothing set on it yet); read-only changes nothing in it.
Result<QSqlDatabase> openSqlite(const ServerParams &params, const QString &database,
                                const QString &connectionName, bool readOnly)
{
    const QString file = sqliteFile(params, database);
    // SQLite would create a missing file when opening it for writing, and a mistyped name would
    // then look like an empty database.
    if (!QFileInfo::exists(file))
        return Result<QSqlDatabase>::failure(
            QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(file)));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // The timeout is in milliseconds: a statement waits up to 15 seconds for another connection's
    // lock before it fails as busy.
    db.setConnectOptions(readOnly
                             ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db.open()) {
        const QString err = db.lastError().text();
        // The handle is let go first, because removeDatabase() expects that no copy of the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return Result<QSqlDatabase>::failure(
            QStringLiteral("无法打开数据库文件 %1：%2").arg(file, err));
    }
    return db;
}

// Runs one statement on the server's maintenance database.
template <typename Fn>
auto withMaintenance(const ServerParams &params, Fn fn) -> decltype(fn(QSqlDatabase()))
{
    using R = decltype(fn(QSqlDatabase()));
    // A fresh name for each call keeps calls on different threads, or one inside another, from
    // replacing each other's connection.
    const QString name = QStringLiteral("maintenance-") + QUuid::createUuid().toString();
    // The inner function ends the life of db before removeDatabase() runs. Whatever fn returns
    // must therefore not hold a query or a handle on this connection.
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

// The prefix plays no part here: database "main" is main.db in the data folder, whatever
// databasePrefix says.
QString sqliteFile(const ServerParams &params, const QString &database)
{
    return QDir(params.dataFolder).filePath(database + QStringLiteral(".db"));
}

// Prefix "Shop_" and database "Main" give "shop_main". create() and drop() quote the name, which
// keeps its case, and exists() compares it exactly, so they all have to take it from here.
QString serverDatabaseName(const ServerParams &params, const QString &database)
{
    return (params.databasePrefix + database).toLower();
}

Result<QSqlDatabase> open(const ServerParams &params, const QString &database,
                          const QString &connectionName)
{
    // The name must be plain by itself and with the prefix: "2024" is refused even where
    // "shop_2024" would pass. The check comes before close(), so a bad name leaves an earlier
    // connection untouched.
    if (!dialect::isPlainIdentifier(database) ||
        !dialect::isPlainIdentifier(params.databasePrefix + database))
        return Result<QSqlDatabase>::failure(invalidName(database));
    close(connectionName);

    if (params.engine == Engine::Sqlite) {
        auto sqlite = openSqlite(params, database, connectionName, false);
        if (!sqlite)
            return sqlite;
        QSqlDatabase db = *sqlite;
        if (Status s = setUpSqlite(db); !s) {
            close(connectionName);
            return Result<QSqlDatabase>::failure(s.error());
        }
        // Recorded only once the session is set up; from here on isLost() and reopen() know the
        // connection.
        opened().insert(connectionName, {params, database, db.driver()});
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
    opened().insert(connectionName, {params, database, db.driver()});
    return db;
}

Result<QSqlDatabase> openForInspection(const ServerParams &params, const QString &database,
                                       const QString &connectionName)
{
    if (!dialect::isPlainIdentifier(params.databasePrefix + database))
        return Result<QSqlDatabase>::failure(invalidName(database));
    close(connectionName);
    // The server case goes through open() and then makes the session read-only. The SQLite case
    // skips open(), so nothing is set on the file, and close() finds no record and writes no
    // statistics.
    if (params.engine == Engine::Postgres) {
        auto db = open(params, database, connectionName);
        if (!db)
            return db;
        if (Status s = sql::execAll(
                *db, {QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")});
            !s) {
            close(connectionName);
            return Result<QSqlDatabase>::failure(s.error());
        }
        return db;
    }
    return openSqlite(params, database, connectionName, true);
}

// Uses the PostgreSQL driver without looking at params.engine, so call it for the server engine
// only. The session gets no time zone or other settings.
Result<QSqlDatabase> openMaintenance(const ServerParams &params, const QString &connectionName)
{
    close(connectionName);
    QSqlDatabase db = addPostgres(params, QStringLiteral("postgres"), connectionName);
    if (!db.open()) {
        const QString err = db.lastError().text();
        close(connectionName);
        return Result<QSqlDatabase>::failure(unreachable(params, err));
    }
    return db;
}

Status createPrivateFolder(const QString &path)
{
    // Returning here keeps the permissions that someone chose for an existing folder.
    if (QFileInfo(path).isDir())
        return {};
    if (!QDir().mkpath(path))
        return Status::failure(
            QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(path)));
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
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
        // A failed query is passed on as an error, so an unreachable server is not mistaken for a
        // missing database.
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
        if (Status s = createPrivateFolder(params.dataFolder); !s)
            return s;
        const QString file = sqliteFile(params, database);
        if (QFileInfo::exists(file))
            return Status::failure(QStringLiteral("数据库文件已存在：%1").arg(file));
        // The file holds every customer and the users' password hashes: its owner's alone.
        // SQLite gives its journal files the same permissions.
        QFile f(file);
        // NewOnly makes this fail if the file appeared after the check above, and the permissions
        // apply from the moment it is created. SQLite accepts the empty file as an empty database.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Status::failure(
                QStringLiteral("无法创建数据库文件 %1：%2").arg(file, f.errorString()));
        f.close();
        return {};
    }
    return withMaintenance(params, [&](const QSqlDatabase &db) -> Status {
        const QString name =
            dialect::quoteIdentifier(Engine::Postgres, serverDatabaseName(params, database));
        QSqlQuery q(db);
        // A database name cannot be a bound parameter, so it is quoted into the text. template0
        // accepts any encoding, while another template may refuse UTF8 if its own differs. The
        // statement cannot run inside a transaction.
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + name +
                    QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0")))
            return Status::failure(sql::errorText(q));
        return {};
    });
}

// Dropping a database that does not exist succeeds on both engines. Connections to it should be
// closed first.
Status drop(const ServerParams &params, const QString &database)
{
    if (!dialect::isPlainIdentifier(params.databasePrefix + database))
        return Status::failure(invalidName(database));
    if (params.engine == Engine::Sqlite) {
        const QString file = sqliteFile(params, database);
        // The side files go too, so that a later database of the same name does not meet an old
        // journal.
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
    // Only open() adds records, so a removed record means the connection was opened for writing by
    // it. The record goes even when Qt no longer knows the name.
    const bool writable = opened().remove(connectionName) > 0;
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The false keeps Qt from opening a closed connection just to hand it out. The block ends
        // this handle's life before removeDatabase() below.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen() && writable && engineOf(db) == Engine::Sqlite) {
            // SQLite plans from the statistics ANALYZE leaves; without them it takes the shop
            // column of an index for selective and walks every row of the shop where a list of
            // ids would look a few rows up. The engine keeps them current for the tables this
            // connection used, reading them whole: statistics from a sample of the rows told
            // the planner that one shop's 110,000 documents were 1,000. A failure only leaves
            // the statistics as they were.
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA optimize"));
        }
        if (db.isOpen())
            db.close();
    }
    // Hooks run before the removal, so that statements they hold are released while the driver
    // still exists.
    runResetHooks(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

QString nameOfDriver(const QSqlDriver *driver)
{
    if (!driver)
        return {};
    for (auto it = opened().cbegin(); it != opened().cend(); ++it)
        if (it->driver == driver)
            return it.key();
    return {};
}

// Either sign is enough: the mark set by markLost(), or a driver that closed itself. A connection
// without a record is never reported as lost.
bool isLost(const QSqlDatabase &db)
{
    const auto it = opened().constFind(db.connectionName());
    return it != opened().constEnd() && (it->lost || !db.isOpen());
}

void markLost(const QString &connectionName)
{
    const auto it = opened().find(connectionName);
    if (it != opened().end())
        it->lost = true;
}

Status reopen(const QString &connectionName)
{
    const auto it = opened().find(connectionName);
    if (it == opened().end() || !QSqlDatabase::contains(connectionName))
        return Status::failure(QStringLiteral("数据库连接【%1】不存在").arg(connectionName));
    // Copies, so nothing below depends on the iterator once the hooks have run.
    const ServerParams params = it->params;
    const QString database = it->database;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // After markLost() the driver may still count as open, and it has to be closed before a new
    // session can start.
    if (db.isOpen())
        db.close();
    runResetHooks(connectionName);
    if (!db.open()) {
        const QString err = db.lastError().text();
        // The record stays and the connection is closed, so isLost() remains true and the next
        // revive() tries again.
        db.close();
        return Status::failure(
            params.engine == Engine::Sqlite
                ? QStringLiteral("无法打开数据库文件 %1：%2").arg(sqliteFile(params, database), err)
                : unreachable(params, err));
    }
    // Cleared before setUp() runs its statements: with the mark still set, a revive() made for one
    // of them would start another reopen. If setUp() fails, the closed connection counts as lost
    // anyway.
    opened()[connectionName].lost = false;
    if (Status s = setUp(params, db); !s) {
        db.close();
        return s;
    }
    return {};
}

// Success does not prove the connection works: when a transaction is open on a lost one, nothing
// is done and the caller's statement meets the dead session itself.
Status revive(const QSqlDatabase &db)
{
    if (!isLost(db) || Transaction::active(db))
        return {};
    return reopen(db.connectionName());
}

// Hooks run in the order they were added and cannot be taken out; one added twice runs twice.
void addResetHook(ResetHook hook)
{
    resetHooks().append(std::move(hook));
}

} // namespace connection
