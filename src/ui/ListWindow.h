#pragma once

#include "GridColumn.h"
#include "ShopDialog.h"
#include "SqlFilter.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class DateRange;
class DropDownSearch;
class FooterGrid;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class PinyinComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Session;

// A statement with its bound values, as a list window's search builds it.
struct ListQuery
{
    QString statement;
    QVariantList values;
};

// What a list window is made of, as data.
struct ListWindowSetup
{
    QString className; // the window's objectName
    QString caption;
    QList<GridColumn> columns;
    QString gridName = QStringLiteral("GridEh");
    QString templateName;   // the list print template
    QString shortcutNotice; // "常用快捷键"; empty: the standard five lines
    bool sortable = false;  // clicking a title sorts
    QString layoutIni;      // e.g. "GridColumns.ini": personal layout under TempIni
};

// The frame every list window (histories, queries, records) is built on: a filter bar the
// window fills, "查询(F1)" (F1), "清除(&C)", the window's own buttons, a menu button with
// "1.精确查询" and the other items the window adds, and the grid with its footer. A window
// derives from it (or configures it) and supplies its filters, its statement (buildQuery or
// setQueryBuilder), columns, template name and buttons.
class ListWindow : public ShopDialog
{
    Q_OBJECT
public:
    ListWindow(Session &session, const ListWindowSetup &setup, QWidget *parent = nullptr);

    Session &session() const { return m_session; }
    const ListWindowSetup &setup() const { return m_setup; }
    FooterGrid *grid() const { return m_grid; }

    // --- filter bar ---------------------------------------------------------------------------
    // Adds a labelled filter in the next place of the bar (a fixed number of filters per row);
    // the widget's objectName should be set by the caller. Filters added here are emptied by
    // "清除(&C)" (text boxes, drop-down searches, pinyin boxes, date ranges).
    void addFilter(const QString &label, QWidget *widget);
    // A date range added to the bar (and reset by "清除(&C)").
    DateRange *addDateRange(const QString &fromCaption, const QString &toCaption);
    void setFiltersPerRow(int count);
    // The bar's layout, for windows that place controls themselves.
    QGridLayout *filterLayout() const { return m_filterLayout; }
    // Something "清除(&C)" should reset that was not added with addFilter.
    void registerFilter(QWidget *widget);
    // Filters of the bar, named by their columns: a text box, a pinyin box filled from the
    // dictionary kind when the window is first shown, and the name box whose Enter runs the
    // drop-down search over `table` (with the program's extra condition). addBarFilters puts
    // their conditions into a search.
    QLineEdit *addLineFilter(const QString &label, const QString &column);
    PinyinComboBox *addChoiceFilter(const QString &label, const QString &column,
                                    const QString &kind);
    // A pinyin box of the staff whose flag column (such as "ywy_bs") is "1".
    PinyinComboBox *addStaffFilter(const QString &label, const QString &column,
                                   const QString &flagColumn);
    DropDownSearch *addNameSearch(const QString &label, const QString &column, const QString &table,
                                  const QString &extraCondition = {});
    // Makes a filter of the bar match through another table: its condition on `column` is put
    // into `scope`, a program constant where "%1" stands for it (for example "EXISTS (SELECT 1
    // FROM Header h WHERE h.zvcode = Lines.zvcode AND %1)" with the column "h.zdy").
    void matchThrough(QWidget *box, const QString &column, const QString &scope);

    // --- buttons and menu -----------------------------------------------------------------------
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    // A button beside "查询(F1)" / "清除(&C)". With a right code it is disabled when shown to a
    // user who does not hold the right.
    QPushButton *addButton(const QString &caption, const QString &objectName,
                           std::function<void()> onClick = {}, const QString &rightCode = {});
    // The usual export button: grid_export of the grid.
    QPushButton *addExportButton(const QString &caption = QStringLiteral("导出EXCEL"),
                                 const QString &objectName = QStringLiteral("exportButton"));
    // The usual print button: printList().
    QPushButton *addPrintButton(const QString &caption = QStringLiteral("打印清单"),
                                const QString &objectName = QStringLiteral("printButton"));

    // Menu items, in the order the window adds them.
    QAction *addExactMatchItem(const QString &text = QStringLiteral("1.精确查询"));
    QAction *addDesignItem(const QString &text = QStringLiteral("2.设计报表"),
                           const QString &templateName = {});
    QAction *addToggleItem(const QString &text, bool checked);
    QAction *addShortcutItem(const QString &text = QStringLiteral("3.常用快捷键"));
    QAction *addCloseItem(const QString &text = QStringLiteral("4.关闭 (Esc)"));
    QAction *addMenuItem(const QString &text, std::function<void()> onTrigger);
    void addMenuSeparator();
    // "1.精确查询", "2.设计报表", "3.常用快捷键", "4.关闭 (Esc)".
    void addStandardMenu();

    // Whether "1.精确查询" is ticked.
    bool exactMatch() const;
    // A text filter that is exact or "contains" by the "1.精确查询" tick.
    void addTextFilter(SqlFilter &filter, const QStringList &columns, const QString &text) const;
    // A name filter (the column, its _jm and _wbjm) by the tick.
    void addNameFilter(SqlFilter &filter, const QString &column, const QString &text) const;
    // The same on a document table indexed by its party names (the sales and purchase headers).
    void addPartyNameFilter(SqlFilter &filter, const QString &table, const QString &column,
                            const QString &text) const;
    // A new filter for this window's engine, starting with oper_zv = the shop.
    SqlFilter shopFilter() const;
    // The conditions of the filters added with addLineFilter, addChoiceFilter and addNameSearch,
    // in the order they were added: each column equals or contains its box's text (by the
    // "1.精确查询" tick), the name column also by its initials; blank boxes add nothing.
    void addBarFilters(SqlFilter &filter) const;

    // The standard shortcut notice of list windows (查询 F1, 清除 Alt+C, 关闭窗口 Esc,
    // 锁定系统 Win+Del, 强制退出 Win+F4), one numbered line each, aligned with blanks.
    static QString standardShortcutNotice();

    // --- searching ---------------------------------------------------------------------------
    // The SELECT list of the window's columns, after the fields the statement needs besides them
    // (by default "id"); each field once, in that order.
    // A column with an expression is selected as "(expression) AS field"; one the window
    // computes is left out.
    QString selectList(const QStringList &extraFields = {QStringLiteral("id")}) const;
    // SELECT <selectList> FROM <table><the filter's WHERE> ORDER BY <order>, with the filter's
    // values.
    ListQuery selectFrom(const QString &table, const SqlFilter &filter,
                         const QString &order = QStringLiteral("id DESC"),
                         const QStringList &extraFields = {QStringLiteral("id")}) const;
    // For windows described as data: the statement of the search (nothing: do not search, the
    // builder has told the user why).
    void setQueryBuilder(std::function<std::optional<ListQuery>()> builder);
    // Runs the search; false when the statement failed (shown in the error box) or was refused.
    bool search();
    // Empties the filters added to the bar.
    virtual void clearFilters();

    // --- commands ------------------------------------------------------------------------------
    void exportGrid();
    // Printing (a hook; the printing subsystem connects to the signal) and report design
    // (opens the designer on the template, previewing with the grid's rows).
    virtual void printList();
    virtual void designReport(const QString &templateName);
    void showShortcutNotice();

Q_SIGNALS:
    void printRequested(const QString &templateName);
    void designRequested(const QString &templateName);
    // After every search (the grid holds the result).
    void searched();

protected:
    // The statement of a search; the default asks the query builder.
    virtual std::optional<ListQuery> buildQuery();
    void firstShow() override;
    // Area under the grid (a second grid of lines, legends).
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    // The row of buttons.
    QHBoxLayout *buttonLayout() const { return m_buttonLayout; }

private:
    Session &m_session;
    ListWindowSetup m_setup;
    FooterGrid *m_grid;
    QGridLayout *m_filterLayout;
    QHBoxLayout *m_buttonLayout;
    QVBoxLayout *m_bodyLayout;
    QPushButton *m_searchButton;
    QPushButton *m_clearButton;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    QAction *m_exactAction = nullptr;
    int m_filterCount = 0;
    int m_extraButtons = 0;
    int m_filtersPerRow = 4;
    QList<QWidget *> m_filters;
    // A pinyin box of the filter bar and where its list comes from.
    struct ChoiceFilter
    {
        PinyinComboBox *box;
        QString table, column, condition; // condition binds `value`
        QString value;
    };
    QList<ChoiceFilter> m_choiceFilters;
    PinyinComboBox *addChoice(const QString &label, const QString &column, ChoiceFilter source);
    struct ColumnFilter
    {
        QWidget *box;
        QString column;
        bool name;     // the column, its _jm and _wbjm
        QString scope; // see matchThrough
    };
    QList<ColumnFilter> m_columnFilters;
    QList<QPair<QWidget *, QString>> m_rightButtons;
    std::function<std::optional<ListQuery>()> m_builder;
};
