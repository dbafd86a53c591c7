#include "Schema.h"
#include "SchemaSeed.h"
#include "SchemaStockLog.h"
#include "SchemaTables.h"

#include "Sql.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <functional>
#include <optional>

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

// The column names a table has in the database (lower case).
Result<QStringList> existingColumns(const QSqlDatabase &db, const QString &table)
{
    auto q = sql::exec(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList names;
    const QSqlRecord r = q->record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toLower();
    return names;
}

// Adds a column of the current description to a table that lacks it. A column that is already
// there is left as it is, so that a step stays right when a later description has the column.
Status addColumn(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const Table *t = current().table(table);
    const Column *c = t ? t->column(column) : nullptr;
    if (!c)
        return Status::failure(QStringLiteral("%1.%2 is not described").arg(table, column));
    auto existing = existingColumns(db, table);
    if (!existing)
        return Status::failure(existing.error());
    if (existing->contains(column.toLower()))
        return {};
    return Status::from(sql::exec(db, QStringLiteral("ALTER TABLE ") + t->name() +
                                          QStringLiteral(" ADD COLUMN ") +
                                          columnDefinition(*c, engineOf(db))));
}

// Makes an index of the current description that an older database lacks.
Status createIndex(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    const Table *t = current().table(table);
    if (t) {
        for (const Index &i : t->indexes()) {
            if (i.columns != columns)
                continue;
            return Status::from(sql::exec(
                db, (i.unique ? QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ")
                              : QStringLiteral("CREATE INDEX IF NOT EXISTS ")) +
                        i.name + QStringLiteral(" ON ") + t->name() + QStringLiteral(" (") +
                        i.columns.join(QStringLiteral(", ")) + u')'));
        }
    }
    return Status::failure(QStringLiteral("%1 (%2): no such index is described")
                               .arg(table, columns.join(QStringLiteral(", "))));
}

// The next value the identity of a table would take from its sequence, less one; nothing when
// the table never took one.
Result<std::optional<qint64>> identityValue(const QSqlDatabase &db, const Table &t,
                                            const QString &id)
{
    using R = Result<std::optional<qint64>>;
    const bool pg = engineOf(db) == Engine::Postgres;
    auto v = pg ? sql::scalar(db,
                              QStringLiteral("SELECT pg_sequence_last_value(CAST("
                                             "pg_get_serial_sequence(?, ?) AS regclass))"),
                              {t.name(), id.toLower()})
                : sql::scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                              {t.name()});
    if (!v)
        return R::failure(v.error());
    if (!v->isValid() || v->isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(v->toLongLong());
}

Status setIdentityValue(const QSqlDatabase &db, const Table &t, const QString &id, qint64 value)
{
    if (engineOf(db) == Engine::Postgres)
        return Status::from(
            sql::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                      {t.name(), id.toLower(), value}));
    if (Status s = Status::from(sql::exec(
            db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t.name()}));
        !s)
        return s;
    return Status::from(
        sql::exec(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                  {t.name(), value}));
}

// Builds a table anew as the current description has it and copies every row across, with its
// identity and the stored values of every column both have (computed columns are computed
// again). The column order stays that of the description, which the archive copies rely on;
// the identity goes on where it was, indexes are made again. The caller drops the views and
// triggers that name the table first and makes them again afterwards.
Status rebuildTable(const QSqlDatabase &db, const Table &t)
{
    const Engine engine = engineOf(db);
    const QString building = t.name() + QStringLiteral("_rebuilt");
    auto existing = existingColumns(db, t.name());
    if (!existing)
        return Status::failure(existing.error());
    QString id;
    QStringList copied;
    for (const Column &c : t.columns()) {
        if (c.type == Type::Id)
            id = c.name;
        if (!c.isGenerated() && existing->contains(c.name.toLower()))
            copied << c.name;
    }
    std::optional<qint64> sequence;
    if (!id.isEmpty()) {
        auto v = identityValue(db, t, id);
        if (!v)
            return Status::failure(v.error());
        sequence = *v;
    }
    const QString columns = copied.join(QStringLiteral(", "));
    QStringList statements = {
        createTableStatement(t, engine, building),
        QStringLiteral("INSERT INTO ") + building + QStringLiteral(" (") + columns +
            QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + t.name(),
        QStringLiteral("DROP TABLE ") + t.name(),
        QStringLiteral("ALTER TABLE ") + building + QStringLiteral(" RENAME TO ") + t.name(),
    };
    statements += createIndexStatements(t);
    if (Status s = sql::execAll(db, statements); !s)
        return s;
    if (!sequence)
        return {};
    return setIdentityValue(db, t, id, *sequence);
}

// Every table with a computed amount of money, built again so that the database rounds those
// amounts to cents; every row is kept.
Status roundComputedMoney(const QSqlDatabase &db)
{
    QStringList drops;
    for (const View &v : current().views)
        drops << QStringLiteral("DROP VIEW IF EXISTS ") + v.name;
    if (Status s = sql::execAll(db, drops); !s)
        return s;
    bool stock = false;
    for (const Table &t : current().tables) {
        bool money = false;
        for (const Column &c : t.columns())
            money = money || c.cents;
        if (!money)
            continue;
        if (Status s = rebuildTable(db, t); !s)
            return s;
        stock = stock || t.name() == u"Stock";
    }
    // The stock search log's triggers went with the old stock table.
    if (stock) {
        if (Status s = installStockSearchTriggers(db); !s)
            return s;
    }
    QStringList views;
    for (const View &v : current().views)
        views << QStringLiteral("CREATE VIEW ") + v.name + QStringLiteral(" AS\n") + v.select;
    return sql::execAll(db, views);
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
        // 3: one document-lock expiry for every computer of the installation.
        {3,
         [](const QSqlDatabase &db) -> Status {
             return addColumn(db, QStringLiteral("ParameterPrice"),
                              QStringLiteral("lock_expiry_minutes"));
         }},
        // 4: computed amounts of money rounded to cents.
        {4, roundComputedMoney},
        // 5: the index the stock lists' counts and footer sums are read from.
        {5,
         [](const QSqlDatabase &db) -> Status {
             return createIndex(db, QStringLiteral("Stock"), tables::stockTotalsIndex());
         }},
        // 6: collection and payment history rows remember what they did.
        {6,
         [](const QSqlDatabase &db) -> Status {
             for (const char *table : {"Sale_M_History", "Storage_M_History"})
                 for (const char *column : {"credits", "yck_change", "discount_id"})
                     if (Status s =
                             addColumn(db, QString::fromLatin1(table), QString::fromLatin1(column));
                         !s)
                         return s;
             return {};
         }},
        // 7: a transfer record remembers the stock row that took its quantity in.
        {7,
         [](const QSqlDatabase &db) -> Status {
             return addColumn(db, QStringLiteral("Stock_pjtc"), QStringLiteral("glid_kc_tr"));
         }},
        // 8: the document headers by shop and party name with its initials, in place of the
        // sales index by shop and name alone.
        {8,
         [](const QSqlDatabase &db) -> Status {
             if (Status s = createIndex(db, QStringLiteral("Sales"),
                                        tables::partyNamesIndex(QStringLiteral("khmc")));
                 !s)
                 return s;
             if (Status s = sql::execAll(
                     db, {QStringLiteral("DROP INDEX IF EXISTS ix_sales_oper_zv_khmc")});
                 !s)
                 return s;
             return createIndex(db, QStringLiteral("Storage"),
                                tables::partyNamesIndex(QStringLiteral("gysmc")));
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
