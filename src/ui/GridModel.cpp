/*
 * Serves table rows to Qt views from one of two stores: a list held whole in memory, or a database
 * statement read in pages of which the recently used ones are cached. Loads go through
 * replaceRows, which swaps fields and rows between the matching view signals, and cells are then
 * found through a column-to-field map that is rebuilt when fields or columns change. For a paged
 * list the count, key limit and sums are taken once at load and the database does the sorting; a
 * list in memory is summed and sorted here. Storing an edited value first turns a paged list into
 * one in memory.
 */
#include "GridModel.h"

#include "Connection.h"
#include "Dialect.h"
#include "Sql.h"

#include <QBrush>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Rows read at a time, and how many such pages are kept.
constexpr int kPageSize = 200;
// With 200 rows a page this bounds the cache of a paged list at 4800 rows, however long the list
// is.
constexpr int kPagesKept = 24;

// Nulls first, then numbers by value, then texts by code point.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    // Two nulls compare equal, which the strict ordering needed by std::stable_sort requires.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Only a pair of numbers is compared by value, so 9 comes before 10; as texts "10" would come
    // before "9". A number against a text falls through to the text comparison.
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
    // Setting an empty list makes the grid undesigned again, and the next setFields then builds
    // one column per field.
    m_designed = !columns.isEmpty();
    mapColumns();
    recompute();
    endResetModel();
}

void GridModel::setData(const QStringList &fields, QList<QVariantList> rows)
{
    // Counted here because the rows are moved away inside the callback, while replaceRows has to
    // announce the number of new rows before it runs that callback.
    const int count = static_cast<int>(rows.size());
    replaceRows(fields, count, [&] {
        m_rows = std::move(rows);
        recompute();
    });
}

void GridModel::replaceRows(const QStringList &fields, int count,
                            const std::function<void()> &install)
{
    // A designed grid keeps its columns whatever the statement returns, and so do undesigned
    // grids whose fields stay the same: then only rows are removed and inserted, so that the
    // views keep their column widths, order and hidden columns.
    const bool sameColumns = m_designed || fields == m_fields;
    if (!sameColumns)
        beginResetModel();
    if (sameColumns && rowCount() > 0) {
        beginRemoveRows({}, 0, rowCount() - 1);
        m_rows.clear();
        leavePaging();
        endRemoveRows();
    }
    // Repeated for the paths that skipped the removal above: a reset, or a list with no rows that
    // may still be paged.
    m_rows.clear();
    leavePaging();
    setFields(fields);
    if (sameColumns && count > 0)
        beginInsertRows({}, 0, count - 1);
    // The callback has to leave rowCount() equal to the announced count, or the views and the
    // model disagree after endInsertRows. The fields are already in place, so the callback may
    // call recompute.
    install();
    if (!sameColumns)
        endResetModel();
    else if (count > 0)
        endInsertRows();
}

QList<QVariantList> GridModel::readRows(QSqlQuery &query)
{
    const int n = query.record().count();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

void GridModel::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_fieldIndex.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields.at(i).toLower();
        // Names are matched ignoring case and the first of equal names wins: with the fields "ID",
        // "Name", "id" a lookup of "id" gives 0.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
    if (!m_designed) {
        m_columns.clear();
        for (const QString &f : fields)
            m_columns.append(GridColumn(f, f));
    }
    mapColumns();
}

// Changes rowCount() from the paged count to the size of m_rows, so callers with rows on show call
// it between the begin and end signals. Assigning an empty QSqlDatabase also lets go of the
// connection, which Qt wants unused before it is removed.
void GridModel::leavePaging()
{
    m_paged.reset();
    m_db = QSqlDatabase();
    m_count = 0;
    m_pages.clear();
    m_recent.clear();
}

QStringList GridModel::sumFields() const
{
    // One entry per column, empty where the column has no sum, so that the position in the list
    // still tells the column.
    QStringList out;
    for (const GridColumn &c : m_columns)
        out << (c.footer != FooterKind::Sum ? QString()
                                            : (c.sumField.isEmpty() ? c.field : c.sumField));
    return out;
}

// Has three outcomes: success when the paged list is installed, a failure to show to the user, and
// nothing when the statement cannot be paged and the caller has to load it whole. The model is
// touched only in the final replaceRows, so until then the previous rows stay as they were.
std::optional<Status> GridModel::setPaged(const QSqlDatabase &db, const PagedQuery &query,
                                          const SqlOrder &order)
{
    PagedQuery paged = query;
    // A limit carried over from an earlier load would keep rows added since then out of the new
    // count.
    paged.setUpperKey(QVariant());
    const SqlOrder wanted = order.isEmpty() ? paged.order() : order;
    // The fields come first (no row is read): the key, the order columns and the summed fields
    // must be among them, or the rows cannot be paged. Whatever the database refuses here is
    // left to the plain statement, which reports it.
    auto probe = sql::exec(db, paged.pageStatement(wanted, 0, 0), paged.boundValues());
    if (!probe) {
        // A connection that lost its server: the user is told, nothing is tried again.
        if (connection::isLost(db))
            return Status::failure(probe.error());
        return std::nullopt;
    }
    const QSqlRecord record = probe->record();
    QStringList fields;
    QList<int> types;
    QHash<QString, int> index;
    for (int i = 0; i < record.count(); ++i) {
        fields << record.fieldName(i);
        types << record.field(i).metaType().id();
        index.insert(record.fieldName(i).toLower(), i);
    }
    for (const QString &f : paged.orderFields(wanted))
        if (!index.contains(f.toLower()))
            return std::nullopt;
    QStringList sums;
    QList<int> sumColumns;
    // Only a designed grid asks for sums; the columns of an undesigned one are rebuilt from the
    // fields during the install below.
    const QStringList wantedSums = m_designed ? sumFields() : QStringList();
    for (int c = 0; c < wantedSums.size(); ++c) {
        if (wantedSums.at(c).isEmpty())
            continue;
        if (!index.contains(wantedSums.at(c).toLower()))
            return std::nullopt;
        sums << wantedSums.at(c);
        // Remembers which column each requested sum belongs to, as columns without a sum are
        // skipped in the statement.
        sumColumns << c;
    }
    // The count and the greatest key in one statement: rows added later lie above that key and
    // stay out of every page until the list is read again.
    auto totals = sql::exec(db, paged.aggregateStatement(sums), paged.boundValues());
    if (!totals && connection::isLost(db))
        return Status::failure(totals.error());
    if (!totals || !totals->next())
        return std::nullopt; // e.g. a sum over a column the database cannot add up
    // The result holds the count, the greatest key and then the sums in the order asked. With sums
    // on columns 3 and 5, value 2 goes to sumValues[3] and value 3 to sumValues[5].
    const int count = totals->value(0).toInt();
    // Set before the first page is read, so that this page and the later ones cover the same rows
    // as the count.
    paged.setUpperKey(totals->value(1));
    QList<double> sumValues(m_columns.size(), 0.0);
    for (int i = 0; i < sumColumns.size(); ++i)
        sumValues[sumColumns.at(i)] = totals->value(2 + i).toDouble();
    auto first = sql::exec(db, paged.pageStatement(wanted, 0, kPageSize), paged.boundValues());
    if (!first)
        return Status::failure(first.error());
    QList<QVariantList> firstRows = readRows(*first);

    replaceRows(fields, count, [&] {
        // The order matters: recompute leaves the sums alone only once m_paged is set, and it
        // looks at the first rows to align columns, which would query the database again if page 0
        // were not cached yet. The database's sums go in last.
        m_paged = paged;
        m_fieldTypes = types;
        m_db = db;
        m_order = wanted;
        m_count = count;
        m_pages.insert(0, std::move(firstRows));
        m_recent.append(0);
        recompute();
        m_sums = sumValues;
    });
    return Status();
}

// Returns a page from the cache or reads it, and null past the end or when the read fails.
// m_recent lists the cached page numbers from least to most recently used. The pointer should be
// used before another page is asked for, since reading one may drop this one.
const QList<QVariantList> *GridModel::page(qint64 number) const
{
    auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd()) {
        if (m_recent.last() != number) {
            m_recent.removeOne(number);
            m_recent.append(number);
        }
        return &*found;
    }
    const qint64 start = number * kPageSize;
    const qint64 end = qMin<qint64>(start + kPageSize, m_count);
    if (start >= end)
        return nullptr;
    // Pages in the second half are read from the end, in the reverse order, so that going to
    // the last rows costs no more than going to the first.
    const bool fromEnd = start > m_count / 2;
    SqlOrder order;
    if (fromEnd) {
        // Each term of the stable order is turned round, including those it adds to m_order.
        // Otherwise rows with equal sort values could come in a different order in the two halves,
        // and a row could show twice or not at all.
        for (const SqlOrder::Term &t : m_paged->stableOrder(m_order).terms())
            order.then(t.column, t.direction == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
    } else {
        order = m_order;
    }
    // With 950 rows, page 4 covers rows 800 to 949; 800 is above 475, so 150 rows are read from
    // offset 0 of the reversed order and turned back below. Page 2 starts at 400 and is read
    // forward from offset 400.
    auto q =
        sql::exec(m_db, m_paged->pageStatement(order, fromEnd ? m_count - end : start, end - start),
                  m_paged->boundValues());
    // A failed read is not cached, so the cells stay empty and the next request for the page tries
    // again.
    if (!q) {
        qWarning("list page not read: %s", qPrintable(q.error()));
        return nullptr;
    }
    QList<QVariantList> rows = readRows(*q);
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    // Room is made before the insert, and m_pages and m_recent change together so that they keep
    // naming the same pages.
    while (m_recent.size() >= kPagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    return &*m_pages.insert(number, std::move(rows));
}

const QVariantList *GridModel::rowAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (!m_paged)
        return &m_rows.at(row);
    // Row 450 is row 50 of page 2. A page can come back shorter than the count promised when rows
    // were deleted after the load; such rows give null.
    const QList<QVariantList> *p = page(row / kPageSize);
    const int i = row % kPageSize;
    return p && i < p->size() ? &p->at(i) : nullptr;
}

// Finds the row of a key without reading the rows before it: the database counts them, and the row
// at that position is then checked. Gives -1 for a list in memory, a null key, a failed query or a
// key not in the list.
int GridModel::pagedPosition(const QVariant &key) const
{
    if (!m_paged || key.isNull() || !key.isValid())
        return -1;
    int position = -1;
    const SqlOrder stable = m_paged->stableOrder(m_order);
    bool numericKey = false, numericTop = false;
    const double k = key.toDouble(&numericKey);
    const double top = m_paged->upperKey().toDouble(&numericTop);
    if (stable.terms().size() == 1 && numericKey && numericTop) {
        // Ordered by the key alone: the rows on the key's smaller side are counted (keys grow
        // as rows are added, so a key in the upper half has fewer rows above it), which reads
        // only that side's range of keys.
        const bool greater = k > top / 2;
        auto q = sql::exec(m_db, m_paged->keyCountStatement(greater), m_paged->valuesWith(key));
        if (!q || !q->next())
            return -1;
        const int counted = q->value(0).toInt();
        const bool ascending = stable.terms().first().direction == Qt::AscendingOrder;
        // With keys 1 to 10 ascending, key 8 is above 5, so the 2 greater keys are counted and the
        // position is 10 - 1 - 2 = 7. In descending order those 2 rows come first and the position
        // is 2.
        position = (greater == ascending) ? m_count - 1 - counted : counted;
    } else {
        auto q = sql::exec(m_db, m_paged->positionStatement(m_order), m_paged->valuesWith(key));
        if (!q || !q->next())
            return -1;
        position = q->value(0).toInt();
    }
    // The key must really be there (the count form counts rows before any value).
    if (position < 0 || position >= m_count)
        return -1;
    const QVariant found = value(position, m_paged->key());
    return found.toString() == key.toString() ? position : -1;
}

// Reads a paged list whole and keeps it in memory from then on. The rows are gathered in a local
// list, so a failed read returns false with the paging still intact.
bool GridModel::materialize()
{
    if (!m_paged)
        return true;
    QList<QVariantList> rows;
    rows.reserve(m_count);
    const Status read = m_paged->readAll(m_db, m_order, 5000,
                                         [&rows](const QStringList &, const QVariantList &row) {
                                             rows.append(row);
                                             return true;
                                         });
    if (!read)
        return false;
    // Compared before leavePaging sets m_count to 0. With an equal count the views need no reset
    // and keep their selection and scroll position; a different count has to be announced.
    const bool sameCount = rows.size() == m_count;
    if (!sameCount)
        beginResetModel();
    leavePaging();
    // With paging left, recompute now adds up the sums from these rows instead of keeping the
    // database's.
    m_rows = std::move(rows);
    recompute();
    if (!sameCount)
        endResetModel();
    return true;
}

// For a paged list this is the number of rows cached at the moment, not the length of the list,
// which rowCount gives.
int GridModel::rowsHeld() const
{
    if (!m_paged)
        return static_cast<int>(m_rows.size());
    int n = 0;
    for (const auto &p : m_pages)
        n += static_cast<int>(p.size());
    return n;
}

void GridModel::clearData()
{
    // The columns of an undesigned grid came from its fields and go with them, which takes a full
    // reset. A designed grid keeps its columns and only loses its rows.
    if (!m_designed && !m_columns.isEmpty()) {
        beginResetModel();
        m_rows.clear();
        leavePaging();
        m_fields.clear();
        m_fieldIndex.clear();
        m_columns.clear();
        mapColumns();
        recompute();
        endResetModel();
        return;
    }
    if (rowCount() > 0) {
        beginRemoveRows({}, 0, rowCount() - 1);
        m_rows.clear();
        leavePaging();
        endRemoveRows();
    }
    // A paged list without rows skips the branch above but still holds its statement and
    // connection.
    leavePaging();
    m_fields.clear();
    m_fieldIndex.clear();
    mapColumns();
    recompute();
}

void GridModel::mapColumns()
{
    // Holds the field index for each column so that cells need no name lookup; -1 marks a column
    // whose field is not in the data, which may then be a computed one.
    m_source.clear();
    for (const GridColumn &c : m_columns)
        m_source.append(fieldIndex(c.field));
}

void GridModel::recompute()
{
    // Alignments are worked out here once because the views ask for them with each cell they
    // paint.
    m_alignments.clear();
    for (int c = 0; c < m_columns.size(); ++c)
        m_alignments.append(computeAlignment(c));
    if (m_paged)
        return; // the sums came from the database
    m_sums = QList<double>(m_columns.size(), 0.0);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).footer != FooterKind::Sum)
            continue;
        double sum = 0.0;
        // A column may show one field and add up another. Without such a field, or when it is not
        // in the data, the column's own values are summed, computed ones included.
        const int other =
            m_columns.at(c).sumField.isEmpty() ? -1 : fieldIndex(m_columns.at(c).sumField);
        for (int r = 0; r < m_rows.size(); ++r) {
            const QVariant v = other >= 0 ? m_rows.at(r).value(other) : columnValue(r, c);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Values that do not convert to a number are left out of the sum instead of making it
            // fail.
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

// Searches the columns, not the fields: a field can be in the data without having a column, and
// then this gives -1 while fieldIndex finds it.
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
    if (row < 0 || row >= rowCount())
        return {};
    const int f = fieldIndex(field);
    // A field in the data takes precedence over a computed one of the same name.
    if (f >= 0) {
        const QVariantList *r = rowAt(row);
        return r ? r->value(f) : QVariant();
    }
    const auto computed = m_computed.constFind(field.toLower());
    if (computed != m_computed.constEnd())
        return (*computed)(row);
    return {};
}

QVariant GridModel::columnValue(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    const int f = m_source.at(column);
    if (f >= 0) {
        const QVariantList *r = rowAt(row);
        return r ? r->value(f) : QVariant();
    }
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
    if (row < 0 || row >= rowCount() || f < 0)
        return;
    // Edits are kept with the rows: a paged list is read whole first.
    if (m_paged && !materialize())
        return;
    m_rows[row][f] = value;
    // Adds up the sums again over all rows, so each stored value costs a pass through the list.
    recompute();
    // A field without a column is stored all the same; there is just no cell to repaint.
    const int c = columnOf(field);
    if (c >= 0)
        Q_EMIT dataChanged(index(row, c), index(row, c));
}

void GridModel::setComputed(const QString &field, std::function<QVariant(int)> value)
{
    m_computed.insert(field.toLower(), std::move(value));
    // A new function can change the column's sum and alignment as well as its values, so both are
    // worked out again before the views are told to repaint.
    recompute();
    if (rowCount() > 0 && !m_columns.isEmpty())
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
        return QString::number(rowCount());
    case FooterKind::Sum:
        // A sum over another field is shown in the footer's own format, since the column's format
        // belongs to the field shown in the cells.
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
    for (int r = 0; r < rowCount() && r < 20; ++r) {
        // The first value that is not null decides: after three nulls, 12.5 in the fourth row puts
        // the column on the right. Looking at no more than 20 rows keeps a paged list within its
        // first page.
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
    if (m_paged) {
        // The database sorts: by the column, then as the statement orders, then by the key.
        SqlOrder sorted(m_fields.at(f), order);
        // The sorted column is left out of the terms that follow: a statement ordered by Date,
        // Name and sorted by Name gives Name, Date.
        for (const SqlOrder::Term &t : m_paged->order().terms())
            if (t.column.compare(m_fields.at(f), Qt::CaseInsensitive) != 0)
                sorted.then(t.column, t.direction);
        beginResetModel();
        m_paged->setUserSort(m_fields.at(f), m_fieldTypes.value(f) == QMetaType::QString,
                             engineOf(m_db) == Engine::Postgres);
        m_order = sorted;
        // The cached pages hold rows in the old order. The count and the sums stay, as sorting
        // does not change which rows belong to the list.
        m_pages.clear();
        m_recent.clear();
        endResetModel();
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before the rows move, since these indexes (a view's selection, for example) are mapped
    // to the new rows afterwards.
    const QModelIndexList before = persistentIndexList();
    // Remember which stored row each persistent index pointed at.
    QList<int> order0(m_rows.size());
    for (int i = 0; i < order0.size(); ++i)
        order0[i] = i;
    // Row numbers are sorted instead of the rows. Descending order tests c > 0 rather than
    // reversing the result, so equal rows keep their earlier order both ways; nulls come last when
    // descending.
    std::stable_sort(order0.begin(), order0.end(), [&](int a, int b) {
        const int c = compareValues(m_rows.at(a).value(f), m_rows.at(b).value(f));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPos(m_rows.size());
    for (int i = 0; i < order0.size(); ++i) {
        sorted.append(m_rows.at(order0.at(i)));
        // newPos is the inverse of order0. Sorting 30, 10, 20 gives order0 = 1, 2, 0 and newPos =
        // 2, 0, 1, so an index on the 30 moves from row 0 to row 2.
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
    // A table has no child rows, so a valid parent gets 0, as Qt's model rules ask.
    if (parent.isValid())
        return 0;
    return m_paged ? m_count : static_cast<int>(m_rows.size());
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
    case Qt::EditRole:
        // Edited as text: the window reads what was typed.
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

void GridModel::setEditable(const QString &field,
                            std::function<void(int row, const QString &text)> commit)
{
    // Kept by field name and not by column number, so the setting still holds after the columns
    // are replaced.
    m_editable.insert(field.toLower(), std::move(commit));
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_columns.size() &&
        m_editable.contains(m_columns.at(index.column()).field.toLower()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Hands the typed text to the function registered for the field and stores nothing itself;
// setValue is what changes a row and emits dataChanged. True means that the function was called,
// not that it accepted the text.
bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= m_columns.size())
        return false;
    const auto commit = m_editable.constFind(m_columns.at(index.column()).field.toLower());
    if (commit == m_editable.constEnd())
        return false;
    (*commit)(index.row(), value.toString());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    // Makes the first click on a header sort upwards.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}
