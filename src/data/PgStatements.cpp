#include "PgStatements.h"

#include "PgResult.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <QUuid>

#include <libpq-fe.h>

#include <cmath>

namespace {

// How many statements a connection keeps prepared; the least recently used one goes first.
constexpr int kKeptLimit = 400;

// Parameter types the data layer names itself; all others the server infers from the statement,
// as it does for Qt's driver.
constexpr uint kTimestampTz = 1184;
constexpr uint kBytea = 17;

// SQLSTATEs of a kept statement the server no longer accepts.
const char *const kNoSuchStatement = "26000";     // invalid_sql_statement_name
const char *const kFeatureNotSupported = "0A000"; // "cached plan must not change result type"

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Replaces the positional placeholders (?) by $1, $2, ... and counts them. Question marks in
// string constants, quoted names, comments and dollar-quoted text are left alone.
QString numberPlaceholders(const QString &statement, int &count)
{
    QString out;
    out.reserve(statement.size() + 16);
    count = 0;
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        if (c == u'\'') {
            // E'...' strings take backslash escapes.
            const bool escapes = i > 0 &&
                                 (statement.at(i - 1) == u'E' || statement.at(i - 1) == u'e') &&
                                 (i < 2 || !isIdentifierChar(statement.at(i - 2)));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && statement.at(j) == u'\\') {
                    j += 2;
                    continue;
                }
                if (statement.at(j) == u'\'') {
                    if (j + 1 < n && statement.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(statement).sliced(i, j - i);
            i = j;
        } else if (c == u'"') {
            qsizetype j = statement.indexOf(u'"', i + 1);
            while (j >= 0 && j + 1 < n && statement.at(j + 1) == u'"')
                j = statement.indexOf(u'"', j + 2);
            j = j < 0 ? n : j + 1;
            out += QStringView(statement).sliced(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && statement.at(i + 1) == u'-') {
            qsizetype j = statement.indexOf(u'\n', i);
            j = j < 0 ? n : j + 1;
            out += QStringView(statement).sliced(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && statement.at(i + 1) == u'*') {
            int depth = 1;
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (statement.at(j) == u'/' && j + 1 < n && statement.at(j + 1) == u'*') {
                    ++depth;
                    j += 2;
                } else if (statement.at(j) == u'*' && j + 1 < n && statement.at(j + 1) == u'/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            out += QStringView(statement).sliced(i, j - i);
            i = j;
        } else if (c == u'$' && (i == 0 || !isIdentifierChar(statement.at(i - 1)))) {
            // $tag$ ... $tag$ (a $ followed by digits is a numbered parameter, kept as it is).
            qsizetype j = i + 1;
            while (j < n && isIdentifierChar(statement.at(j)) && statement.at(j) != u'$')
                ++j;
            const bool tag =
                j < n && statement.at(j) == u'$' && (j == i + 1 || !statement.at(i + 1).isDigit());
            if (!tag) {
                out += c;
                ++i;
                continue;
            }
            const QString delimiter = statement.mid(i, j - i + 1);
            qsizetype end = statement.indexOf(delimiter, j + 1);
            end = end < 0 ? n : end + delimiter.size();
            out += QStringView(statement).sliced(i, end - i);
            i = end;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Whether Qt would bind the value as NULL.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // The shortest text that reads back as the same double.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A value as the server reads it: text (UTF-8) for everything but bytes, which go as they are.
// False with a message for a value the server cannot take.
bool toParameter(const QVariant &v, QByteArray &out, uint &type, int &format, QString &error)
{
    type = 0;
    format = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Read as true/false by a boolean and as 1/0 by a number.
        out = v.toBool() ? "1" : "0";
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out = QByteArray::number(v.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = doubleText(v.toDouble()).toLatin1();
        return true;
    case QMetaType::QDate:
        out = v.toDate().toString(Qt::ISODate).toLatin1();
        return true;
    case QMetaType::QTime:
        out = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        return true;
    case QMetaType::QDateTime: {
        // With its offset, so that the server turns it into its session's local time.
        const QDateTime dt = v.toDateTime();
        out = dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
        type = kTimestampTz;
        return true;
    }
    case QMetaType::QByteArray:
        out = v.toByteArray();
        type = kBytea;
        format = 1;
        return true;
    case QMetaType::QUuid:
        out = v.toUuid().toString(QUuid::WithoutBraces).toLatin1();
        return true;
    default:
        break;
    }
    if (!v.canConvert<QString>()) {
        error = QStringLiteral("无法写入数据库的值类型：%1").arg(QString::fromLatin1(v.typeName()));
        return false;
    }
    const QString text = v.toString();
    if (text.contains(QChar(0))) {
        // The server's text cannot hold the character 0; cut there, it would be other text.
        error = QStringLiteral("文字中含有无效的字符(编码0),无法写入数据库");
        return false;
    }
    out = text.toUtf8();
    return true;
}

QString stateOf(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType s = PQresultStatus(result);
    return result && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY);
}

// Whether a statement changes the schema, after which kept statements may describe tables that
// no longer look the same.
bool changesSchema(const QString &statement)
{
    const QString head = statement.trimmed().left(8).toUpper();
    return head.startsWith(QStringLiteral("CREATE")) || head.startsWith(QStringLiteral("ALTER")) ||
           head.startsWith(QStringLiteral("DROP"));
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    // Qt's driver hands out its libpq connection (its type is named after libpq's struct).
    const QVariant handle = driver->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

PgStatements::Outcome PgStatements::failure(PGresult *result)
{
    Outcome failed{nullptr, PgResult::messageOf(m_conn, result), stateOf(result)};
    PQclear(result);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        forgetAll();
        // The link is gone (the server went away): said as a connection failure, so that the
        // connection is reopened before the next statement.
        if (failed.sqlState.isEmpty())
            failed.sqlState = QStringLiteral("08006");
    }
    return failed;
}

PgStatements::PgStatements(QObject *driver) : QObject(driver) {}

PgStatements *PgStatements::of(const QSqlDatabase &db)
{
    QSqlDriver *driver = db.driver();
    PGconn *conn = connectionOf(db);
    if (!driver || !conn)
        return nullptr;
    auto *statements = driver->findChild<PgStatements *>(QString(), Qt::FindDirectChildrenOnly);
    if (PQstatus(conn) != CONNECTION_OK) {
        if (statements)
            statements->forgetAll();
        return nullptr;
    }
    // Qt's driver is still reading rows of a statement of its own: a statement sent now would
    // throw them away, so that one goes through Qt's driver, which says so.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    if (!statements)
        statements = new PgStatements(driver);
    statements->attach(conn);
    return statements;
}

void PgStatements::forget(const QSqlDatabase &db)
{
    if (QSqlDriver *driver = db.driver())
        if (auto *s = driver->findChild<PgStatements *>(QString(), Qt::FindDirectChildrenOnly))
            s->forgetAll();
}

void PgStatements::attach(PGconn *conn)
{
    // A reopened connection is a new server session: nothing kept on the old one exists there.
    const int pid = PQbackendPID(conn);
    if (conn != m_conn || pid != m_backendPid) {
        forgetAll();
        m_conn = conn;
        m_backendPid = pid;
    }
}

void PgStatements::forgetAll()
{
    m_customPlans = false;
    m_entries.clear();
    m_conn = nullptr;
    m_backendPid = 0;
}

int PgStatements::keptCount() const
{
    int n = 0;
    for (const Entry &e : m_entries)
        n += e.name.isEmpty() ? 0 : 1;
    return n;
}

void PgStatements::deallocateAll()
{
    QByteArray release;
    for (Entry &e : m_entries) {
        if (!e.name.isEmpty())
            release += "DEALLOCATE " + e.name + ';';
    }
    m_entries.clear();
    if (release.isEmpty() || !m_conn)
        return;
    ++m_counts.roundTrips;
    PQclear(PQexec(m_conn, release.constData()));
}

void PgStatements::evictOldest()
{
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (oldest == m_entries.end() || it->lastUse < oldest->lastUse)
            oldest = it;
    if (oldest == m_entries.end())
        return;
    const QByteArray name = oldest->name;
    m_entries.erase(oldest);
    if (!name.isEmpty()) {
        ++m_counts.roundTrips;
        PQclear(PQexec(m_conn, QByteArray("DEALLOCATE " + name).constData()));
    }
}

PgStatements::Outcome PgStatements::runPlain(const QString &statement)
{
    ++m_counts.roundTrips;
    PGresult *result = PQexec(m_conn, statement.toUtf8().constData());
    if (succeeded(result)) {
        if (changesSchema(statement))
            deallocateAll();
        return {result, {}, {}};
    }
    return failure(result);
}

PGresult *PgStatements::send(const Entry &entry, bool prepared, const QList<QByteArray> &values,
                             const QList<bool> &nulls, const QList<int> &formats)
{
    const int n = int(values.size());
    QVarLengthArray<const char *, 32> pointers(n);
    QVarLengthArray<int, 32> lengths(n);
    for (int i = 0; i < n; ++i) {
        pointers[i] = nulls[i] ? nullptr : values[i].constData();
        lengths[i] = int(values[i].size());
    }
    ++m_counts.roundTrips;
    if (prepared)
        return PQexecPrepared(m_conn, entry.name.constData(), n, pointers.constData(),
                              lengths.constData(), formats.constData(), 0);
    return PQexecParams(m_conn, entry.text.constData(), n,
                        reinterpret_cast<const Oid *>(entry.types.constData()),
                        pointers.constData(), lengths.constData(), formats.constData(), 0);
}

void PgStatements::planForEachRun()
{
    // Once per server session, outside a transaction (which could undo it). A kept statement is
    // then planned for the values of each run, as a statement sent once is: a plan made once for
    // any values (PostgreSQL's choice after five runs) can be far slower for some, such as a
    // search pattern with a fixed start.
    if (m_customPlans || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    ++m_counts.roundTrips;
    PGresult *set = PQexec(m_conn, "SET plan_cache_mode = force_custom_plan");
    m_customPlans = succeeded(set);
    PQclear(set);
}

PgStatements::Outcome PgStatements::execute(const QString &statement, const QVariantList &values)
{
    ++m_counts.statements;
    planForEachRun();
    if (values.isEmpty())
        return runPlain(statement);

    // The values, and the types the data layer gives the server (part of the statement's key:
    // a kept statement has fixed parameter types).
    const int n = int(values.size());
    QList<QByteArray> texts(n);
    QList<bool> nulls(n);
    QList<int> formats(n);
    QList<uint> types(n);
    QString key = statement;
    bool typed = false;
    for (int i = 0; i < n; ++i) {
        nulls[i] = isNullValue(values[i]);
        if (nulls[i]) {
            types[i] = values[i].typeId() == QMetaType::QDateTime ? kTimestampTz : 0;
            continue;
        }
        QString error;
        uint type = 0;
        if (!toParameter(values[i], texts[i], type, formats[i], error))
            return {nullptr, error, {}};
        types[i] = type;
    }
    for (uint t : types)
        typed = typed || t != 0;
    if (typed) {
        key += u'\x1f';
        for (uint t : types)
            key += QString::number(t) + u',';
    }

    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kKeptLimit)
            evictOldest();
        Entry e;
        e.text = numberPlaceholders(statement, e.parameters).toUtf8();
        e.types = types;
        it = m_entries.insert(key, e);
    }
    Entry &entry = *it;
    if (entry.parameters != n)
        return {
            nullptr, QStringLiteral("语句需要%1个值,却给了%2个").arg(entry.parameters).arg(n), {}};
    entry.lastUse = ++m_tick;
    ++entry.uses;

    PGresult *result = nullptr;
    if (!entry.name.isEmpty()) {
        result = send(entry, true, texts, nulls, formats);
        if (!succeeded(result)) {
            const QString state = stateOf(result);
            const bool stale = state == QLatin1String(kNoSuchStatement) ||
                               (state == QLatin1String(kFeatureNotSupported) &&
                                QByteArray(PQresultErrorMessage(result)).contains("cached plan"));
            if (stale) {
                // Prepared again on its next use. Outside a transaction nothing was lost by the
                // failure, so the statement is sent again now.
                entry.name.clear();
                entry.uses = 0;
                if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
                    PQclear(result);
                    result = send(entry, false, texts, nulls, formats);
                }
            }
        }
    } else if (entry.uses >= 2 && m_customPlans) {
        // Seen before: keep it prepared. Preparing reads the statement as running it would, so
        // a statement that fails to prepare fails with that message.
        const QByteArray name = "shopdesk_" + QByteArray::number(++m_nextName);
        ++m_counts.roundTrips;
        result = PQprepare(m_conn, name.constData(), entry.text.constData(), n,
                           reinterpret_cast<const Oid *>(entry.types.constData()));
        if (succeeded(result)) {
            PQclear(result);
            entry.name = name;
            ++m_counts.prepared;
            result = send(entry, true, texts, nulls, formats);
        }
    } else {
        result = send(entry, false, texts, nulls, formats);
    }

    if (succeeded(result))
        return {result, {}, {}};
    return failure(result);
}
