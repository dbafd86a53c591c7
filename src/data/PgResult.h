#pragma once

#include <QPointer>
#include <QSqlResult>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
class PgStatements;

// The rows (or the failure) of one statement run on PostgreSQL through the connection's
// PgStatements, read the way Qt's own driver reads them (the same value types), so that callers
// keep using QSqlQuery. The whole result is held: results can be read side by side, and other
// statements may run on the connection meanwhile.
class PgResult final : public QSqlResult
{
public:
    PgResult(const QSqlDriver *driver, PgStatements *statements);
    ~PgResult() override;

    // Runs `statement` with its positional (?) values; false when it failed (lastError() says
    // why, with the SQLSTATE as native error code).
    bool run(const QString &statement, const QVariantList &values);

    // The engine's message of a failed statement followed by its SQLSTATE in brackets, as Qt's
    // driver gives it.
    static QString messageOf(PGconn *conn, const PGresult *result);

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString &statement) override;
    bool savePrepare(const QString &statement) override;
    bool prepare(const QString &statement) override;
    bool exec() override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    QVariant handle() const override;

private:
    void clearResult();

    QPointer<PgStatements> m_statements;
    PGresult *m_result = nullptr;
    QString m_prepared;
};
