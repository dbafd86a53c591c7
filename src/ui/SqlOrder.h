#pragma once

#include <QList>
#include <QString>

#include <Qt>

// An ORDER BY clause built from column names and directions, so that no caller pastes SQL text
// into a statement: every column must be a plain identifier.
class SqlOrder
{
public:
    SqlOrder() = default;
    SqlOrder(const QString &column, Qt::SortOrder direction = Qt::AscendingOrder)
    {
        then(column, direction);
    }
    static SqlOrder asc(const QString &column) { return SqlOrder(column, Qt::AscendingOrder); }
    static SqlOrder desc(const QString &column) { return SqlOrder(column, Qt::DescendingOrder); }

    // A further sort column.
    SqlOrder &then(const QString &column, Qt::SortOrder direction = Qt::AscendingOrder)
    {
        m_terms.append({column, direction});
        return *this;
    }

    bool isEmpty() const { return m_terms.isEmpty(); }
    // True when every column is a plain identifier (letters, digits, underscores).
    bool isValid() const;
    // " ORDER BY a DESC, b ASC", or "" when empty. Only meaningful when isValid().
    QString clause() const;

    struct Term
    {
        QString column;
        Qt::SortOrder direction;
    };
    const QList<Term> &terms() const { return m_terms; }

private:
    QList<Term> m_terms;
};
