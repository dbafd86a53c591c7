#pragma once

#include "Dialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Builds the WHERE condition of a list window from its filters: parts joined by AND, each with
// its bound values in placeholder order. Columns named here come from the program, never from
// the user; what the user typed is always a bound value.
class SqlFilter
{
public:
    explicit SqlFilter(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }

    // A condition written by the program, with its values ("kd_bs IN ('3','4')", "oper_zv = ?").
    SqlFilter &add(const QString &condition, const QVariantList &values = {});
    // column = value.
    SqlFilter &addEquals(const QString &column, const QVariant &value);
    // A text filter over one or more columns (a name and its _jm and _wbjm columns): the text is
    // trimmed and a blank text adds nothing. Exact: one of the columns equals the text; otherwise
    // one of them contains it. Both ignore the case of Latin letters; % and _ match literally.
    SqlFilter &addText(const QStringList &columns, const QString &text, bool exact);
    SqlFilter &addText(const QString &column, const QString &text, bool exact)
    {
        return addText(QStringList{column}, text, exact);
    }
    // A name filter: the column, its "_jm" and its "_wbjm" companions.
    SqlFilter &addName(const QString &column, const QString &text, bool exact);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // The parts joined by AND ("1=1" when there is none).
    QString condition() const;
    // " WHERE ..." or "" when there is no part.
    QString where() const;
    const QVariantList &values() const { return m_values; }

private:
    Engine m_engine;
    QStringList m_parts;
    QVariantList m_values;
};
