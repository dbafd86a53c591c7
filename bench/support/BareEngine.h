#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

typedef struct pg_conn PGconn;
typedef struct sqlite3 sqlite3;

// The baseline of the benchmarks: plain SQL statements sent straight to the engine on the
// benchmark's own connection, without any of the program's layers: libpq (PQexecParams: one
// round trip per statement, values apart from the text) on PostgreSQL, the sqlite3 C API
// (prepare, bind, step, finalize) on SQLite. Statements number their values $1, $2, ...
class BareEngine
{
public:
    struct Value
    {
        enum Kind
        {
            Null,
            Text,
            Real,
            Integer
        };
        Value() = default;
        Value(const QString &s) : kind(Text), text(s.toUtf8()) {}
        Value(const char *s) : kind(Text), text(s) {}
        Value(double d) : kind(Real), real(d) {}
        Value(int i) : kind(Integer), integer(i) {}
        Value(qint64 i) : kind(Integer), integer(i) {}

        Kind kind = Null;
        QByteArray text;
        double real = 0.0;
        qint64 integer = 0;
    };
    // Rows as text, every column of every row.
    using Rows = QList<QList<QByteArray>>;

    explicit BareEngine(const QSqlDatabase &db);

    bool postgres() const { return m_pg != nullptr; }
    bool valid() const { return m_pg || m_lite; }
    // Runs one statement; its rows go to `rows` when given. False with error() on failure.
    bool exec(const char *statement, const QList<Value> &values = {}, Rows *rows = nullptr);
    // BEGIN (BEGIN IMMEDIATE on SQLite, as the program takes the write lock at once), COMMIT.
    bool begin();
    bool commit();
    void rollback();
    const QString &error() const { return m_error; }

private:
    PGconn *m_pg = nullptr;
    sqlite3 *m_lite = nullptr;
    QString m_error;
};
