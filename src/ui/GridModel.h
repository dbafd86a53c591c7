#pragma once

#include "FooterGrid.h"
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

// The rows behind a FooterGrid: every row of the loaded statement, kept in memory, shown through
// the designed columns. Read-only for the view; values are found by field name ignoring case.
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

    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    int columnOf(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QVariant columnValue(int row, int column) const;
    QString displayText(int row, int column) const;
    void setValue(int row, const QString &field, const QVariant &value);

    void setComputed(const QString &field, std::function<QVariant(int)> value);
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
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void mapColumns();
    void recompute();
    Qt::Alignment computeAlignment(int column) const;

    QList<GridColumn> m_columns;
    bool m_designed = false;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> position
    QList<int> m_source;              // per column: field position, or -1
    QList<QVariantList> m_rows;
    QList<double> m_sums;                                    // per column
    QList<Qt::Alignment> m_alignments;                       // per column
    QHash<QString, std::function<QVariant(int)>> m_computed; // lower-case field
    std::function<RowColours(int)> m_rowColours;
};
