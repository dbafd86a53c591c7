/*
 * Joins a table view, a model, a footer bar and an outer scroll bar into one grid widget. A load
 * either pages its statement or reads it whole, and both ways end in afterLoad(), which keeps the
 * statement for reload(), sorts again, picks the first row and emits loaded(). A changed sort
 * marker in the header drives sorting: its signal handler stores the sort state and sorts the
 * model. Columns are addressed by design position, the header's logical index, while their visual
 * order lives in the header alone. Columns must be set before a layout is restored, because saved
 * entries are matched to existing columns.
 */
#include "FooterGrid.h"

#include "BusyCursor.h"
#include "ColumnIndex.h"
#include "FooterBar.h"
#include "GridModel.h"
#include "PagedQuery.h"
#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <malloc.h>

namespace {

const QString kLayoutGroup = QStringLiteral("GridColumns");
const QString kKey = QStringLiteral("id");
// Rows held beyond which closing the grid gives the freed memory back to the system.
constexpr int kTrimRows = 5000;

} // namespace

FooterGrid::FooterGrid(QWidget *parent) : QWidget(parent), m_model(new GridModel(this))
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *rows = m_view->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *h = m_view->horizontalHeader();
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setSectionsClickable(false);
    h->setSortIndicatorShown(false);
    // Section -1 stands for no sort column. The change signal is connected further down, so this
    // call starts no sort.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    setAlternateColour(QColor(255, 248, 230));

    m_footer = new FooterBar(m_view, m_model, this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->hide();
    // The view's own horizontal scroll bar would sit between the rows and the footer; this one
    // sits under the footer and drives the view's.
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_scroll);

    auto repaintFooter = [this] { m_footer->update(); };
    // Hiding a section reports a new size of 0. That is not recorded, so m_widths keeps the width
    // from when the column was shown, and saveLayout can write it for a hidden column.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        if (newSize > 0)
            m_widths.insert(logical, newSize);
        m_footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(h, &QHeaderView::sectionCountChanged, this, repaintFooter);
    connect(h, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        m_sortColumn = logical;
        m_sortOrder = order;
        // Removing the marker changes only the stored sort state; the rows stay in their present
        // order.
        if (logical < 0)
            return;
        if (!m_model->isPaged()) {
            m_model->sortRows(logical, order);
            return;
        }
        // The database sorts a paged list; the current row is found again by its key.
        BusyCursor busy;
        // The key has to be read before sorting, because afterwards the same row number can belong
        // to another record.
        const QVariant key = currentValue(kKey);
        m_model->sortRows(logical, order);
        const int row = m_model->pagedPosition(key);
        // If the key is not found, the first row becomes current; in an empty list -1 clears the
        // selection.
        setCurrentRow(row >= 0 ? row : (rowCount() > 0 ? 0 : -1));
    });
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        m_scroll->setRange(min, max);
        m_scroll->setPageStep(m_view->horizontalScrollBar()->pageStep());
        // The range is empty while the columns fit the viewport, so the outer bar appears only
        // when there is something to scroll.
        m_scroll->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, this, [this](int v) {
        m_scroll->setValue(v);
        m_footer->update();
    });
    // The two bars now set each other. The loop ends because a scroll bar emits valueChanged only
    // when its value really changes.
    connect(m_scroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT activated(index.row());
    });
    // Key presses go to the view and not to this widget, so eventFilter has to watch the view to
    // catch Enter.
    m_view->installEventFilter(this);
    setFocusProxy(m_view);
}

FooterGrid::~FooterGrid()
{
    // A large list leaves much freed memory in the heap; give it back once the window that
    // held the grid is gone.
    if (m_largest >= kTrimRows)
        QTimer::singleShot(0, qApp, [] { malloc_trim(0); });
}

// --- design ---------------------------------------------------------------------------------

void FooterGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    // Widths and sort column are stored by design position, which can mean a different column in
    // the new design. Both are reset before the new widths are applied.
    m_widths.clear();
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    applyDesign();
}

const QList<GridColumn> &FooterGrid::columns() const
{
    return m_model->columns();
}

QStringList FooterGrid::columnFields() const
{
    QStringList out;
    for (const GridColumn &c : m_model->columns())
        out << c.field;
    return out;
}

void FooterGrid::applyDesign()
{
    QHeaderView *h = m_view->horizontalHeader();
    const QList<GridColumn> &cols = m_model->columns();
    for (int i = 0; i < cols.size() && i < h->count(); ++i) {
        // Resizing comes before hiding, so that the resize signal can carry the design width into
        // m_widths; a section that is already hidden is resized without a signal.
        h->resizeSection(i, widthFor(cols.at(i)));
        h->setSectionHidden(i, !cols.at(i).visible);
    }
    updateFooter();
}

int FooterGrid::widthFor(const GridColumn &column) const
{
    // The design width counts digits. If '0' is 7 pixels wide, a width of 12 gives 7 * 12 + 10 =
    // 94 pixels; a width of 0 or less counts as 1 and gives 17.
    return fontMetrics().horizontalAdvance(QLatin1Char('0')) * qMax(1, column.width) + 10;
}

void FooterGrid::setComputedColumn(const QString &field, std::function<QVariant(int)> value)
{
    m_model->setComputed(field, std::move(value));
    updateFooter();
}

void FooterGrid::setSortable(bool sortable)
{
    m_sortable = sortable;
    QHeaderView *h = m_view->horizontalHeader();
    h->setSectionsClickable(sortable);
    // A grid that users cannot sort still shows the marker while it is sorted by sortBy or by a
    // restored layout.
    h->setSortIndicatorShown(sortable || m_sortColumn >= 0);
}

bool FooterGrid::isSortable() const
{
    return m_sortable;
}

void FooterGrid::setRowColours(std::function<RowColours(int)> colours)
{
    m_model->setRowColours(std::move(colours));
    m_view->viewport()->update();
}

void FooterGrid::setSelectionColours(const QColor &background, const QColor &foreground)
{
    QPalette p = m_view->palette();
    // The inactive group is set as well, so that the selected row keeps these colours while
    // another window is active.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, background);
        p.setColor(group, QPalette::HighlightedText, foreground);
    }
    m_view->setPalette(p);
}

void FooterGrid::setAlternateColour(const QColor &colour)
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::AlternateBase, colour);
    m_view->setPalette(p);
}

void FooterGrid::setFooterAlwaysVisible(bool always)
{
    m_footerAlways = always;
    updateFooter();
}

// --- columns at run time ----------------------------------------------------------------------

void FooterGrid::setColumnHidden(int column, bool hidden)
{
    // Positions outside the header are ignored, so hiding by the name of a field that has no
    // column changes nothing.
    if (column >= 0 && column < m_view->horizontalHeader()->count())
        m_view->horizontalHeader()->setSectionHidden(column, hidden);
    m_footer->update();
}

bool FooterGrid::isColumnHidden(int column) const
{
    // A column that does not exist counts as hidden, which also keeps columnWidth from asking the
    // header about it.
    return column < 0 || column >= m_view->horizontalHeader()->count() ||
           m_view->horizontalHeader()->isSectionHidden(column);
}

void FooterGrid::setColumnHidden(const QString &field, bool hidden)
{
    setColumnHidden(m_model->columnOf(field), hidden);
}

bool FooterGrid::isColumnHidden(const QString &field) const
{
    return isColumnHidden(m_model->columnOf(field));
}

QList<int> FooterGrid::visualOrder() const
{
    const QHeaderView *h = m_view->horizontalHeader();
    QList<int> out;
    for (int v = 0; v < h->count(); ++v)
        out << h->logicalIndex(v);
    return out;
}

int FooterGrid::columnWidth(int column) const
{
    // The header gives size 0 for a hidden section, so the last recorded width is returned
    // instead, or 0 if none was recorded.
    if (isColumnHidden(column))
        return m_widths.value(column, 0);
    return m_view->horizontalHeader()->sectionSize(column);
}

void FooterGrid::setColumnWidth(int column, int pixels)
{
    if (column >= 0 && column < m_view->horizontalHeader()->count())
        m_view->horizontalHeader()->resizeSection(column, pixels);
}

void FooterGrid::moveColumn(int fromVisual, int toVisual)
{
    m_view->horizontalHeader()->moveSection(fromVisual, toVisual);
}

// --- data -------------------------------------------------------------------------------------

Status FooterGrid::load(const QSqlDatabase &db, const QString &statement,
                        const QVariantList &values)
{
    BusyCursor busy;
    if (m_paging) {
        if (const auto paged = PagedQuery::fromStatement(statement, values, kKey)) {
            // Both values are taken before setPaged, since the model's fields are the new
            // statement's afterwards. Comparing the two lists shows whether an undesigned grid now
            // has other columns and needs default widths.
            const bool newColumns = !m_model->hasDesign();
            const QStringList before = m_model->fields();
            // There are three outcomes. An empty result falls through to reading the whole
            // statement below, a failure closes the grid and is returned, and a success finishes
            // in afterLoad.
            if (const auto done = m_model->setPaged(db, *paged)) {
                if (!*done) {
                    clear();
                    return *done;
                }
                afterLoad(newColumns && before != m_model->fields(), statement, values);
                return {};
            }
        }
    }
    auto q = sql::exec(db, statement, values);
    if (!q) {
        // This drops the statement along with the rows, so after a failed load reload() refuses
        // until rows are loaded or shown again.
        clear();
        return Status::failure(q.error());
    }
    const QSqlRecord record = q->record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    setRows(fields, GridModel::readRows(*q), statement, values);
    return {};
}

void FooterGrid::showRows(const QStringList &fields, QList<QVariantList> rows)
{
    setRows(fields, std::move(rows), QString(), QVariantList());
}

void FooterGrid::showRows(const QStringList &fields, QList<QVariantList> rows,
                          const QString &statement, const QVariantList &values)
{
    setRows(fields, std::move(rows), statement, values);
}

void FooterGrid::setRows(const QStringList &fields, QList<QVariantList> rows,
                         const QString &statement, const QVariantList &values)
{
    // An undesigned grid shows the statement's fields; new fields get the default widths.
    const bool newColumns = !m_model->hasDesign() && fields != m_model->fields();
    m_model->setData(fields, std::move(rows));
    afterLoad(newColumns, statement, values);
}

void FooterGrid::afterLoad(bool newColumns, const QString &statement, const QVariantList &values)
{
    m_largest = qMax(m_largest, rowCount());
    m_open = true;
    m_statement = statement;
    m_values = values;
    if (newColumns)
        applyDesign();
    // Sorting has to come before the first row is made current, so that row 0 is the top of the
    // sorted list and not of the order in which the rows arrived.
    if (m_sortColumn >= 0)
        m_model->sortRows(m_sortColumn, m_sortOrder);
    setCurrentRow(rowCount() > 0 ? 0 : -1);
    updateFooter();
    // Emitted last, so that listeners find the statement, sort order, current row and footer
    // already in place.
    Q_EMIT loaded();
}

Status FooterGrid::reload(const QSqlDatabase &db)
{
    if (!m_open)
        return Status::failure(QStringLiteral("列表尚未打开"));
    const int row = currentRow();
    // load() takes its arguments by reference, and clear() or afterLoad() overwrites the members
    // while it runs, so copies are passed instead of the members themselves.
    const QString statement = m_statement;
    const QVariantList values = m_values;
    Status s = load(db, statement, values);
    if (!s)
        return s;
    // The load has made row 0 current, so the old position is set again here. It is the position
    // that is kept, not the record: row 9 in a list that now has 6 rows becomes row 5.
    if (row >= 0 && rowCount() > 0)
        setCurrentRow(qMin(row, rowCount() - 1));
    return s;
}

void FooterGrid::clear()
{
    // The sort state and the recorded widths are not reset here, so the next load is sorted by the
    // same column again.
    m_model->clearData();
    m_open = false;
    m_statement.clear();
    m_values.clear();
    updateFooter();
    Q_EMIT loaded();
}

bool FooterGrid::isOpen() const
{
    return m_open;
}

int FooterGrid::rowCount() const
{
    return m_model->rowCount();
}

QString FooterGrid::statement() const
{
    return m_statement;
}

QVariantList FooterGrid::statementValues() const
{
    return m_values;
}

QStringList FooterGrid::fields() const
{
    return m_model->fields();
}

QVariant FooterGrid::value(int row, const QString &field) const
{
    return m_model->value(row, field);
}

QString FooterGrid::displayText(int row, const QString &field) const
{
    const int c = m_model->columnOf(field);
    if (c >= 0)
        return m_model->displayText(row, c);
    // A field without a column can still be read from the row; it is formatted with an empty
    // format.
    return format_grid_value(m_model->value(row, field), QString());
}

QString FooterGrid::displayText(int row, int column) const
{
    return m_model->displayText(row, column);
}

QVariant FooterGrid::columnValue(int row, int column) const
{
    return m_model->columnValue(row, column);
}

void FooterGrid::setEditableColumn(const QString &field,
                                   std::function<void(int row, const QString &text)> commit)
{
    m_model->setEditable(field, std::move(commit));
    // The constructor switched in-place editing off for the whole view, so it has to be switched
    // on here once a column accepts edits.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
}

void FooterGrid::setValue(int row, const QString &field, const QVariant &value)
{
    m_model->setValue(row, field, value);
    // The new value may belong to a summed column, so the footer is painted again with it.
    m_footer->update();
}

int FooterGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void FooterGrid::setCurrentRow(int row)
{
    QItemSelectionModel *sel = m_view->selectionModel();
    // Every row outside the list, -1 included, clears both the selection and the current index,
    // after which currentRow() returns -1.
    if (row < 0 || row >= rowCount()) {
        sel->clear();
        return;
    }
    // The first shown column, so that the current cell is a visible one.
    int column = 0;
    const QHeaderView *h = m_view->horizontalHeader();
    // The loop goes by visual position, so a moved column counts where the user sees it. If all
    // columns are hidden, column 0 stays chosen.
    for (int v = 0; v < h->count(); ++v) {
        if (!h->isSectionHidden(h->logicalIndex(v))) {
            column = h->logicalIndex(v);
            break;
        }
    }
    const QModelIndex index = m_model->index(row, column);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

bool FooterGrid::moveToKey(const QVariant &key)
{
    int row = -1;
    if (m_model->isPaged()) {
        // A paged list is asked for the key's position directly, so its rows need not be walked
        // one by one.
        row = m_model->pagedPosition(key);
    } else {
        // Keys are compared as text, so the number 42 finds a row whose key is the string "42".
        // The first match ends the loop.
        const QString wanted = key.toString();
        for (int r = 0; r < rowCount() && row < 0; ++r)
            if (m_model->value(r, kKey).toString() == wanted)
                row = r;
    }
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void FooterGrid::setPaging(bool paging)
{
    // This takes effect at the next load; rows already in the grid stay paged or whole as they
    // are.
    m_paging = paging;
}

bool FooterGrid::isPaged() const
{
    return m_model->isPaged();
}

int FooterGrid::rowsHeld() const
{
    return m_model->rowsHeld();
}

Status
FooterGrid::readFields(const QStringList &fields,
                       const std::function<void(int row, const QVariantList &values)> &row) const
{
    const int count = rowCount();
    if (!m_model->isPaged()) {
        // One list is reused for all rows, so a callback that wants to keep the values must copy
        // them.
        QVariantList values;
        for (int r = 0; r < count; ++r) {
            values.clear();
            for (const QString &f : fields)
                values.append(m_model->value(r, f));
            row(r, values);
        }
        return {};
    }
    // Positions are counted here as the rows arrive. If the statement now returns fewer rows than
    // the grid counted, the callback simply runs fewer times.
    int position = 0;
    bool full = false;
    const Status read = m_model->pagedQuery()->readFields(
        m_model->database(), m_model->pagedOrder(), 5000, fields, [&](const QVariantList &values) {
            if (position >= count) { // rows added after the list was counted
                full = true;
                return false;
            }
            row(position++, values);
            return true;
        });
    // Stopping at the counted length is a success whatever the interrupted read reports, because
    // the counted rows have been delivered. With 100 rows counted, row 101 sets the flag and is
    // not passed on.
    return full ? Status() : read;
}

const std::optional<PagedQuery> &FooterGrid::pagedQuery() const
{
    return m_model->pagedQuery();
}

const SqlOrder &FooterGrid::pagedOrder() const
{
    return m_model->pagedOrder();
}

QSqlDatabase FooterGrid::database() const
{
    return m_model->database();
}

bool FooterGrid::locate(const QString &field, const QString &prefix)
{
    for (int r = 0; r < rowCount(); ++r) {
        // The search starts at the top and not at the current row, so repeating it with the same
        // text finds the same row again.
        if (m_model->value(r, field).toString().startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

QString FooterGrid::footerText(const QString &field) const
{
    const int column = m_model->columnOf(field);
    // This is the rule the bar applies while painting, so callers get no sum that the user cannot
    // see.
    if (FooterBar::withheld(m_view, m_model, column))
        return {};
    return m_model->footerText(column);
}

bool FooterGrid::isFooterVisible() const
{
    // isHidden reads the footer's own flag, so the answer is right even before the window is
    // shown, when isVisible would still be false.
    return !m_footer->isHidden();
}

void FooterGrid::updateFooter()
{
    bool any = false;
    for (const GridColumn &c : m_model->columns())
        any = any || c.footer != FooterKind::None;
    // At least one column must have a footer kind; without one the bar stays hidden even when it
    // is set to be always visible.
    m_footer->setVisible(any && (m_footerAlways || rowCount() > 0));
    m_footer->update();
}

// --- layouts ----------------------------------------------------------------------------------

void FooterGrid::setLayoutStore(const QString &iniPath, const QString &key)
{
    m_layoutFile = iniPath;
    m_layoutKey = key;
    // QSettings treats slashes as separators between groups, so they are replaced to keep this a
    // single name: "Form/List" becomes "Form_List".
    m_layoutKey.replace(u'/', u'_').replace(u'\\', u'_');
    restoreLayout();
}

QString FooterGrid::layoutFile() const
{
    return m_layoutFile;
}

bool FooterGrid::saveLayout() const
{
    if (m_layoutFile.isEmpty())
        return false;
    // The folder is created first, so that a first save also works where it does not exist yet.
    if (!QDir().mkpath(QFileInfo(m_layoutFile).absolutePath()))
        return false;
    QSettings s(m_layoutFile, QSettings::IniFormat);
    s.beginGroup(kLayoutGroup);
    const QHeaderView *h = m_view->horizontalHeader();
    QStringList columns;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        // Entries are written in visual order as field, width and shown flag: a shown column qty
        // of 80 pixels becomes "qty:80:1", and "qty:80:0" when hidden.
        columns << m_model->columns().at(logical).field + u':' +
                       QString::number(columnWidth(logical)) + u':' +
                       (h->isSectionHidden(logical) ? u'0' : u'1');
    }
    s.setValue(m_layoutKey + QStringLiteral(".Columns"), columns);
    QString sort;
    if (m_sortColumn >= 0 && m_sortColumn < m_model->columns().size())
        sort =
            m_model->columns().at(m_sortColumn).field +
            (m_sortOrder == Qt::AscendingOrder ? QStringLiteral(":asc") : QStringLiteral(":desc"));
    // The text is written even when it is empty, so that an unsorted grid replaces a sort saved
    // earlier.
    s.setValue(m_layoutKey + QStringLiteral(".Sort"), sort);
    s.setValue(m_layoutKey + QStringLiteral(".RowHeight"),
               m_view->verticalHeader()->defaultSectionSize());
    s.endGroup();
    // sync() writes the file now, so that the status checked next covers the write itself.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool FooterGrid::resetLayout() const
{
    if (m_layoutFile.isEmpty())
        return false;
    // The whole file goes, with the entries of every key stored in it. A file that is already
    // absent counts as success, and the grid on screen keeps its present layout.
    return !QFile::exists(m_layoutFile) || QFile::remove(m_layoutFile);
}

bool FooterGrid::restoreLayout()
{
    if (m_layoutFile.isEmpty() || !QFile::exists(m_layoutFile))
        return false;
    QSettings s(m_layoutFile, QSettings::IniFormat);
    s.beginGroup(kLayoutGroup);
    const QStringList columns = s.value(m_layoutKey + QStringLiteral(".Columns")).toStringList();
    const QString sort = s.value(m_layoutKey + QStringLiteral(".Sort")).toString();
    const int rowHeight = s.value(m_layoutKey + QStringLiteral(".RowHeight"), 0).toInt();
    s.endGroup();
    // With no column entries under this key nothing is applied, not even the sort or the row
    // height.
    if (columns.isEmpty())
        return false;
    QHeaderView *h = m_view->horizontalHeader();
    int target = 0;
    for (const QString &entry : columns) {
        const QStringList parts = entry.split(u':');
        if (parts.size() != 3)
            continue;
        const int logical = m_model->columnOf(parts.at(0));
        if (logical < 0 || logical >= h->count())
            continue;
        // The target advances only for entries that match a column, so a saved column that is gone
        // leaves no gap. With columns A, B, C and saved entries C, A the order becomes C, A, B:
        // columns without an entry end up last.
        h->moveSection(h->visualIndex(logical), target++);
        const int width = parts.at(1).toInt();
        if (width > 0) {
            h->resizeSection(logical, width);
            // Resizing a hidden section emits no signal, so the width is recorded here as well;
            // otherwise the next save could lose it.
            m_widths.insert(logical, width);
        }
        h->setSectionHidden(logical, parts.at(2) == u"0");
    }
    // A missing row height reads as 0 and falls outside the range, which keeps the present height.
    if (rowHeight >= 8 && rowHeight <= 200)
        m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    const QStringList sortParts = sort.split(u':');
    const int sortColumn = sortParts.size() == 2 ? m_model->columnOf(sortParts.at(0)) : -1;
    if (sortColumn >= 0) {
        h->setSortIndicatorShown(true);
        // A changed marker runs the handler connected in the constructor, which stores the sort
        // column and order. That is why a layout restored before the first load still sorts the
        // rows once they arrive.
        h->setSortIndicator(sortColumn,
                            sortParts.at(1) == u"desc" ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    m_footer->update();
    return true;
}

QString FooterGrid::sortField() const
{
    if (m_sortColumn < 0 || m_sortColumn >= m_model->columns().size())
        return {};
    return m_model->columns().at(m_sortColumn).field;
}

Qt::SortOrder FooterGrid::sortOrder() const
{
    return m_sortOrder;
}

void FooterGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    const int column = m_model->columnOf(field);
    QHeaderView *h = m_view->horizontalHeader();
    if (column < 0) {
        // A field without a column means unsorted: the marker goes, while the rows keep their
        // present order.
        h->setSortIndicator(-1, Qt::AscendingOrder);
        h->setSortIndicatorShown(m_sortable);
        return;
    }
    h->setSortIndicatorShown(true);
    // Setting the marker to the values it already has emits no signal, so the rows are sorted
    // directly in that case, for example after setValue changed some of them.
    if (h->sortIndicatorSection() == column && h->sortIndicatorOrder() == order)
        m_model->sortRows(column, order);
    else
        h->setSortIndicator(column, order);
}

QTableView *FooterGrid::view() const
{
    return m_view;
}

QHeaderView *FooterGrid::header() const
{
    return m_view->horizontalHeader();
}

bool FooterGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the keypad carries the keypad modifier, so that one is masked out. With Ctrl,
        // Shift or Alt held, the key goes on to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (currentRow() >= 0)
                Q_EMIT activated(currentRow());
            // Plain Enter is consumed even when there is no current row, so the view's own
            // handling of it does not run.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int column_index(const FooterGrid &grid, const QString &name)
{
    // The names come from the design and not from the header, so hiding or moving a column does
    // not change its position.
    return column_index(grid.columnFields(), name);
}
