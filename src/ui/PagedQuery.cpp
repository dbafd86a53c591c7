/*
 * Takes a SELECT apart into a body and a list of order columns, then builds page, total and
 * position statements around the body as a subquery. rows() and orderClause() supply the common
 * pieces of SQL, and boundValues() or valuesWith() gives the values in the order of the
 * placeholders. A Cursor works on its own copy of the query and turns repeated next() calls into
 * one streamed statement on SQLite or one statement per page elsewhere; readAll() and readFields()
 * drive it and pass each row to a callback.
 */
#include "PagedQuery.h"

#include "Dialect.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// The position of the last ORDER BY outside parentheses, quotes and comments; -1 when none.
qsizetype lastTopLevelOrderBy(const QString &s)
{
    // A later match replaces an earlier one. The ORDER BY of a subquery or of OVER (ORDER BY id)
    // stands at a depth above 0 and is passed over.
    qsizetype found = -1;
    int depth = 0;
    QChar quote;
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Everything up to the closing quote is skipped. A doubled quote closes the state and
        // reopens it at once, so 'it''s' still reads as one literal.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'O' || c == u'o') && (i == 0 || s.at(i - 1).isSpace()) &&
                   orderBy.match(s.mid(i, 16)).hasMatch()) {
            found = i;
        }
    }
    // With an open quote or unbalanced parentheses the depth means nothing, so no position is
    // reported.
    return quote.isNull() && depth == 0 ? found : -1;
}

} // namespace

// Writes the terms as SQL. PostgreSQL by default sorts nulls as the greatest values, so the user's
// column states their place: a text column "name" sorted descending becomes name COLLATE "C" DESC
// NULLS LAST. The other terms keep the engine's defaults.
QString PagedQuery::orderClause(const SqlOrder &order) const
{
    QStringList parts;
    for (const SqlOrder::Term &t : order.terms()) {
        const bool desc = t.direction == Qt::DescendingOrder;
        QString part = t.column;
        if (m_postgres && !m_userSort.isEmpty() &&
            t.column.compare(m_userSort, Qt::CaseInsensitive) == 0) {
            if (m_userSortText)
                part += QStringLiteral(" COLLATE \"C\"");
            part += desc ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST");
        } else {
            part += desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<PagedQuery> PagedQuery::fromStatement(const QString &statement,
                                                    const QVariantList &values, const QString &key)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The key is written into later statements as text, since a column name cannot be bound, and
    // so must be a plain identifier. A semicolon is refused wherever it stands, even inside a
    // literal.
    if (!select.match(statement).hasMatch() || statement.contains(u';') ||
        !dialect::isPlainIdentifier(key))
        return std::nullopt;
    PagedQuery q;
    q.m_values = values;
    q.m_key = key;
    const qsizetype at = lastTopLevelOrderBy(statement);
    // Without an order of its own the statement leaves m_order empty, and stableOrder() then reads
    // by the key alone.
    if (at < 0) {
        q.m_base = statement.trimmed();
        return q;
    }
    // "b.name DESC, id" gives name descending and id ascending. The qualifier is dropped because
    // outside the subquery the table alias b is no longer visible. "lower(name)", "2" or "name
    // LIMIT 5" does not match, and the whole statement is then turned down.
    static const QRegularExpression term(
        QStringLiteral("^\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\.)?([A-Za-z_][A-Za-z0-9_]*)"
                       "(?:\\s+(ASC|DESC))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString terms = statement.mid(at);
    terms.remove(orderBy);
    for (const QString &part : terms.split(u',')) {
        const auto m = term.match(part);
        if (!m.hasMatch())
            return std::nullopt;
        q.m_order.then(m.captured(1),
                       m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                           ? Qt::DescendingOrder
                           : Qt::AscendingOrder);
    }
    q.m_base = statement.left(at).trimmed();
    return q;
}

// Rows with equal order columns could change places between two page statements and be repeated or
// missed; the unique key settles such ties. "name" becomes name, id, while "id DESC" stays a
// single term, which the shortcuts for ordering by the key alone depend on.
SqlOrder PagedQuery::stableOrder(const SqlOrder &order) const
{
    SqlOrder out = order;
    for (const SqlOrder::Term &t : order.terms()) {
        if (t.column.compare(m_key, Qt::CaseInsensitive) == 0)
            return out;
    }
    out.then(m_key, Qt::AscendingOrder);
    return out;
}

QStringList PagedQuery::orderFields(const SqlOrder &order) const
{
    QStringList out;
    for (const SqlOrder::Term &t : stableOrder(order).terms())
        out << t.column;
    return out;
}

QString PagedQuery::rows() const
{
    // boundValues() makes the same test. The two must agree, or the number of placeholders and the
    // number of values differ. The added placeholder comes after those of the body, so the upper
    // key is appended after the statement's values.
    if (!m_upperKey.isValid() || m_upperKey.isNull())
        return u'(' + m_base + QStringLiteral(") q");
    return QStringLiteral("(SELECT * FROM (") + m_base + QStringLiteral(") q0 WHERE ") + m_key +
           QStringLiteral(" <= ?) q");
}

QVariantList PagedQuery::boundValues() const
{
    QVariantList v = m_values;
    if (m_upperKey.isValid() && !m_upperKey.isNull())
        v.append(m_upperKey);
    return v;
}

QString PagedQuery::pageStatement(const SqlOrder &order, qint64 offset, qint64 limit) const
{
    // LIMIT and OFFSET are numbers the program computed, written into the text so that the
    // statement's own placeholders keep their positions.
    return QStringLiteral("SELECT * FROM ") + rows() + QStringLiteral(" ORDER BY ") +
           orderClause(stableOrder(order)) + QStringLiteral(" LIMIT ") + QString::number(limit) +
           QStringLiteral(" OFFSET ") + QString::number(offset);
}

// The count is column 0, the greatest key column 1, and the sums follow from column 2. Over no
// rows the count is 0 and the others are NULL. The field names go into the text as given, so they
// must be valid columns of the result.
QString PagedQuery::aggregateStatement(const QStringList &sumFields) const
{
    QString s = QStringLiteral("SELECT COUNT(*), MAX(") + m_key + u')';
    for (const QString &f : sumFields)
        s += QStringLiteral(", SUM(") + f + u')';
    return s + QStringLiteral(" FROM ") + rows();
}

QString PagedQuery::positionStatement(const SqlOrder &order) const
{
    const SqlOrder stable = stableOrder(order);
    // Ordered by the key alone: the rows before it are those with a smaller (or greater) key.
    if (stable.terms().size() == 1) {
        // With keys 3, 5 and 8, the bound key 8 has two smaller ones and so position 2 when
        // ascending; descending, none is greater and the position is 0.
        const bool desc = stable.terms().first().direction == Qt::DescendingOrder;
        return QStringLiteral("SELECT COUNT(*) FROM ") + rows() + QStringLiteral(" WHERE ") +
               m_key + (desc ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
    }
    // ROW_NUMBER starts at 1, hence n - 1. A key that is not among the rows gives no row here,
    // whereas the count above still gives a number.
    return QStringLiteral("SELECT n - 1 FROM (SELECT ") + m_key +
           QStringLiteral(" AS k, ROW_NUMBER() OVER (ORDER BY ") + orderClause(stable) +
           QStringLiteral(") AS n FROM ") + rows() + QStringLiteral(") r WHERE k = ?");
}

QString PagedQuery::keyCountStatement(bool greater) const
{
    return QStringLiteral("SELECT COUNT(*) FROM ") + rows() + QStringLiteral(" WHERE ") + m_key +
           (greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
}

QVariantList PagedQuery::valuesWith(const QVariant &extra) const
{
    QVariantList v = boundValues();
    v.append(extra);
    return v;
}

// Members are initialised in the order of their declaration: m_streams reads m_db, m_byKey reads
// m_stable, and m_descending reads both m_byKey and m_stable, so the declarations must keep that
// order.
PagedQuery::Cursor::Cursor(QSqlDatabase db, const PagedQuery &query, const SqlOrder &order,
                           int pageSize)
    : m_db(std::move(db)), m_query(query), m_stable(query.stableOrder(order)),
      m_pageSize(qMax(1, pageSize)),
      // One statement when the rows stream; pages skipped by OFFSET would be read again for
      // every later page. Ordered by the key alone, each page starts after the last key read.
      m_streams(engineOf(m_db) == Engine::Sqlite), m_byKey(m_stable.terms().size() == 1),
      m_descending(m_byKey && m_stable.terms().first().direction == Qt::DescendingOrder)
{
}

Status PagedQuery::Cursor::next(QList<QVariantList> &rows)
{
    rows.clear();
    if (m_atEnd)
        return {};
    // A stream stays open between calls and is prepared once; otherwise each call starts a
    // statement for its page.
    if (!m_open) {
        QString statement;
        QVariantList bound = m_query.boundValues();
        const QString ordered = QStringLiteral("SELECT * FROM ") + m_query.rows();
        if (m_streams) {
            // The stream has no LIMIT: the loop below takes a page of rows at a time from it.
            statement = ordered + QStringLiteral(" ORDER BY ") + m_query.orderClause(m_stable);
        } else if (m_byKey && m_keyField >= 0 && !m_lastKey.isNull()) {
            statement = ordered + QStringLiteral(" WHERE ") + m_query.m_key +
                        (m_descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?")) +
                        QStringLiteral(" ORDER BY ") + m_query.orderClause(m_stable) +
                        QStringLiteral(" LIMIT ") + QString::number(m_pageSize);
            // Its placeholder stands after those in rows(), so the last key is bound last.
            bound.append(m_lastKey);
        } else {
            // Used for the first page, when no key has been read yet, and for later pages when
            // other columns take part in the order or the key is missing or null. The rows already
            // handed over are the offset.
            statement = m_query.pageStatement(m_stable, m_position, m_pageSize);
        }
        auto q = sql::exec(m_db, statement, bound);
        // The position and the last key are unchanged here, so another call asks for the same page
        // again.
        if (!q)
            return Status::failure(q.error());
        m_open = std::move(*q);
        if (m_fields.isEmpty()) {
            const QSqlRecord record = m_open->record();
            for (int i = 0; i < record.count(); ++i)
                m_fields << record.fieldName(i);
            // Stays -1 when the result lacks the key, which keeps the paging on OFFSET.
            m_keyField = record.indexOf(m_query.m_key);
        }
    }
    const int width = int(m_fields.size());
    // The size is tested before next(): the other way round, a full page would move the stream
    // onto one more row, and that row would be lost to the following call.
    while (rows.size() < m_pageSize && m_open->next()) {
        QVariantList values;
        values.reserve(width);
        for (int i = 0; i < width; ++i)
            values.append(m_open->value(i));
        if (m_keyField >= 0)
            m_lastKey = values.at(m_keyField);
        rows.append(std::move(values));
    }
    m_position += rows.size();
    if (!m_streams) {
        // A page read whole: the next call asks for the next page.
        m_open.reset();
        // A full page does not show whether more rows follow. With 4 rows and a page size of 2, a
        // third call reads nothing and sets the end.
        m_atEnd = rows.size() < m_pageSize;
    } else if (rows.size() < m_pageSize) {
        m_open.reset();
        m_atEnd = true;
    }
    return {};
}

Status
PagedQuery::readAll(const QSqlDatabase &db, const SqlOrder &order, int pageSize,
                    const std::function<bool(const QStringList &, const QVariantList &)> &row) const
{
    Cursor cursor(db, *this, order, pageSize);
    QList<QVariantList> rows;
    while (!cursor.atEnd()) {
        if (Status s = cursor.next(rows); !s)
            return s;
        // next() has filled the field names by now, so the callback gets them from the first row
        // on.
        for (const QVariantList &values : std::as_const(rows))
            if (!row(cursor.fields(), values))
                return Status::failure(QString());
    }
    return {};
}

int PagedQuery::fieldPosition(const QStringList &names, const QString &field)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Status PagedQuery::readFields(const QSqlDatabase &db, const SqlOrder &order, int pageSize,
                              const QStringList &fields,
                              const std::function<bool(const QVariantList &)> &row) const
{
    QList<int> positions;
    QVariantList values;
    // The field names are known only once a row arrives, so the positions are looked up then and
    // kept for later rows. The captured references hold because readAll() finishes before this
    // method returns.
    return readAll(db, order, pageSize, [&](const QStringList &names, const QVariantList &record) {
        if (positions.isEmpty())
            for (const QString &f : fields)
                positions << fieldPosition(names, f);
        values.clear();
        for (int at : std::as_const(positions))
            values << (at >= 0 ? record.at(at) : QVariant());
        return row(values);
    });
}
