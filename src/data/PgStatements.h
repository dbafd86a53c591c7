#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The statements of one PostgreSQL connection, sent by the data layer with libpq on the
// connection Qt's driver opened: one round trip per statement. Qt's driver would prepare, run
// and release every statement that has values (three round trips). A statement with values is
// sent with its values apart from its text (never pasted into it) the first time it is seen;
// from the second time on it is kept prepared on the server under a name of its own and only
// its values are sent. Kept statements are forgotten when the connection changes (reopened,
// or a new server session), when it breaks, and when the schema changes through this
// connection; one that the server no longer accepts (gone, or its result columns changed by
// another client's schema change) is dropped and, outside a transaction, sent again at once.
// Kept statements are planned anew for the values of every run, as statements sent once are.
// Owned by the connection's driver, so it ends with the connection.
class PgStatements final : public QObject
{
    Q_OBJECT

public:
    // What a connection has sent through the data layer.
    struct Counts
    {
        qint64 statements = 0; // statements run
        qint64 roundTrips = 0; // requests sent to the server and answered
        qint64 prepared = 0;   // statements kept prepared on the server
    };

    // A statement's outcome: the result (owned by the caller), or the failure.
    struct Outcome
    {
        PGresult *result = nullptr;
        QString error;
        QString sqlState;
    };

    // The statements of `db` when it is an open PostgreSQL connection that the data layer can
    // use directly (made on first use); nullptr otherwise: not PostgreSQL, closed or broken, or
    // Qt's driver still reading a result of its own on it.
    static PgStatements *of(const QSqlDatabase &db);
    // Forgets the statements kept for `db` (nothing is sent). For a connection that was reopened
    // or broke; harmless at any time.
    static void forget(const QSqlDatabase &db);

    // Runs `statement` with its positional (?) values.
    Outcome execute(const QString &statement, const QVariantList &values);

    const Counts &counts() const { return m_counts; }
    // How many statements are kept prepared on the server now.
    int keptCount() const;

private:
    struct Entry
    {
        QByteArray text;   // with $1, $2, ... for the placeholders
        QByteArray name;   // empty until kept prepared
        QList<uint> types; // parameter types given to the server (0: the server infers)
        int parameters = 0;
        int uses = 0;
        quint64 lastUse = 0;
    };

    explicit PgStatements(QObject *driver);
    void attach(PGconn *conn);
    void forgetAll();
    void deallocateAll();
    void evictOldest();
    void planForEachRun();
    PGresult *send(const Entry &entry, bool prepared, const QList<QByteArray> &values,
                   const QList<bool> &nulls, const QList<int> &formats);
    Outcome runPlain(const QString &statement);
    // The outcome of a failed `result` (cleared here); a connection that broke under it is
    // forgotten and said as lost.
    Outcome failure(PGresult *result);

    PGconn *m_conn = nullptr;
    int m_backendPid = 0;
    bool m_customPlans = false;
    QHash<QString, Entry> m_entries;
    quint64 m_tick = 0;
    quint64 m_nextName = 0;
    Counts m_counts;
};
