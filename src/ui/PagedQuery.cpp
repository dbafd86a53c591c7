#include "PagedQuery.h"

#include "Dialect.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// The position of the last ORDER BY outside parentheses, quotes and comments; -1 when none.
qsizetype lastTopLevelOrderBy(const QString &s)
{
    qsizetype found = -1;
    int depth = 0;
    QChar quote;
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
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
    return quote.isNull() && depth == 0 ? found : -1;
}

} // namespace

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
    if (!select.match(statement).hasMatch() || statement.contains(u';') ||
        !dialect::isPlainIdentifier(key))
        return std::nullopt;
    PagedQuery q;
    q.m_values = values;
    q.m_key = key;
    const qsizetype at = lastTopLevelOrderBy(statement);
    if (at < 0) {
        q.m_base = statement.trimmed();
        return q;
    }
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
        const bool desc = stable.terms().first().direction == Qt::DescendingOrder;
        return QStringLiteral("SELECT COUNT(*) FROM ") + rows() + QStringLiteral(" WHERE ") +
               m_key + (desc ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
    }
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

Status
PagedQuery::readAll(const QSqlDatabase &db, const SqlOrder &order, int pageSize,
                    const std::function<bool(const QStringList &, const QVariantList &)> &row) const
{
    QStringList fields;
    // One statement when the rows stream; pages skipped by OFFSET would be read again for every
    // later page. Ordered by the key alone, each page starts after the last key read.
    const bool streams = engineOf(db) == Engine::Sqlite;
    const SqlOrder stable = stableOrder(order);
    const bool byKey = stable.terms().size() == 1;
    const bool descending = byKey && stable.terms().first().direction == Qt::DescendingOrder;
    int keyField = -1;
    QVariant lastKey;
    for (qint64 offset = 0;; offset += pageSize) {
        QString statement;
        QVariantList bound = boundValues();
        if (streams) {
            statement = QStringLiteral("SELECT * FROM ") + rows() + QStringLiteral(" ORDER BY ") +
                        orderClause(stable);
        } else if (byKey && keyField >= 0 && !lastKey.isNull()) {
            statement = QStringLiteral("SELECT * FROM ") + rows() + QStringLiteral(" WHERE ") +
                        m_key + (descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?")) +
                        QStringLiteral(" ORDER BY ") + orderClause(stable) +
                        QStringLiteral(" LIMIT ") + QString::number(pageSize);
            bound.append(lastKey);
        } else {
            statement = pageStatement(order, offset, pageSize);
        }
        auto q = sql::exec(db, statement, bound);
        if (!q)
            return Status::failure(q.error());
        const QSqlRecord record = q->record();
        if (fields.isEmpty()) {
            for (int i = 0; i < record.count(); ++i)
                fields << record.fieldName(i);
            keyField = record.indexOf(m_key);
        }
        int n = 0;
        QVariantList values;
        while (q->next()) {
            ++n;
            values.clear();
            for (int i = 0; i < record.count(); ++i)
                values.append(q->value(i));
            if (keyField >= 0)
                lastKey = values.at(keyField);
            if (!row(fields, values))
                return Status::failure(QString());
        }
        if (streams || n < pageSize)
            return {};
    }
}

Status PagedQuery::readFields(const QSqlDatabase &db, const SqlOrder &order, int pageSize,
                              const QStringList &fields,
                              const std::function<bool(const QVariantList &)> &row) const
{
    QList<int> positions;
    QVariantList values;
    return readAll(db, order, pageSize, [&](const QStringList &names, const QVariantList &record) {
        if (positions.isEmpty())
            for (const QString &f : fields) {
                int at = -1;
                for (int i = 0; i < names.size() && at < 0; ++i)
                    if (names.at(i).compare(f, Qt::CaseInsensitive) == 0)
                        at = i;
                positions << at;
            }
        values.clear();
        for (int at : std::as_const(positions))
            values << (at >= 0 ? record.at(at) : QVariant());
        return row(values);
    });
}
