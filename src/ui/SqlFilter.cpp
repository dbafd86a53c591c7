#include "SqlFilter.h"

SqlFilter &SqlFilter::add(const QString &condition, const QVariantList &values)
{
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

SqlFilter &SqlFilter::addText(const QStringList &columns, const QString &text, bool exact)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || columns.isEmpty())
        return *this;
    // Exact matching is LIKE without wildcards: equality that ignores the case of Latin letters,
    // as "contains" does, so that typed initials match however they were typed.
    const QString pattern = exact ? dialect::escapeLike(t) : dialect::containsPattern(t);
    QStringList alternatives;
    QVariantList values;
    for (const QString &column : columns) {
        alternatives << dialect::likeCondition(m_engine, column);
        values << pattern;
    }
    const QString condition = alternatives.size() == 1
                                  ? alternatives.first()
                                  : u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
    return add(condition, values);
}

SqlFilter &SqlFilter::addName(const QString &column, const QString &text, bool exact)
{
    return addText({column, column + QStringLiteral("_jm"), column + QStringLiteral("_wbjm")}, text,
                   exact);
}

QString SqlFilter::condition() const
{
    if (m_parts.isEmpty())
        return QStringLiteral("1=1");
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
