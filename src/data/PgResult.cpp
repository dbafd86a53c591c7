/*
 * Turns a libpq result into the values, positions and column descriptions that QSqlQuery expects.
 * Direct and prepared statements both end in run(), which hands the text and values to
 * PgStatements and keeps the PGresult it gets back. After that, fetch() only moves a row index,
 * and data() and isNull() read the cell at that index from memory. Each run drops the previous
 * result first, so its rows are gone even when the new statement fails.
 */
#include "PgResult.h"

#include "PgStatements.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include <libpq-fe.h>

#include <cmath>

namespace {

// Type numbers of the server's built-in types.
enum : Oid
{
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

// The value type of a column, as Qt's driver gives it.
QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// Reads the server's text for a floating-point or numeric value, including its spellings of
// not-a-number and the infinities. Text that fits none of these gives an invalid QVariant rather
// than 0.
QVariant doubleValue(const char *text)
{
    bool ok = false;
    const double d = QByteArray::fromRawData(text, qstrlen(text)).toDouble(&ok);
    if (ok)
        return d;
    if (qstricmp(text, "NaN") == 0)
        return std::nan("");
    if (qstricmp(text, "Infinity") == 0)
        return HUGE_VAL;
    if (qstricmp(text, "-Infinity") == 0)
        return -HUGE_VAL;
    return QVariant();
}

} // namespace

PgResult::PgResult(const QSqlDriver *driver, PgStatements *statements)
    : QSqlResult(driver), m_statements(statements)
{
}

PgResult::~PgResult()
{
    clearResult();
}

// Without a result, the connection's own message is used and no state is added, since the SQLSTATE
// is a field of the result. With one, a missing table ends in "(42P01)".
QString PgResult::messageOf(PGconn *conn, const PGresult *result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (text.isEmpty() && conn)
        text = QString::fromUtf8(PQerrorMessage(conn));
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state)
        text += u'(' + QString::fromLatin1(state) + u')';
    return text;
}

// Frees the rows and resets the base class's position and flags with them, so that at() cannot
// point into a freed result. Calling it again is harmless because the pointer is nulled.
void PgResult::clearResult()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    setSelect(false);
}

bool PgResult::run(const QString &statement, const QVariantList &values)
{
    clearResult();
    setQuery(statement);
    setLastError(QSqlError());
    // The QPointer turns null when the PgStatements object is destroyed, which happens with the
    // driver that is its parent; a query may outlive both.
    if (!m_statements) {
        setLastError(QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                               QStringLiteral("数据库连接已关闭"), QSqlError::ConnectionError));
        return false;
    }
    PgStatements::Outcome outcome = m_statements->execute(statement, values);
    if (!outcome.result) {
        setLastError(QSqlError(QStringLiteral("QPSQL: Unable to create query"), outcome.error,
                               QSqlError::StatementError, outcome.sqlState));
        return false;
    }
    // From here this object owns the result, and clearResult() frees it.
    m_result = outcome.result;
    // Decided by what the server returned, not by the statement's first word, so an INSERT with
    // RETURNING has readable rows too.
    setSelect(PQresultStatus(m_result) == PGRES_TUPLES_OK);
    setActive(true);
    return true;
}

QVariant PgResult::data(int field)
{
    // Qt's positions before the first row and after the last are both negative, so at() < 0 covers
    // either.
    if (!m_result || field < 0 || field >= PQnfields(m_result) || at() < 0)
        return QVariant();
    const int row = at();
    const Oid type = PQftype(m_result, field);
    const QMetaType metaType = metaTypeOf(type);
    // A NULL keeps its column's type, so callers can still tell a null date from a null number.
    if (PQgetisnull(m_result, row, field))
        return QVariant(metaType, nullptr);
    const char *text = PQgetvalue(m_result, row, field);
    switch (metaType.id()) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::LongLong:
        return QByteArray::fromRawData(text, qstrlen(text)).toLongLong();
    case QMetaType::Int:
        return QByteArray::fromRawData(text, qstrlen(text)).toInt();
    case QMetaType::Double:
        // Only numeric columns can be handed over as exact text; float columns become a double
        // under every precision policy.
        if (type == NumericOid && numericalPrecisionPolicy() == QSql::HighPrecision)
            return QString::fromLatin1(text);
        return doubleValue(text);
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QDateTime: {
        // As Qt's driver reads them: a time without a zone is taken as UTC.
        const QString s = QString::fromLatin1(text);
        // Skips the 11 characters of "2024-03-05 ", whose hyphens would otherwise pass for a
        // negative offset. "10:20:30+08" is then seen to carry a zone, while "10:20:30" gets a Z.
        const QStringView time = QStringView(s).mid(11);
        if (time.contains(u'-') || time.contains(u'+') || time.endsWith(u'Z'))
            return QDateTime::fromString(s, Qt::ISODate);
        return QDateTime::fromString(s + u'Z', Qt::ISODate);
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        // Copies the bytes, because the buffer was allocated by libpq and must be released with
        // PQfreemem.
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(text);
    }
}

bool PgResult::isNull(int field)
{
    if (!m_result || field < 0 || field >= PQnfields(m_result) || at() < 0)
        return true;
    return PQgetisnull(m_result, at(), field);
}

bool PgResult::reset(const QString &statement)
{
    // With no values PgStatements sends the text unchanged, so a ? in it stays a ? and is not
    // numbered.
    return run(statement, {});
}

// Sends nothing to the server: it drops earlier bindings and rows and remembers the text. A faulty
// statement is therefore reported by exec(), not here, and PgStatements decides there whether to
// keep it prepared.
bool PgResult::savePrepare(const QString &statement)
{
    clear();
    clearResult();
    m_prepared = statement;
    setQuery(statement);
    return true;
}

bool PgResult::prepare(const QString &statement)
{
    return savePrepare(statement);
}

bool PgResult::exec()
{
    return run(m_prepared, boundValues());
}

// Takes an absolute row from 0. A refused row leaves the position where it was.
bool PgResult::fetch(int row)
{
    if (!isActive() || !m_result || row < 0 || row >= PQntuples(m_result))
        return false;
    setAt(row);
    return true;
}

bool PgResult::fetchFirst()
{
    return fetch(0);
}

bool PgResult::fetchLast()
{
    // An empty result asks for row -1, which fetch() refuses.
    return m_result && fetch(PQntuples(m_result) - 1);
}

int PgResult::size()
{
    return m_result && isSelect() ? PQntuples(m_result) : -1;
}

int PgResult::numRowsAffected()
{
    if (!m_result)
        return -1;
    // The count comes as text and is empty for commands that have none, such as CREATE TABLE,
    // which then reads as 0.
    const char *tuples = PQcmdTuples(m_result);
    return QByteArray::fromRawData(tuples, qstrlen(tuples)).toInt();
}

QSqlRecord PgResult::record() const
{
    QSqlRecord info;
    if (!isActive() || !isSelect() || !m_result)
        return info;
    const int count = PQnfields(m_result);
    for (int i = 0; i < count; ++i) {
        const Oid type = PQftype(m_result, i);
        QSqlField f(QString::fromUtf8(PQfname(m_result, i)), metaTypeOf(type));
        int length = PQfsize(m_result, i);
        int precision = PQfmod(m_result, i);
        // The modifier packs both numbers, plus 4: numeric(10,2) arrives as 655366, giving length
        // 10 from the upper 16 bits and precision 6 - 4 = 2. A numeric declared without limits has
        // -1 and skips this.
        if (type == NumericOid && precision != -1) {
            length = precision >> 16;
            precision = (precision - 4) & 0xffff;
        } else if (type == TimestampOid || type == TimestampTzOid) {
            precision = 3;
        } else if (length == -1 && precision >= 4) {
            // For variable-length types the modifier is the declared length plus 4, so varchar(20)
            // arrives as 24 and gives 20.
            length = precision - 4;
            precision = -1;
        }
        f.setLength(length);
        f.setPrecision(precision);
        info.append(f);
    }
    return info;
}

// Asks for the value most recently drawn from a sequence in this session, whichever table it was
// for, so call it before another insert draws one. The rows held here are untouched. The id is
// invalid when the query fails.
QVariant PgResult::lastInsertId() const
{
    if (!m_statements)
        return QVariant();
    PgStatements::Outcome o = m_statements->execute(QStringLiteral("SELECT lastval()"), {});
    QVariant id;
    if (o.result && PQntuples(o.result) > 0 && !PQgetisnull(o.result, 0, 0))
        id = QByteArray(PQgetvalue(o.result, 0, 0)).toLongLong();
    PQclear(o.result);
    return id;
}

QVariant PgResult::handle() const
{
    // The pointer stays owned by this object and is valid only until the next run, prepare or
    // destruction.
    return QVariant::fromValue(static_cast<void *>(m_result));
}
