#include "Schema.h"
#include "SchemaSeed.h"
#include "SchemaStockLog.h"

#include "Sql.h"
#include "Transaction.h"

#include <functional>

namespace schema {
namespace {

// Upgrade steps from one version to the next. A step receives a database at version `to - 1`
// and must leave it at version `to`; ensureCurrent() records the version after the step.
struct UpgradeStep
{
    int to;
    std::function<Status(const QSqlDatabase &)> run;
};

// Creates the tables named, as the current description has them, with their indexes.
Status createTables(const QSqlDatabase &db, const QStringList &names)
{
    QStringList statements;
    for (const QString &name : names) {
        for (const Table &t : current().tables) {
            if (t.name() == name) {
                statements << createTableStatement(t, engineOf(db));
                statements += createIndexStatements(t);
            }
        }
    }
    return sql::execAll(db, statements);
}

const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps = {
        // 2: the change log of the stock's searchable texts.
        {2,
         [](const QSqlDatabase &db) -> Status {
             if (Status s = createTables(
                     db, {QStringLiteral("StockSearchSeq"), QStringLiteral("StockSearchLog")});
                 !s)
                 return s;
             return installStockSearchLog(db);
         }},
    };
    return steps;
}

Result<bool> tableExists(const QSqlDatabase &db, const QString &name)
{
    const QString statement =
        engineOf(db) == Engine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "lower(name) = lower(?)")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables "
                             "WHERE table_schema = current_schema() AND table_name = lower(?)");
    auto v = sql::scalar(db, statement, {name});
    if (!v)
        return Result<bool>::failure(v.error());
    return v->toInt() > 0;
}

Result<int> tableCount(const QSqlDatabase &db)
{
    const QString statement = engineOf(db) == Engine::Sqlite
                                  ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type "
                                                   "= 'table' AND name NOT LIKE 'sqlite_%'")
                                  : QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                   "WHERE table_schema = current_schema()");
    auto v = sql::scalar(db, statement);
    if (!v)
        return Result<int>::failure(v.error());
    return v->toInt();
}

Status writeVersion(const QSqlDatabase &db, int version)
{
    auto del = sql::exec(db, QStringLiteral("DELETE FROM SchemaVersion"));
    if (!del)
        return Status::failure(del.error());
    auto ins =
        sql::exec(db, QStringLiteral("INSERT INTO SchemaVersion (version) VALUES (?)"), {version});
    return Status::from(ins);
}

Status install(const QSqlDatabase &db)
{
    return inTransaction(db, [&]() -> Status {
        const Database &d = current();
        if (Status s = sql::execAll(db, createStatements(d, engineOf(db))); !s)
            return s;
        if (Status s = installStockSearchLog(db); !s)
            return s;
        if (Status s = sql::execAll(
                db, {QStringLiteral("CREATE TABLE SchemaVersion (version integer NOT NULL)")});
            !s)
            return s;
        if (Status s = seedNewDatabase(db); !s)
            return s;
        return writeVersion(db, d.version);
    });
}

} // namespace

Result<int> installedVersion(const QSqlDatabase &db)
{
    auto has = tableExists(db, QStringLiteral("SchemaVersion"));
    if (!has)
        return Result<int>::failure(has.error());
    if (!*has)
        return 0;
    auto v = sql::scalar(db, QStringLiteral("SELECT max(version) FROM SchemaVersion"));
    if (!v)
        return Result<int>::failure(v.error());
    return v->toInt();
}

Result<int> inspect(const QSqlDatabase &db)
{
    auto version = installedVersion(db);
    if (!version)
        return version;
    if (*version == 0) {
        auto count = tableCount(db);
        if (!count)
            return Result<int>::failure(count.error());
        if (*count > 0)
            return Result<int>::failure(
                QStringLiteral("数据库中已有其它数据表,不是本系统的数据库,不能在其中建立帐套"));
        return 0;
    }
    const int target = current().version;
    if (*version > target)
        return Result<int>::failure(
            QStringLiteral("数据库版本(%1)比本程序(%2)新,请升级程序").arg(*version).arg(target));
    return version;
}

Status checkWritable(const QSqlDatabase &db)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto probe = sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET version = version"));
    tx.rollback();
    return Status::from(probe);
}

Status ensureCurrent(const QSqlDatabase &db)
{
    auto version = inspect(db);
    if (!version)
        return Status::failure(version.error());
    if (*version == 0)
        return install(db);
    for (const UpgradeStep &step : upgradeSteps()) {
        if (step.to <= *version)
            continue;
        Status s = inTransaction(db, [&]() -> Status {
            if (Status r = step.run(db); !r)
                return r;
            return writeVersion(db, step.to);
        });
        if (!s)
            return Status::failure(
                QStringLiteral("数据库升级到版本 %1 失败：%2").arg(step.to).arg(s.error()));
    }
    return {};
}

} // namespace schema
