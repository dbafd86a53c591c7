#pragma once

#include "GridColumn.h"
#include "PagedQuery.h"
#include "Result.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>

class QHeaderView;
class QScrollBar;
class QTableView;
class FooterBar;
class GridModel;

// The colours of one row; an invalid colour keeps the grid's own.
struct RowColours
{
    QColor background;
    QColor foreground;
};

// A read-only data grid with a footer row (labels, row count, sums) that stays aligned with the
// columns while they are resized, moved or hidden. A statement that has an `id` field and is
// ordered by plain columns is read a page at a time as the view needs rows, in its order and
// then by `id`, with its row count and footer sums from the database; other statements and
// rows given by the window are held whole. Values are read by field name. Column layouts (order,
// widths, visibility, sort marker) can be saved to and restored from an ini file under the section
// "GridColumns".
class FooterGrid : public QWidget
{
    Q_OBJECT
public:
    explicit FooterGrid(QWidget *parent = nullptr);
    ~FooterGrid() override;

    // --- design -------------------------------------------------------------------------------
    // The columns as designed. Without columns the grid shows every field of what it loads,
    // titled by the field name.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;
    // The designed columns' field names, in design order (the positions column_index gives).
    QStringList columnFields() const;
    // A column whose value the window computes (for example a row number); the field need not
    // exist in the statement.
    void setComputedColumn(const QString &field, std::function<QVariant(int row)> value);
    // Clicking a column title sorts by it: ascending, then descending, with the marker shown.
    void setSortable(bool sortable);
    bool isSortable() const;
    // Colours of each row (shortage or overstock rows), asked while painting.
    void setRowColours(std::function<RowColours(int row)> colours);
    // Colours of selected cells (default: the style's).
    void setSelectionColours(const QColor &background, const QColor &foreground);
    // The background of every second row (default RGB 255, 248, 230).
    void setAlternateColour(const QColor &colour);
    // By default the footer shows only while the grid has rows.
    void setFooterAlwaysVisible(bool always);

    // --- columns at run time (by design position, see column_index) ----------------------------
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    void setColumnHidden(const QString &field, bool hidden);
    bool isColumnHidden(const QString &field) const;
    // The design positions of the columns in the order they are shown.
    QList<int> visualOrder() const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int pixels);
    void moveColumn(int fromVisual, int toVisual);

    // --- data ---------------------------------------------------------------------------------
    // Runs the statement with its bound values (paged when it can be, see above); the first row
    // becomes current. On failure the grid is left closed and the message comes back.
    Status load(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
    // Shows rows computed elsewhere (for example a server procedure's result) as if a statement
    // had returned them: `fields` in order, one list of values per row. The grid is open
    // without a statement afterwards (reload fails).
    void showRows(const QStringList &fields, QList<QVariantList> rows);
    // Shows rows read elsewhere that `statement` with `values` reads again on reload().
    void showRows(const QStringList &fields, QList<QVariantList> rows, const QString &statement,
                  const QVariantList &values);
    // Runs the last loaded statement again and keeps the current row position (or the last row
    // when there are fewer rows now).
    Status reload(const QSqlDatabase &db);
    // Whether statements may be paged (default: yes).
    void setPaging(bool paging);
    bool isPaged() const;
    // Rows held in memory now (all of them unless paged).
    int rowsHeld() const;
    // A paged grid's statement, the order it is read in and its database.
    const std::optional<PagedQuery> &pagedQuery() const;
    const SqlOrder &pagedOrder() const;
    QSqlDatabase database() const;
    // Reads `fields` of every row, in the list's order: `row` receives each row's position and
    // its values in the order of `fields` (invalid for a field the rows lack). A paged grid reads
    // its statement in a few large pages that it does not keep, so that a whole list can be
    // gone through at once without reading page after page through value().
    Status readFields(const QStringList &fields,
                      const std::function<void(int row, const QVariantList &values)> &row) const;
    // Makes the row whose `id` equals the key current; false when it is not in the list.
    bool moveToKey(const QVariant &key);
    // Closes the grid: no rows, no statement.
    void clear();
    bool isOpen() const;
    bool hasRows() const { return rowCount() > 0; }
    int rowCount() const;
    // The statement and values of the last load (empty when closed).
    QString statement() const;
    QVariantList statementValues() const;
    // Every field of the loaded statement, in its order.
    QStringList fields() const;

    // The value of a field (ignoring case; any field of the statement, shown or not) in a row of
    // the grid as it is sorted now. Invalid when the row or field does not exist.
    QVariant value(int row, const QString &field) const;
    QVariant currentValue(const QString &field) const { return value(currentRow(), field); }
    // The value as the grid shows it (formatted by the column's format).
    QString displayText(int row, const QString &field) const;
    // The same by design position (see column_index).
    QString displayText(int row, int column) const;
    QVariant columnValue(int row, int column) const;
    // Changes a value kept in the grid (for windows that edit rows before writing them).
    void setValue(int row, const QString &field, const QVariant &value);
    // Lets the user edit the column of `field` in place (typing starts an edit, as do F2 and a
    // double-click); what was typed goes to `commit` (row, text), which keeps it with setValue
    // or refuses it with a message.
    void setEditableColumn(const QString &field,
                           std::function<void(int row, const QString &text)> commit);

    int currentRow() const; // -1 when there is none
    void setCurrentRow(int row);
    // Moves to the first row whose field starts with the text, ignoring case; false if none.
    bool locate(const QString &field, const QString &prefix);

    // What the footer shows under the column of a field ("" when nothing).
    QString footerText(const QString &field) const;
    bool isFooterVisible() const;

    // --- layouts --------------------------------------------------------------------------------
    // Where this grid's personal layout lives: an ini file and the grid's key within the file's
    // section "GridColumns" (window class + "." + grid name). The saved layout, if any, is
    // applied at once, so set the columns first.
    void setLayoutStore(const QString &iniPath, const QString &key);
    QString layoutFile() const;
    // "保存个性设置": writes the current layout. False when the file cannot be written.
    bool saveLayout() const;
    // "恢复默认设置": deletes the layout file; the design layout returns at the next opening.
    bool resetLayout() const;
    // Applies the saved layout now (done by setLayoutStore); false when there is none.
    bool restoreLayout();

    // The sort column's field ("" when unsorted) and direction.
    QString sortField() const;
    Qt::SortOrder sortOrder() const;
    void sortBy(const QString &field, Qt::SortOrder order);

    QTableView *view() const;
    QHeaderView *header() const;

Q_SIGNALS:
    // Double-click or Enter on a row.
    void activated(int row);
    void currentRowChanged(int row);
    // After every load, reload or clear.
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setRows(const QStringList &fields, QList<QVariantList> rows, const QString &statement,
                 const QVariantList &values);
    // What every load ends with: the grid open on the statement, the first row current.
    void afterLoad(bool newColumns, const QString &statement, const QVariantList &values);
    void applyDesign();
    void updateFooter();
    int widthFor(const GridColumn &column) const;

    GridModel *m_model;
    QTableView *m_view;
    FooterBar *m_footer;
    QScrollBar *m_scroll;
    bool m_footerAlways = false;
    bool m_paging = true;
    int m_largest = 0; // the most rows ever shown
    bool m_open = false;
    bool m_sortable = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_statement;
    QVariantList m_values;
    QHash<int, int> m_widths; // last shown width of each column
    QString m_layoutFile;
    QString m_layoutKey;
};

// The position of the grid's first designed column whose field equals the name, ignoring case;
// -1 when there is none.
int column_index(const FooterGrid &grid, const QString &name);
