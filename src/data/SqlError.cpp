/*
 * Turns a failed query into a user message, a log entry and notes for later handling. describe()
 * takes the driver's error, has classify() sort it into a Kind by its native code, and picks the
 * wording with message(). On the way it marks lost connections and remembers, per thread, which
 * connections hit a conflict that can be retried; takeRetryable() hands that note out once.
 * reconnectFailed() covers the case where no query exists yet.
 */
#include "SqlError.h"

#include "Connection.h"
#include "ErrorLog.h"
#include "Messages.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace sqlerror {
namespace {

// SQLSTATE classes of PostgreSQL's connection failures: connection exceptions, and the server
// ending the session (shutdown, crash, restart).
bool serverEndedSession(const QString &code)
{
    return code.startsWith(QStringLiteral("08")) || code == u"57P01" || code == u"57P02" ||
           code == u"57P03";
}

Kind classifyPostgres(const QString &code)
{
    if (serverEndedSession(code))
        return Kind::ConnectionLost;
    // Serialization failure, deadlock, lock not available and cancelled query all read as busy to
    // the user, though describe() notes only the first two for a retry.
    if (code == u"40001" || code == u"40P01" || code == u"55P03" || code == u"57014")
        return Kind::Busy;
    if (code == u"53100")
        return Kind::DiskFull;
    if (code == u"25006")
        return Kind::ReadOnly;
    if (code == u"42501")
        return Kind::NoRight;
    // Must stand before the test for the "23" prefix, which would otherwise turn duplicates into
    // plain constraint failures.
    if (code == u"23505")
        return Kind::Duplicate;
    if (code.startsWith(QStringLiteral("23")))
        return Kind::Constraint;
    if (code.startsWith(QStringLiteral("22")))
        return Kind::OutOfRange;
    if (code == u"42P01" || code == u"42703" || code == u"42883")
        return Kind::Schema;
    return Kind::Other;
}

Kind classifySqlite(int code, const QString &text)
{
    // Extended result codes carry the primary code in their low byte.
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Kind::Busy;
    case 13: // SQLITE_FULL
        return Kind::DiskFull;
    case 8:  // SQLITE_READONLY
    case 3:  // SQLITE_PERM
    case 14: // SQLITE_CANTOPEN
        return Kind::ReadOnly;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Kind::Corrupt;
    case 19: // SQLITE_CONSTRAINT
        // 2067 is 8 * 256 + 19, so its low byte leads here, and the full code then separates
        // duplicates from other constraint failures.
        return code == 2067 || code == 1555 ? Kind::Duplicate : Kind::Constraint;
    case 18: // SQLITE_TOOBIG
    case 20: // SQLITE_MISMATCH
    case 25: // SQLITE_RANGE
        return Kind::OutOfRange;
    default:
        break;
    }
    // SQLite reports a missing table or column under its general error code, so only the text can
    // tell.
    if (text.contains(QStringLiteral("no such table")) ||
        text.contains(QStringLiteral("no such column")))
        return Kind::Schema;
    return Kind::Other;
}

QSet<QString> &retryable()
{
    // Each thread has its own set, so takeRetryable() has to be called on the thread where
    // describe() ran.
    thread_local QSet<QString> names;
    return names;
}

QString engineText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

} // namespace

Kind classify(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    bool numeric = false;
    // Codes with letters, such as 40P01, fail the conversion and leave numeric false.
    const int number = code.toInt(&numeric);
    // PostgreSQL's SQLSTATE codes are five characters; SQLite's are numbers.
    if (code.size() == 5 && !numeric)
        return classifyPostgres(code);
    if (numeric && code.size() < 5)
        return classifySqlite(number, engineText(error));
    if (numeric && code.size() == 5) {
        // Five digits: a SQLSTATE of PostgreSQL (e.g. 23505) or a large extended SQLite code.
        const Kind pg = classifyPostgres(code);
        // 23505 is recognised as a PostgreSQL duplicate. 10245 matches nothing there, so it goes
        // to the SQLite rules, where its low byte 5 (10245 - 40 * 256) means busy.
        return pg != Kind::Other ? pg : classifySqlite(number, engineText(error));
    }
    // Reached with an empty code too, as when the driver gave none.
    return Kind::Other;
}

QString message(Kind kind)
{
    // The first line of each text doubles as the title of the log entry, so the line break after
    // the first sentence has to stay.
    switch (kind) {
    case Kind::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接中断了，刚才的操作没有完成。\n"
                              "程序会自动重新连接，请重新操作；如果仍然失败，请检查数据库服务器"
                              "是否已启动、网络是否通畅。");
    case Kind::Busy:
        return QStringLiteral("数据库正忙：其他电脑或程序正在修改相同的数据，刚才的操作没有完成。\n"
                              "请稍后重新操作。");
    case Kind::DiskFull:
        return QStringLiteral("数据库无法写入：磁盘空间不足，刚才的操作没有完成。\n"
                              "请清理磁盘空间后重新操作。");
    case Kind::ReadOnly:
        return QStringLiteral("数据库无法写入：数据库文件是只读的，或者没有写入权限，"
                              "刚才的操作没有完成。\n请检查数据文件夹和数据库文件的权限。");
    case Kind::Corrupt:
        return QStringLiteral("数据库文件已损坏，或者不是本系统的数据库，刚才的操作没有完成。\n"
                              "请用备份恢复数据库，或与技术支持联系。");
    case Kind::NoRight:
        return QStringLiteral("数据库的登录用户没有执行此操作的权限，刚才的操作没有完成。\n"
                              "请检查连接设置中的登录用户。");
    case Kind::OutOfRange:
        return QStringLiteral("数据超出了数据库允许的范围，或者格式不正确，没有保存。\n"
                              "请检查输入的数值、日期和文字后重新操作。");
    case Kind::Duplicate:
        return QStringLiteral("数据与已有的记录重复，没有保存。\n请修改后重新操作。");
    case Kind::Constraint:
        return QStringLiteral("数据不符合数据库的规则，没有保存。\n请检查输入后重新操作。");
    case Kind::Schema:
        return QStringLiteral("数据库的结构与本程序不一致（缺少数据表或字段），刚才的操作没有完成。"
                              "\n请用 shopadmin init 升级数据库，或与技术支持联系。");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库操作失败，刚才的操作没有完成。\n"
                          "请重新操作；如果问题仍然存在，请与技术支持联系。");
}

// Has effects beyond the text it returns: it writes the log and may mark the connection lost, so
// call it once per failure.
QString describe(const QSqlQuery &query)
{
    const QSqlError e = query.lastError();
    const QString name = connection::nameOfDriver(query.driver());
    Kind kind = classify(e);
    // Qt's PostgreSQL driver closes itself when the server is gone; later statements then fail
    // without any text.
    const bool closed = query.driver() && !query.driver()->isOpen();
    // A closed driver overrides whatever the code suggested, because the error itself may be empty
    // by then.
    if (!name.isEmpty() && (closed || kind == Kind::ConnectionLost)) {
        kind = Kind::ConnectionLost;
        connection::markLost(name);
    }
    const QString code = e.nativeErrorCode();
    // PostgreSQL has given up the whole transaction in both cases, so a retry has to start from
    // its beginning, not from the failed statement.
    if (!name.isEmpty() && (code == u"40001" || code == u"40P01"))
        retryable().insert(name);
    QString detail = engineText(e);
    if (detail.isEmpty())
        detail = closed ? QStringLiteral("数据库连接已关闭") : QStringLiteral("未知的数据库错误");
    const QString text = message(kind);
    QString logged = detail;
    if (!e.nativeErrorCode().isEmpty())
        logged += QStringLiteral("\n代码：") + e.nativeErrorCode();
    // The statement is squeezed onto one line and cut at 2000 characters; bound values are not
    // added.
    if (!query.lastQuery().isEmpty())
        logged += QStringLiteral("\n语句：") + query.lastQuery().simplified().left(2000);
    if (!name.isEmpty())
        logged += QStringLiteral("\n连接：") + name;
    error_log::write(text.section(u'\n', 0, 0), logged);
    return message_with_detail(text, detail);
}

bool takeRetryable(const QString &connectionName)
{
    // Removing the name is also the answer: the first call after a conflict returns true, the next
    // one false until another conflict is noted.
    return retryable().remove(connectionName);
}

QString reconnectFailed(const QString &detail)
{
    const QString text =
        QStringLiteral("与数据库服务器的连接中断了，重新连接没有成功，刚才的操作没有完成。\n"
                       "请检查数据库服务器是否已启动、网络是否通畅，然后重新操作。");
    error_log::write(text.section(u'\n', 0, 0), detail);
    return message_with_detail(text, detail);
}

} // namespace sqlerror
