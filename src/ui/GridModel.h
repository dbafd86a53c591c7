#pragma once

#include "FooterGrid.h"
#include "GridColumn.h"
#include "PagedQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The rows behind a FooterGrid, shown through the designed columns. Either every row is held
// (rows given by a window, statements that cannot be paged), or the rows of a statement are
// read a page at a time as they are asked for, with the count and footer sums from the
// database: then only the most recently used pages are kept, whatever the row count.
// Read-only for the view unless a column is made editable; values are found by field name
// ignoring case.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    bool hasDesign() const { return m_designed; }

    // Replaces fields and rows at once.
    void setData(const QStringList &fields, QList<QVariantList> rows);
    void clearData();

    // Shows the rows of a paged statement in `order` (the statement's own order when empty):
    // counts and sums them and reads the first page. Nothing (and the model unchanged) when the
    // rows cannot be paged: the statement lacks a field the grid needs (the key, an order or sum
    // column) or the database refused the count, the sums or the first page; a failure when
    // reading the first page again failed.
    std::optional<Status> setPaged(const QSqlDatabase &db, const PagedQuery &query,
                                   const SqlOrder &order = {});
    bool isPaged() const { return m_paged.has_value(); }
    const std::optional<PagedQuery> &pagedQuery() const { return m_paged; }
    const SqlOrder &pagedOrder() const { return m_order; }
    QSqlDatabase database() const { return m_db; }
    // The position of the row whose key is `key` in the paged rows, or -1.
    int pagedPosition(const QVariant &key) const;
    // Reads every row into memory and leaves paging (for edits kept in the grid).
    bool materialize();
    // How many rows are held in memory now.
    int rowsHeld() const;

    // Every remaining row of a query, as lists of values.
    static QList<QVariantList> readRows(QSqlQuery &query);

    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    int columnOf(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QVariant columnValue(int row, int column) const;
    QString displayText(int row, int column) const;
    void setValue(int row, const QString &field, const QVariant &value);

    void setComputed(const QString &field, std::function<QVariant(int)> value);
    // The column of `field` can be edited in the view: what is typed goes to `commit` (row, text),
    // which keeps it (setValue) or refuses it; the edit ends either way.
    void setEditable(const QString &field,
                     std::function<void(int row, const QString &text)> commit);
    void setRowColours(std::function<RowColours(int)> colours)
    {
        m_rowColours = std::move(colours);
    }

    // The footer text of a column.
    QString footerText(int column) const;
    Qt::Alignment alignment(int column) const;

    // Stable sort by a column's values (numbers numerically, texts by code point).
    void sortRows(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void mapColumns();
    void recompute();
    Qt::Alignment computeAlignment(int column) const;
    void setFields(const QStringList &fields);
    // Swaps in the fields and `count` rows that `install` puts in place (rows or paging).
    void replaceRows(const QStringList &fields, int count, const std::function<void()> &install);
    void leavePaging();
    // The row's values, or null when there is no such row (a paged row is read on demand).
    const QVariantList *rowAt(int row) const;
    const QList<QVariantList> *page(qint64 number) const;
    // Fields whose sums the footer shows, per column ("" when none).
    QStringList sumFields() const;

    QList<GridColumn> m_columns;
    QHash<QString, std::function<void(int, const QString &)>> m_editable; // by field, lower case
    bool m_designed = false;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> position
    QList<int> m_source;              // per column: field position, or -1
    QList<QVariantList> m_rows;
    // Paging: the statement, its database, the order read, the row count and the pages kept
    // (most recently used last).
    std::optional<PagedQuery> m_paged;
    QSqlDatabase m_db;
    SqlOrder m_order;
    int m_count = 0;
    QList<int> m_fieldTypes; // per field, the metatype id the database gave
    mutable QHash<qint64, QList<QVariantList>> m_pages;
    mutable QList<qint64> m_recent;
    QList<double> m_sums;                                    // per column
    QList<Qt::Alignment> m_alignments;                       // per column
    QHash<QString, std::function<QVariant(int)>> m_computed; // lower-case field
    std::function<RowColours(int)> m_rowColours;
};
