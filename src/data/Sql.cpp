#include "Sql.h"

#include "Connection.h"
#include "SqlError.h"

#include <QSqlError>

namespace sql {

QString errorText(const QSqlQuery &query)
{
    return sqlerror::describe(query);
}

Status ready(const QSqlDatabase &db)
{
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
    return e.databaseText().contains(QStringLiteral("UNIQUE constraint failed")) ||
           e.databaseText().contains(QStringLiteral("duplicate key"));
}

Result<QSqlQuery> exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    if (Status s = ready(db); !s)
        return Result<QSqlQuery>::failure(s.error());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Statements without values run directly: PostgreSQL cannot prepare DDL.
        if (!q.exec(statement))
            return Result<QSqlQuery>::failure(errorText(q));
        return q;
    }
    if (!q.prepare(statement))
        return Result<QSqlQuery>::failure(errorText(q));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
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
    return QVariant();
}

Result<int> affected(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    auto q = exec(db, statement, values);
    if (!q)
        return Result<int>::failure(q.error());
    return q->numRowsAffected();
}

Status execAll(const QSqlDatabase &db, const QStringList &statements)
{
    if (Status s = ready(db); !s)
        return s;
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s))
            return Status::failure(errorText(q));
    }
    return {};
}

} // namespace sql
