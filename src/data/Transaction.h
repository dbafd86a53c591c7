#pragma once

#include "Result.h"

#include <QSqlDatabase>

#include <functional>

// A scoped database transaction: rolls back unless committed. Transactions nest: an inner
// Transaction on the same connection joins the outer one, and a failure anywhere inside rolls
// the whole outer transaction back. On SQLite the write lock is taken at the start
// (BEGIN IMMEDIATE), so two writers queue on the busy timeout instead of failing half-way.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether the transaction could be started.
    const Status &started() const { return m_started; }
    // Commits (the outermost one) and reports failure. An inner commit only marks success.
    Status commit();
    // Ends the transaction now, undoing everything.
    void rollback();

    // Whether a transaction is open on this connection.
    static bool active(const QSqlDatabase &db);

private:
    QSqlDatabase m_db;
    Status m_started;
    bool m_outer = false;
    bool m_done = false;
};

// Runs `body` inside one transaction; commits when it succeeds, rolls everything back when it
// fails, and returns its status (or the commit failure).
Status inTransaction(const QSqlDatabase &db, const std::function<Status()> &body);

// Like inTransaction, but when the engine gave the transaction up as a deadlock or a
// serialization failure, everything is rolled back and `body` runs once more; a second such
// failure is reported. `body` must start from nothing each time (reset what it fills in). Inside
// an open transaction it runs once, as inTransaction: only the outermost transaction can be
// run again.
Status inTransactionRetried(const QSqlDatabase &db, const std::function<Status()> &body);
