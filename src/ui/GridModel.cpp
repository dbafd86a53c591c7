#include "GridModel.h"

#include <QBrush>

#include <algorithm>

namespace {

// Nulls first, then numbers by value, then texts by code point.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (is_number_value(a) && is_number_value(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_designed = !columns.isEmpty();
    mapColumns();
    recompute();
    endResetModel();
}

void GridModel::setData(const QStringList &fields, QList<QVariantList> rows)
{
    // A designed grid keeps its columns whatever the statement returns, and so do undesigned
    // grids whose fields stay the same: then only rows are removed and inserted, so that the
    // views keep their column widths, order and hidden columns.
    const bool sameColumns = m_designed || fields == m_fields;
    if (!sameColumns)
        beginResetModel();
    if (sameColumns && !m_rows.isEmpty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_fields = fields;
    m_fieldIndex.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields.at(i).toLower();
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
    if (!m_designed) {
        m_columns.clear();
        for (const QString &f : fields)
            m_columns.append(GridColumn(f, f));
    }
    mapColumns();
    if (!sameColumns) {
        m_rows = std::move(rows);
        recompute();
        endResetModel();
        return;
    }
    if (rows.isEmpty()) {
        recompute();
        return;
    }
    beginInsertRows({}, 0, static_cast<int>(rows.size()) - 1);
    m_rows = std::move(rows);
    recompute();
    endInsertRows();
}

void GridModel::clearData()
{
    if (!m_designed && !m_columns.isEmpty()) {
        beginResetModel();
        m_rows.clear();
        m_fields.clear();
        m_fieldIndex.clear();
        m_columns.clear();
        mapColumns();
        recompute();
        endResetModel();
        return;
    }
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_fields.clear();
    m_fieldIndex.clear();
    mapColumns();
    recompute();
}

void GridModel::mapColumns()
{
    m_source.clear();
    for (const GridColumn &c : m_columns)
        m_source.append(fieldIndex(c.field));
}

void GridModel::recompute()
{
    m_alignments.clear();
    for (int c = 0; c < m_columns.size(); ++c)
        m_alignments.append(computeAlignment(c));
    m_sums = QList<double>(m_columns.size(), 0.0);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).footer != FooterKind::Sum)
            continue;
        double sum = 0.0;
        const int other =
            m_columns.at(c).sumField.isEmpty() ? -1 : fieldIndex(m_columns.at(c).sumField);
        for (int r = 0; r < m_rows.size(); ++r) {
            const QVariant v = other >= 0 ? m_rows.at(r).value(other) : columnValue(r, c);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                sum += d;
        }
        m_sums[c] = sum;
    }
}

int GridModel::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

int GridModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant GridModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int f = fieldIndex(field);
    if (f >= 0)
        return m_rows.at(row).value(f);
    const auto computed = m_computed.constFind(field.toLower());
    if (computed != m_computed.constEnd())
        return (*computed)(row);
    return {};
}

QVariant GridModel::columnValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const int f = m_source.at(column);
    if (f >= 0)
        return m_rows.at(row).value(f);
    const auto computed = m_computed.constFind(m_columns.at(column).field.toLower());
    if (computed != m_computed.constEnd())
        return (*computed)(row);
    return {};
}

QString GridModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return format_grid_value(columnValue(row, column), m_columns.at(column).format);
}

void GridModel::setValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return;
    m_rows[row][f] = value;
    recompute();
    const int c = columnOf(field);
    if (c >= 0)
        Q_EMIT dataChanged(index(row, c), index(row, c));
}

void GridModel::setComputed(const QString &field, std::function<QVariant(int)> value)
{
    m_computed.insert(field.toLower(), std::move(value));
    recompute();
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    switch (c.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Label:
        return c.footerText;
    case FooterKind::Count:
        return QString::number(m_rows.size());
    case FooterKind::Sum:
        return format_grid_value(m_sums.value(column),
                                 c.sumField.isEmpty() ? c.format : c.footerFormat);
    }
    return {};
}

Qt::Alignment GridModel::alignment(int column) const
{
    return m_alignments.value(column, Qt::AlignLeft | Qt::AlignVCenter);
}

Qt::Alignment GridModel::computeAlignment(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return Qt::AlignLeft | Qt::AlignVCenter;
    const GridColumn &c = m_columns.at(column);
    switch (c.align) {
    case ColumnAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Auto:
        break;
    }
    if (!c.format.isEmpty() || c.footer == FooterKind::Sum)
        return Qt::AlignRight | Qt::AlignVCenter;
    // Otherwise by what the column holds: numbers go right.
    for (int r = 0; r < m_rows.size() && r < 20; ++r) {
        const QVariant v = columnValue(r, column);
        if (!v.isNull())
            return (is_number_value(v) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void GridModel::sortRows(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const int f = m_source.at(column);
    if (f < 0)
        return; // computed columns depend on the row position: nothing to sort by
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Remember which stored row each persistent index pointed at.
    QList<int> order0(m_rows.size());
    for (int i = 0; i < order0.size(); ++i)
        order0[i] = i;
    std::stable_sort(order0.begin(), order0.end(), [&](int a, int b) {
        const int c = compareValues(m_rows.at(a).value(f), m_rows.at(b).value(f));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPos(m_rows.size());
    for (int i = 0; i < order0.size(); ++i) {
        sorted.append(m_rows.at(order0.at(i)));
        newPos[order0.at(i)] = i;
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex &i : before)
        after.append(index(newPos.value(i.row()), i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(index.column()));
    case Qt::BackgroundRole:
        if (m_rowColours) {
            const QColor c = m_rowColours(index.row()).background;
            if (c.isValid())
                return QBrush(c);
        }
        return {};
    case Qt::ForegroundRole:
        if (m_rowColours) {
            const QColor c = m_rowColours(index.row()).foreground;
            if (c.isValid())
                return QBrush(c);
        }
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}
