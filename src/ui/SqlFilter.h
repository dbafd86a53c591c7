#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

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
    // The same name filter on a document table indexed by shop, name, "_jm" and "_wbjm": the
    // text is matched once per distinct name of the shop, inside the statement, and the rows are
    // then found by name through the index. It finds the rows addName finds, except a row whose
    // name is NULL.
    SqlFilter &addIndexedName(const QString &table, const QString &column, const QString &text,
                              bool exact, const QVariant &shop);
    // The same, with the matching names read now: the rows are found by those names (bound
    // values), so the statement does not match them again each time it runs. With more names
    // than are worth listing, or when they cannot be read, it is addIndexedName.
    SqlFilter &addPartyName(const QSqlDatabase &db, const QString &table, const QString &column,
                            const QString &text, bool exact, const QVariant &shop);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // The parts joined by AND ("1=1" when there is none).
    QString condition() const;
    // " WHERE ..." or "" when there is no part.
    QString where() const;
    const QVariantList &values() const { return m_values; }

private:
    struct TextMatch
    {
        QString condition;
        QVariantList values;
    };
    std::optional<TextMatch> textMatch(const QStringList &columns, const QString &text,
                                       bool exact) const;
    static QStringList nameColumns(const QString &column);
    // The names of `table` whose name, "_jm" or "_wbjm" meets `match`, one per distinct triple;
    // the shop is its first bound value.
    QString distinctNames(const QString &table, const QString &column, const QString &match) const;

    Engine m_engine;
    QStringList m_parts;
    QVariantList m_values;
};
