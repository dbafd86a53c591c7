/*
 * Collects SQL conditions and their bound values side by side, then joins the conditions into one.
 * The values must stay in the order of the placeholders, so both are added together through add.
 * The text filters build their condition in textMatch, and a blank text leaves the filter
 * unchanged. Only addPartyName queries the database while the filter is being built; the others
 * just compose text.
 */
#include "SqlFilter.h"

#include "Sql.h"

SqlFilter &SqlFilter::add(const QString &condition, const QVariantList &values)
{
    // A blank condition drops its values too, or later placeholders would take the wrong ones.
    if (!condition.trimmed().isEmpty()) {
        m_parts << condition;
        m_values << values;
    }
    return *this;
}

SqlFilter &SqlFilter::addEquals(const QString &column, const QVariant &value)
{
    return add(column + QStringLiteral(" = ?"), {value});
}

std::optional<SqlFilter::TextMatch> SqlFilter::textMatch(const QStringList &columns,
                                                         const QString &text, bool exact) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || columns.isEmpty())
        return std::nullopt;
    // Exact matching is LIKE without wildcards: equality that ignores the case of Latin letters,
    // as "contains" does, so that typed initials match however they were typed.
    const QString pattern = exact ? dialect::escapeLike(t) : dialect::containsPattern(t);
    // Each column takes the same pattern once, so two columns give two placeholders and two equal
    // values. The parentheses let callers append the result after an AND without splitting the
    // ORs.
    QStringList alternatives;
    TextMatch m;
    for (const QString &column : columns) {
        alternatives << dialect::likeCondition(m_engine, column);
        m.values << pattern;
    }
    m.condition = alternatives.size() == 1
                      ? alternatives.first()
                      : u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
    return m;
}

SqlFilter &SqlFilter::addText(const QStringList &columns, const QString &text, bool exact)
{
    if (const auto m = textMatch(columns, text, exact))
        add(m->condition, m->values);
    return *this;
}

SqlFilter &SqlFilter::addName(const QString &column, const QString &text, bool exact)
{
    return addText(nameColumns(column), text, exact);
}

// The shop's placeholder comes before those in match. SQLite takes OFFSET only after LIMIT, where
// -1 means no limit, so neither form loses a row.
QString SqlFilter::distinctNames(const QString &table, const QString &column,
                                 const QString &match) const
{
    // The distinct names are read from the index alone and matched first; the offset keeps the
    // engines from testing the typed text on every row before the names are made distinct.
    const QString fence = m_engine == Engine::Sqlite ? QStringLiteral(" LIMIT -1 OFFSET 0")
                                                     : QStringLiteral(" OFFSET 0");
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM (SELECT DISTINCT ") +
           nameColumns(column).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
           QStringLiteral(" WHERE oper_zv = ?") + fence + QStringLiteral(") n WHERE ") + match;
}

SqlFilter &SqlFilter::addIndexedName(const QString &table, const QString &column,
                                     const QString &text, bool exact, const QVariant &shop)
{
    const auto m = textMatch(nameColumns(column), text, exact);
    if (!m)
        return *this;
    // The match is bound twice, in the inner query and again on the row, because a row can share a
    // matching name but differ in its _jm or _wbjm. Three name columns make 1 + 3 + 3 = 7 values.
    QVariantList values{shop};
    values << m->values << m->values;
    return add(column + QStringLiteral(" IN (") + distinctNames(table, column, m->condition) +
                   QStringLiteral(") AND ") + m->condition,
               values);
}

SqlFilter &SqlFilter::addPartyName(const QSqlDatabase &db, const QString &table,
                                   const QString &column, const QString &text, bool exact,
                                   const QVariant &shop)
{
    constexpr int kMostNames = 100;
    const auto m = textMatch(nameColumns(column), text, exact);
    if (!m)
        return *this;
    // Reads one name more than the limit: a 101st row proves there are too many without reading
    // the rest.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM (") +
                           distinctNames(table, column, m->condition) +
                           QStringLiteral(") d WHERE ") + column +
                           QStringLiteral(" IS NOT NULL LIMIT ") + QString::number(kMostNames + 1),
                       QVariantList{shop} + m->values);
    QVariantList names;
    while (q && q->next())
        names << q->value(0);
    if (!q || names.size() > kMostNames)
        return addIndexedName(table, column, text, exact, shop);
    // No name matches, so no row may pass; leaving the part out would let them all through.
    if (names.isEmpty())
        return add(QStringLiteral("1 = 0"));
    QStringList marks;
    // One placeholder per name: two names give IN (?, ?) and five values, the names and then three
    // patterns. Names stored later are not found by this filter.
    marks.fill(QStringLiteral("?"), names.size());
    return add(column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                   QStringLiteral(") AND ") + m->condition,
               names + m->values);
}

QStringList SqlFilter::nameColumns(const QString &column)
{
    return {column, column + QStringLiteral("_jm"), column + QStringLiteral("_wbjm")};
}

QString SqlFilter::condition() const
{
    if (m_parts.isEmpty())
        return QStringLiteral("1=1");
    // A single part comes back bare, so a caller that joins it to more SQL must add parentheses if
    // it holds an OR.
    if (m_parts.size() == 1)
        return m_parts.first();
    QStringList wrapped;
    for (const QString &p : m_parts)
        wrapped << u'(' + p + u')';
    return wrapped.join(QStringLiteral(" AND "));
}

QString SqlFilter::where() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition();
}
