/*
 * Sends statements straight to the libpq or sqlite3 handle borrowed from a Qt connection and
 * collects the results as text. The constructor picks the handle by its type name, and exec
 * branches on the one it found, so begin, commit and rollback reach either engine by the same
 * path. Nothing here closes the handle, so the Qt connection must stay open while the object is
 * used.
 */
#include "BareEngine.h"

#include <QSqlDriver>
#include <QVarLengthArray>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

BareEngine::BareEngine(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return;
    // The variant stores the handle pointer itself, so constData points to a pointer and is
    // dereferenced once. With another driver both members stay null and exec reports it.
    if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)
        m_pg = *static_cast<PGconn *const *>(handle.constData());
    else if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_lite = *static_cast<sqlite3 *const *>(handle.constData());
}

bool BareEngine::exec(const char *statement, const QList<Value> &values, Rows *rows)
{
    m_error.clear();
    if (rows)
        rows->clear();
    if (m_pg) {
        QVarLengthArray<const char *, 32> texts;
        // texts holds only pointers, so the formatted numbers must live here until PQexecParams
        // has returned.
        QList<QByteArray> numbers;
        numbers.reserve(qsizetype(values.size()));
        for (const Value &v : values) {
            switch (v.kind) {
            case Value::Null:
                texts.append(nullptr);
                break;
            case Value::Text:
                texts.append(v.text.constData());
                break;
            case Value::Real:
                // Seventeen significant digits bring a finite double back unchanged.
                numbers.append(QByteArray::number(v.real, 'g', 17));
                texts.append(numbers.last().constData());
                break;
            case Value::Integer:
                numbers.append(QByteArray::number(v.integer));
                texts.append(numbers.last().constData());
                break;
            }
        }
        // No types are passed, so the server infers each one from the statement; the final 0 asks
        // for results as text.
        PGresult *r = PQexecParams(m_pg, statement, int(texts.size()), nullptr, texts.constData(),
                                   nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok)
            m_error = QString::fromUtf8(PQresultErrorMessage(r));
        else if (rows)
            for (int i = 0; i < PQntuples(r); ++i) {
                QList<QByteArray> row;
                for (int c = 0; c < PQnfields(r); ++c)
                    row.append(QByteArray(PQgetvalue(r, i, c)));
                rows->append(row);
            }
        PQclear(r);
        return ok;
    }
    if (!m_lite) {
        m_error = QStringLiteral("not a PostgreSQL or SQLite connection");
        return false;
    }
    // SQLite numbers its values ?1, ?2, ...
    QByteArray text(statement);
    // $12 becomes ?12: only the sign changes, so a number used twice still refers to one value.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9')
            text[i] = '?';
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_lite, text.constData(), int(text.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_lite));
        return false;
    }
    int index = 1;
    for (const Value &v : values) {
        switch (v.kind) {
        case Value::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case Value::Text:
            sqlite3_bind_text(stmt, index, v.text.constData(), int(v.text.size()),
                              SQLITE_TRANSIENT);
            break;
        case Value::Real:
            sqlite3_bind_double(stmt, index, v.real);
            break;
        case Value::Integer:
            sqlite3_bind_int64(stmt, index, v.integer);
            break;
        }
        ++index;
    }
    int rc;
    // Steps through the rows even when the caller wants none, since the statement has finished
    // only at SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows)
            continue;
        QList<QByteArray> row;
        // A NULL column gives a null pointer and so an empty QByteArray, as NULL does on the libpq
        // side.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
        rows->append(row);
    }
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_lite));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool BareEngine::begin()
{
    return exec(m_lite ? "BEGIN IMMEDIATE" : "BEGIN");
}

bool BareEngine::commit()
{
    return exec("COMMIT");
}

void BareEngine::rollback()
{
    // exec clears m_error, so the cause of the failure is set aside and put back after the
    // ROLLBACK.
    const QString error = m_error;
    exec("ROLLBACK");
    m_error = error;
}
