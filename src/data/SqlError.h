#pragma once

#include <QString>

class QSqlError;
class QSqlQuery;

// What the user is told when a statement fails: in Chinese, what failed and what to do, with the
// engine's own text as the detail (see message_with_detail). Every failure is also written to
// the error log with its statement.
namespace sqlerror {

// The kinds of failure the user is told apart.
enum class Kind
{
    ConnectionLost, // the server went away: the operation was not done, the program reconnects
    Busy,           // another client holds the rows, a deadlock, a timeout
    DiskFull,
    ReadOnly,   // the file or folder cannot be written
    Corrupt,    // not a database of this program, or damaged
    NoRight,    // the server login may not do this
    OutOfRange, // a value the column cannot hold
    Duplicate,  // a unique key
    Constraint, // another rule of the schema
    Schema,     // a table or column is missing: the database is older than the program
    Other
};

Kind classify(const QSqlError &error);
// The user's message for a kind (without the detail).
QString message(Kind kind);

// The message of a failed query, with its detail, logged. A failure on a connection that lost
// its server marks the connection for reopening before the next statement.
QString describe(const QSqlQuery &query);

// Whether a statement on the connection failed, since the last call, because the engine gave its
// transaction up as a deadlock or a serialization failure (it may succeed when run again).
// Reading clears the mark.
bool takeRetryable(const QString &connectionName);

// The message when a lost connection could not be opened again before a statement.
QString reconnectFailed(const QString &detail);

} // namespace sqlerror
