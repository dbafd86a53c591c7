/*
 * Sends SQL statements to SQLite or PostgreSQL and turns failures into messages. scalar(),
 * affected() and execAll() build on exec(), which calls run() and converts a failed query into a
 * failed Result. run() checks the connection and the values, then uses the kept PostgreSQL
 * statements where they are available and Qt's own query otherwise.
 */
#include "Sql.h"

#include "Connection.h"
#include "Dialect.h"
#include "PgResult.h"
#include "PgStatements.h"
#include "SqlError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

namespace sql {

QString errorText(const QSqlQuery &query)
{
    return sqlerror::describe(query);
}

Status ready(const QSqlDatabase &db)
{
    // A successful revive passes straight through; a failed one is logged and reworded by
    // reconnectFailed().
    Status revived = connection::revive(db);
    return revived ? revived : Status::failure(sqlerror::reconnectFailed(revived.error()));
}

bool isUniqueViolation(const QSqlQuery &query)
{
    const QSqlError e = query.lastError();
    const QString code = e.nativeErrorCode();
    // PostgreSQL: SQLSTATE 23505. SQLite: extended code 2067 (or 1555 for a primary key),
    // or the plain constraint code 19 with the message naming the unique constraint.
    if (code == u"23505" || code == u"2067" || code == u"1555")
        return true;
    // Code 19 alone cannot decide, because SQLite also uses it for NOT NULL and CHECK failures.
    return e.databaseText().contains(QStringLiteral("UNIQUE constraint failed")) ||
           e.databaseText().contains(QStringLiteral("duplicate key"));
}

namespace {

// A statement refused before it reached the database: the query only carries the message.
class RefusedResult final : public QSqlResult
{
public:
    // The message goes in as the database text, the part sqlerror reads first. The result is never
    // set active, so exec() sees it as failed on both of its checks.
    RefusedResult(const QSqlDriver *driver, const QString &statement, const QString &message)
        : QSqlResult(driver)
    {
        setQuery(statement);
        setLastError(QSqlError(QString(), message, QSqlError::StatementError));
    }

protected:
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString &) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
};

// Text the databases cannot hold as given: PostgreSQL's text has no character 0, and SQLite
// would keep it where every other engine and tool cuts the text short.
bool hasNul(const QVariantList &values)
{
    // Only strings are examined; byte arrays may hold zero bytes and pass.
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            return true;
    return false;
}

} // namespace

QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    if (Status s = ready(db); !s)
        return QSqlQuery(new RefusedResult(db.driver(), statement, s.error()));
    if (hasNul(values))
        return QSqlQuery(new RefusedResult(
            db.driver(), statement, QStringLiteral("文字中含有无效的字符(编码0),无法写入数据库")));
    if (engineOf(db) == Engine::Postgres) {
        // Without a statement store for the connection, control falls through to Qt's driver
        // below.
        if (PgStatements *statements = PgStatements::of(db)) {
            auto *result = new PgResult(db.driver(), statements);
            result->run(statement, values);
            // The query takes ownership of the result and deletes it; a failure inside it shows
            // through lastError().
            return QSqlQuery(result);
        }
    }
    QSqlQuery q(db);
    // Must be set before execution. Callers can then only step forward through the rows.
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Statements without values run directly: PostgreSQL cannot prepare DDL.
        q.exec(statement);
        return q;
    }
    if (!q.prepare(statement))
        return q;
    // Values are bound by position, so their order has to match the question marks.
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.exec();
    return q;
}

Result<QSqlQuery> exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    // Checked here although run() checks too: a failed reconnect has already been logged and
    // worded, and passing it through errorText() would do both again.
    if (Status s = ready(db); !s)
        return Result<QSqlQuery>::failure(s.error());
    QSqlQuery q = run(db, statement, values);
    // A statement on a closed connection can fail without any error text, so an inactive query
    // counts as failed too.
    if (q.lastError().isValid() || !q.isActive())
        return Result<QSqlQuery>::failure(errorText(q));
    return q;
}

Result<QVariant> scalar(const QSqlDatabase &db, const QString &statement,
                        const QVariantList &values)
{
    auto q = exec(db, statement, values);
    if (!q)
        return Result<QVariant>::failure(q.error());
    if (q->next())
        return q->value(0);
    // No row is a success, not a failure; callers tell it by the invalid QVariant.
    return QVariant();
}

Result<int> affected(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    auto q = exec(db, statement, values);
    if (!q)
        return Result<int>::failure(q.error());
    // Qt reports -1 when the number cannot be determined, so -1 does not mean that nothing
    // matched; 0 does.
    return q->numRowsAffected();
}

Status execAll(const QSqlDatabase &db, const QStringList &statements)
{
    // Makes a lost connection show up even when the list is empty.
    if (Status s = ready(db); !s)
        return s;
    for (const QString &s : statements) {
        if (auto q = exec(db, s); !q)
            return Status::failure(q.error());
    }
    return {};
}

void forgetStatements(const QSqlDatabase &db)
{
    PgStatements::forget(db);
}

Traffic traffic(const QSqlDatabase &db)
{
    Traffic t;
    if (engineOf(db) != Engine::Postgres)
        return t;
    if (PgStatements *statements = PgStatements::of(db)) {
        t.statements = statements->counts().statements;
        t.roundTrips = statements->counts().roundTrips;
        t.prepared = statements->counts().prepared;
        t.kept = statements->keptCount();
    }
    return t;
}

} // namespace sql
