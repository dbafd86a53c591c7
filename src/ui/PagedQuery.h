#pragma once

#include "Result.h"
#include "SqlOrder.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// A list statement taken apart into its rows and its order, so that the rows can be counted and
// summed by the database and read a page at a time in a stable order: the statement's own order
// and then the key (a unique field such as `id`). Every statement built here wraps the original
// one as a subquery, with the same bound values in the same order.
class PagedQuery
{
public:
    // A SELECT whose ORDER BY (if any) is a list of plain columns, each optionally ASC or DESC;
    // nothing for any other statement (those are read whole).
    static std::optional<PagedQuery> fromStatement(const QString &statement,
                                                   const QVariantList &values,
                                                   const QString &key = QStringLiteral("id"));

    const QString &base() const { return m_base; }
    const QVariantList &values() const { return m_values; }
    const QString &key() const { return m_key; }
    // The statement's own order (qualifiers removed: the columns are the result's fields).
    const SqlOrder &order() const { return m_order; }
    // The order used for reading: `order` (or another order given) then the key.
    SqlOrder stableOrder(const SqlOrder &order) const;
    SqlOrder stableOrder() const { return stableOrder(m_order); }
    // The order columns and the key, which the result must hold.
    QStringList orderFields(const SqlOrder &order) const;

    // Rows `offset` .. offset + limit - 1 in the order.
    QString pageStatement(const SqlOrder &order, qint64 offset, qint64 limit) const;
    // COUNT(*), MAX(key) and then SUM of each field, in one row.
    QString aggregateStatement(const QStringList &sumFields) const;
    // The position (0-based) in the order of the row whose key is bound as the last value.
    QString positionStatement(const SqlOrder &order) const;
    // How many rows have a key greater (or smaller) than the one bound as the last value.
    QString keyCountStatement(bool greater) const;
    // The values of the statements above (the statement's, then the upper key when set).
    QVariantList boundValues() const;
    // The same values with `extra` appended.
    QVariantList valuesWith(const QVariant &extra) const;

    // A column the user sorts by: on PostgreSQL its texts are compared by code point and nulls
    // come first when ascending, as SQLite and the grid's own sort do.
    void setUserSort(const QString &column, bool text, bool postgres)
    {
        m_userSort = column;
        m_userSortText = text;
        m_postgres = postgres;
    }

    // Leaves out rows whose key is greater than `key` (rows added after the list was counted),
    // so that pages read later fit the count; an invalid value takes every row.
    void setUpperKey(const QVariant &key) { m_upperKey = key; }
    const QVariant &upperKey() const { return m_upperKey; }

    // Reads every row in order: `row` is called for each row, with the result's field names
    // first in `fields`; it returns false to stop (then the result is a failure with an empty
    // message: stopped on request). SQLite hands the rows over one by one from a single
    // statement; PostgreSQL's results arrive whole, so there they are read in pages of
    // `pageSize`.
    Status readAll(
        const QSqlDatabase &db, const SqlOrder &order, int pageSize,
        const std::function<bool(const QStringList &fields, const QVariantList &row)> &row) const;

    // readAll with only `fields`, in that order (found by name ignoring case, as PostgreSQL names
    // them in lower case; invalid for a field the rows lack).
    Status readFields(const QSqlDatabase &db, const SqlOrder &order, int pageSize,
                      const QStringList &fields,
                      const std::function<bool(const QVariantList &values)> &row) const;

    // Reads the rows in order, continuing where the last call ended (see readAll for how).
    class Cursor;

    // The position of `field` among a result's field names, ignoring case (PostgreSQL names them
    // in lower case); -1 when absent.
    static int fieldPosition(const QStringList &names, const QString &field);

private:
    QString m_base;
    QVariantList m_values;
    SqlOrder m_order;
    QString m_key;
    QVariant m_upperKey;
    QString m_userSort;
    bool m_userSortText = false;
    bool m_postgres = false;

    QString rows() const;
    QString orderClause(const SqlOrder &order) const;
};

// Reads the rows of a paged statement in order, continuing where the last call ended (see
// readAll for how).
class PagedQuery::Cursor
{
public:
    Cursor(QSqlDatabase db, const PagedQuery &query, const SqlOrder &order, int pageSize);
    // The next rows, at most `pageSize`; fewer (or none) at the end.
    Status next(QList<QVariantList> &rows);
    // The result's field names (known after the first call).
    const QStringList &fields() const { return m_fields; }
    qint64 position() const { return m_position; } // rows handed over so far
    bool atEnd() const { return m_atEnd; }

private:
    QSqlDatabase m_db;
    PagedQuery m_query;
    SqlOrder m_stable;
    int m_pageSize;
    bool m_streams;
    bool m_byKey;
    bool m_descending;
    std::optional<QSqlQuery> m_open; // the streaming statement
    QStringList m_fields;
    int m_keyField = -1;
    QVariant m_lastKey;
    qint64 m_position = 0;
    bool m_atEnd = false;
};
