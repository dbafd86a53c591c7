#include "Transaction.h"

#include "Connection.h"
#include "Dialect.h"
#include "Sql.h"
#include "SqlError.h"

#include <QHash>

namespace {

struct State
{
    int depth = 0;
    bool failed = false;
};

// Keyed by connection name; a connection belongs to the thread that opened it.
QHash<QString, State> &states()
{
    thread_local QHash<QString, State> s;
    return s;
}

// A connection closed or opened again has no transaction open.
[[maybe_unused]] const bool g_forgetsClosedConnections = [] {
    connection::addResetHook([](const QString &name) { states().remove(name); });
    return true;
}();

Status run(const QSqlDatabase &db, const QString &statement)
{
    return Status::from(sql::exec(db, statement));
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!active(m_db)) {
        // A connection that lost its server is opened again before anything starts on it.
        if (Status revived = sql::ready(m_db); !revived) {
            m_started = revived;
            m_done = true;
            return;
        }
    }
    State &st = states()[m_db.connectionName()];
    if (st.depth == 0) {
        const QString begin = engineOf(m_db) == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                               : QStringLiteral("BEGIN");
        m_started = run(m_db, begin);
        if (!m_started.ok()) {
            m_done = true;
            return;
        }
        m_outer = true;
        st.failed = false;
    }
    ++st.depth;
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

bool Transaction::active(const QSqlDatabase &db)
{
    return states().value(db.connectionName()).depth > 0;
}

Status Transaction::commit()
{
    if (m_done)
        return m_started.ok() ? Status::failure(QStringLiteral("事务已经结束")) : m_started;
    State &st = states()[m_db.connectionName()];
    m_done = true;
    if (st.depth > 0)
        --st.depth;
    if (!m_outer)
        return {};
    // The server ended the session under the transaction: it rolled everything back, and a
    // COMMIT sent on a connection opened again would report a success that never was.
    if (connection::isLost(m_db))
        return Status::failure(sqlerror::message(sqlerror::Kind::ConnectionLost));
    if (st.failed) {
        run(m_db, QStringLiteral("ROLLBACK"));
        return Status::failure(QStringLiteral("操作失败,所有修改已撤销"));
    }
    Status s = run(m_db, QStringLiteral("COMMIT"));
    if (!s.ok())
        run(m_db, QStringLiteral("ROLLBACK"));
    return s;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    State &st = states()[m_db.connectionName()];
    if (st.depth > 0)
        --st.depth;
    if (m_outer) {
        // Nothing to roll back on a connection whose server ended the session.
        if (!connection::isLost(m_db))
            run(m_db, QStringLiteral("ROLLBACK"));
    } else
        st.failed = true; // the outer transaction must not commit a half-done operation
}

Status inTransaction(const QSqlDatabase &db, const std::function<Status()> &body)
{
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    Status s = body();
    if (!s.ok()) {
        tx.rollback();
        return s;
    }
    return tx.commit();
}

Status inTransactionRetried(const QSqlDatabase &db, const std::function<Status()> &body)
{
    if (Transaction::active(db))
        return inTransaction(db, body);
    const QString name = db.connectionName();
    sqlerror::takeRetryable(name);
    Status s = inTransaction(db, body);
    if (s.ok() || !sqlerror::takeRetryable(name))
        return s;
    return inTransaction(db, body);
}
