#include "Installation.h"

#include "Printing.h"

#include "Dialect.h"
#include "Schema.h"
#include "SchemaDef.h"
#include "SchemaSeed.h"
#include "Sql.h"
#include "TData.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QThread>

#include <functional>
#include <memory>

namespace installation {
namespace {

const QString kConn = QStringLiteral("installation");

Status ensureBuiltInRow(const QSqlDatabase &db)
{
    return inTransaction(db, [&]() -> Status {
        auto n =
            sql::scalar(db, QStringLiteral("SELECT count(*) FROM SystemAccountSet WHERE sjkmc = ?"),
                        {QString::fromLatin1(TData::kRegistryDatabase)});
        if (!n)
            return Status::failure(n.error());
        if (n->toInt() > 0)
            return {};
        auto ins = sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO SystemAccountSet (ztmc, ztconn, cjsj, sjkmc, ztsm, ztbs, sjkbs, "
                "oper_zv, oper_no, oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(TData::kRegistryDatabase),
             QString(QStringLiteral("database=") + QString::fromLatin1(TData::kRegistryDatabase)),
             dialect::dateTimeText(QDateTime::currentDateTime()),
             QString::fromLatin1(TData::kRegistryDatabase), QStringLiteral("系统内置帐套"),
             QStringLiteral("显示"), QStringLiteral("ZVNE"), schema::shopCode(),
             QStringLiteral("0"), QStringLiteral("系统")});
        return Status::from(ins);
    });
}

Result<QStringList> registeredDatabases(const QSqlDatabase &db)
{
    auto q = sql::exec(db, QStringLiteral("SELECT sjkmc FROM SystemAccountSet ORDER BY id"));
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList out;
    while (q->next())
        out << q->value(0).toString();
    return out;
}

// Looks at a database before anything is changed in it: a file or database of something else
// (or of a newer program) is refused as it is.
Result<int> inspect(const ServerParams &params, const QString &database)
{
    const QString name = kConn + QStringLiteral("-inspect");
    Result<int> version = [&]() -> Result<int> {
        auto db = connection::openForInspection(params, database, name);
        if (!db)
            return Result<int>::failure(db.error());
        return schema::inspect(*db);
    }();
    connection::close(name);
    return version;
}

// Upgrades a database in place and makes sure it can be written: a database the program cannot
// write to must not be reported as ready.
// `more` runs on the upgraded database; it is told whether the database was empty (and so was
// set up just now).
Status bringToCurrent(const ServerParams &params, const QString &database,
                      const std::function<Status(const QSqlDatabase &, bool)> &more = {})
{
    const auto version = inspect(params, database);
    if (!version)
        return Status::failure(version.error());
    const QString name = kConn + QStringLiteral("-set");
    Status s = [&]() -> Status {
        auto db = connection::open(params, database, name);
        if (!db)
            return Status::failure(db.error());
        if (Status u = schema::ensureCurrent(*db); !u)
            return u;
        if (more)
            if (Status m = more(*db, *version == 0); !m)
                return m;
        return schema::checkWritable(*db);
    }();
    connection::close(name);
    return s;
}

constexpr int kSetupWaitMs = 60000;

QString setupBusy()
{
    return QStringLiteral("另一个程序正在建立或升级这套数据库,请稍候再试。");
}

// Keeps two first starts (or a start and shopadmin) from setting up one installation at the same
// time: the second waits for the first, and gives up with a message after a minute. On the
// embedded engine a lock file in the data folder; on the server an advisory lock held by a
// connection to its maintenance database (so that computers sharing the server wait too).
class SetupLock
{
public:
    static Result<std::unique_ptr<SetupLock>> acquire(const ServerParams &params)
    {
        using Out = Result<std::unique_ptr<SetupLock>>;
        std::unique_ptr<SetupLock> lock(new SetupLock);
        if (params.engine == Engine::Sqlite) {
            lock->m_file = std::make_unique<QLockFile>(
                QDir(params.dataFolder).filePath(QStringLiteral("setup.lock")));
            // Only a lock of a process that is gone is stale, however long the set-up takes.
            lock->m_file->setStaleLockTime(0);
            if (!lock->m_file->tryLock(kSetupWaitMs)) {
                if (lock->m_file->error() == QLockFile::LockFailedError)
                    return Out::failure(setupBusy());
                return Out::failure(QStringLiteral("无法在数据文件夹中建立锁文件：%1")
                                        .arg(QDir::toNativeSeparators(params.dataFolder)));
            }
            return lock;
        }
        lock->m_connection = kConn + QStringLiteral("-lock");
        auto db = connection::openMaintenance(params, lock->m_connection);
        if (!db)
            return Out::failure(db.error());
        const QString key = QStringLiteral("shopdesk-setup:") + params.databasePrefix;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            auto got =
                sql::scalar(*db, QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?))"), {key});
            if (!got)
                return Out::failure(got.error());
            if (got->toBool())
                return lock;
            if (waited.elapsed() > kSetupWaitMs)
                return Out::failure(setupBusy());
            QThread::msleep(200);
        }
    }
    ~SetupLock()
    {
        // Closing the connection lets the advisory lock go.
        if (!m_connection.isEmpty())
            connection::close(m_connection);
    }

private:
    SetupLock() = default;
    std::unique_ptr<QLockFile> m_file;
    QString m_connection;
};

} // namespace

Result<Report> initialise(const ConnectionSettings &settings)
{
    Report report;
    const ServerParams params = settings.serverParams();
    if (Status s = connection::createPrivateFolder(settings.workFolder); !s)
        return Result<Report>::failure(s.error());
    // Data and backups hold every customer and the users' password hashes: owner only.
    for (const char *sub : {"Data", "Backup", "TempIni", "Print"}) {
        const QString path = QDir(settings.workFolder).filePath(QString::fromLatin1(sub));
        if (Status s = connection::createPrivateFolder(path); !s)
            return Result<Report>::failure(s.error());
    }

    // From here on one start at a time: the second waits for the first.
    auto lock = SetupLock::acquire(params);
    if (!lock)
        return Result<Report>::failure(lock.error());
    if (auto copied = report::install_shipped_templates(
            QDir(settings.workFolder).filePath(QStringLiteral("Print")));
        !copied)
        return Result<Report>::failure(copied.error());

    const QString registry = QString::fromLatin1(TData::kRegistryDatabase);
    auto exists = connection::exists(params, registry);
    if (!exists)
        return Result<Report>::failure(exists.error());
    if (!*exists) {
        if (Status s = connection::create(params, registry); !s)
            return Result<Report>::failure(s.error());
        report.createdRegistry = true;
    }

    QStringList sets;
    Status registryReady =
        bringToCurrent(params, registry, [&](const QSqlDatabase &db, bool setUpNow) -> Status {
            if (setUpNow || report.createdRegistry) {
                // A new installation's built-in account set starts with a usable dictionary, and
                // takes its lock expiry from this computer's setting; from then on the database
                // holds the one value every computer uses.
                if (Status s = schema::seedStarterDictionary(db); !s)
                    return s;
                if (Status s = Status::from(sql::exec(
                        db, QStringLiteral("UPDATE ParameterPrice SET lock_expiry_minutes = ?"),
                        {qint64(settings.lockExpiryHours) * 60}));
                    !s)
                    return s;
            }
            if (Status s = ensureBuiltInRow(db); !s)
                return s;
            auto names = registeredDatabases(db);
            if (!names)
                return Status::failure(names.error());
            sets = *names;
            return {};
        });
    if (!registryReady)
        return Result<Report>::failure(registryReady.error());

    for (const QString &name : std::as_const(sets)) {
        if (name == registry)
            continue;
        if (!TData::isAccountSetDatabaseName(name))
            return Result<Report>::failure(
                QStringLiteral("帐套登记中的数据库名称【%1】无效").arg(name));
        auto ex = connection::exists(params, name);
        if (!ex)
            return Result<Report>::failure(ex.error());
        if (!*ex)
            continue; // a registered set whose database is gone is left for the administrator
        if (Status u = bringToCurrent(params, name); !u)
            return Result<Report>::failure(
                QStringLiteral("帐套数据库 %1：%2").arg(name, u.error()));
        ++report.upgradedDatabases;
    }
    return report;
}

} // namespace installation
