/*
 * Turns the collected terms into SQL text in the order they were added; clause() pastes column
 * names in unquoted and unchecked, so isValid() has to be asked first.
 */
#include "SqlOrder.h"

#include "Dialect.h"

bool SqlOrder::isValid() const
{
    for (const Term &t : m_terms) {
        if (!dialect::isPlainIdentifier(t.column))
            return false;
    }
    return true;
}

QString SqlOrder::clause() const
{
    if (m_terms.isEmpty())
        return {};
    QStringList parts;
    for (const Term &t : m_terms)
        parts << t.column + (t.direction == Qt::DescendingOrder ? QStringLiteral(" DESC")
                                                                : QStringLiteral(" ASC"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}
