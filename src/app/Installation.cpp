#include "Installation.h"

#include "Printing.h"

#include "Dialect.h"
#include "Schema.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "TData.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDir>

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

Status bringToCurrent(const ServerParams &params, const QString &database)
{
    const QString name = kConn + QStringLiteral("-set");
    Status s = [&]() -> Status {
        auto db = connection::open(params, database, name);
        if (!db)
            return Status::failure(db.error());
        return schema::ensureCurrent(*db);
    }();
    connection::close(name);
    return s;
}

} // namespace

Result<Report> initialise(const ConnectionSettings &settings)
{
    Report report;
    for (const char *sub : {"Data", "Backup", "TempIni", "Print"}) {
        const QString path = QDir(settings.workFolder).filePath(QString::fromLatin1(sub));
        if (!QDir().mkpath(path))
            return Result<Report>::failure(QStringLiteral("无法创建文件夹：%1").arg(path));
    }
    if (auto copied = report::install_shipped_templates(
            QDir(settings.workFolder).filePath(QStringLiteral("Print")));
        !copied)
        return Result<Report>::failure(copied.error());
    const ServerParams params = settings.serverParams();
    const QString registry = QString::fromLatin1(TData::kRegistryDatabase);
    auto exists = connection::exists(params, registry);
    if (!exists)
        return Result<Report>::failure(exists.error());
    if (!*exists) {
        if (Status s = connection::create(params, registry); !s)
            return Result<Report>::failure(s.error());
        report.createdRegistry = true;
    }

    Result<QStringList> sets = [&]() -> Result<QStringList> {
        auto db = connection::open(params, registry, kConn);
        if (!db)
            return Result<QStringList>::failure(db.error());
        Status s = schema::ensureCurrent(*db);
        // A new installation takes its lock expiry from this computer's setting; from then on
        // the database holds the one value every computer uses.
        if (s && report.createdRegistry)
            s = Status::from(
                sql::exec(*db, QStringLiteral("UPDATE ParameterPrice SET lock_expiry_minutes = ?"),
                          {qint64(settings.lockExpiryHours) * 60}));
        if (s)
            s = ensureBuiltInRow(*db);
        return s ? registeredDatabases(*db) : Result<QStringList>::failure(s.error());
    }();
    connection::close(kConn);
    if (!sets)
        return Result<Report>::failure(sets.error());

    for (const QString &name : *sets) {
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
