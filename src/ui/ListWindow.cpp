/*
 * Builds the common frame of a list window and turns its filter boxes into a bound SELECT shown in
 * the grid. The constructor lays out the bar, buttons and grid; the add methods then place widgets
 * and record them in lists that clearing, the first showing and addBarFilters walk through later.
 * A search asks buildQuery for a statement, which can be put together from shopFilter,
 * addBarFilters and selectFrom, and loads it into the grid. Choice lists and button rights wait
 * for firstShow, so filters and buttons have to be added before the window appears.
 */
#include "ListWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "Designer.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "Messages.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Rights.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The width of a text in columns of a fixed-width font: Chinese characters take two.
int textColumns(const QString &text)
{
    int n = 0;
    // Units from 0x2E80 up, where the CJK blocks begin, count as two. The loop sees UTF-16 units,
    // so a character stored as a surrogate pair counts as four.
    for (const QChar c : text)
        n += c.unicode() < 0x2E80 ? 1 : 2;
    return n;
}

} // namespace

ListWindow::ListWindow(Session &session, const ListWindowSetup &setup, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_setup(setup)
{
    setObjectName(setup.className);
    setCaption(setup.caption);

    auto *main = new QVBoxLayout(this);
    auto *filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("filterBar"));
    m_filterLayout = new QGridLayout(filterBar);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    main->addWidget(filterBar);

    m_buttonLayout = new QHBoxLayout;
    m_searchButton = new QPushButton(QStringLiteral("查询(F1)"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a filter box
    // could then click one.
    m_searchButton->setAutoDefault(false);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
    // F1 searches at once (a button's own shortcut would click it only after its animation).
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("searchShortcut"));
    connect(f1, &QShortcut::activated, this, [this] {
        // The shortcut goes past the button, so the button's enabled state has to be checked here
        // to hold for F1 too.
        if (m_searchButton->isEnabled())
            search();
    });
    m_clearButton = new QPushButton(QStringLiteral("清除(&C)"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setAutoDefault(false);
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearFilters(); });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("listMenu"));
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setText(QStringLiteral("功能菜单"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_buttonLayout->addWidget(m_searchButton);
    m_buttonLayout->addWidget(m_clearButton);
    m_buttonLayout->addStretch(1);
    m_buttonLayout->addWidget(m_menuButton);
    main->addLayout(m_buttonLayout);

    m_grid = new FooterGrid(this);
    m_grid->setObjectName(setup.gridName);
    m_grid->setColumns(setup.columns);
    m_grid->setSortable(setup.sortable);
    // The layout is stored under "className.gridName", which keeps windows sharing one ini file
    // apart. Without a file name no layout store is set.
    if (!setup.layoutIni.isEmpty())
        m_grid->setLayoutStore(session.tempIni(setup.layoutIni),
                               setup.className + u'.' + setup.gridName);
    main->addWidget(m_grid, 1);

    m_bodyLayout = new QVBoxLayout;
    main->addLayout(m_bodyLayout);
}

// --- filter bar -------------------------------------------------------------------------------

void ListWindow::addFilter(const QString &label, QWidget *widget)
{
    // Each filter takes two grid columns, label then widget. With four per row, the sixth filter
    // (count 5) gets row 1, its label in column 2 and its widget in column 3. A filter without a
    // label still leaves the label's column empty, so the widgets stay aligned.
    const int row = m_filterCount / m_filtersPerRow;
    const int column = (m_filterCount % m_filtersPerRow) * 2;
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, this);
        l->setBuddy(widget);
        m_filterLayout->addWidget(l, row, column, Qt::AlignRight);
    }
    m_filterLayout->addWidget(widget, row, column + 1);
    ++m_filterCount;
    registerFilter(widget);
}

DateRange *ListWindow::addDateRange(const QString &fromCaption, const QString &toCaption)
{
    auto *range = new DateRange(fromCaption, toCaption, this);
    range->setObjectName(QStringLiteral("dateRange"));
    // A date range takes a place of its own on the bar, spanning the rest of its row.
    const int row = (m_filterCount + m_filtersPerRow - 1) / m_filtersPerRow;
    // The row number is rounded up, so a partly filled row is left as it is and the range starts
    // on the next one. The span is doubled because each filter place is two columns wide.
    m_filterLayout->addWidget(range, row, 0, 1, m_filtersPerRow * 2, Qt::AlignLeft);
    // Counts the whole row as used. With five filters at four per row, the range goes to row 2 and
    // the count becomes 12, so the next filter opens row 3.
    m_filterCount = (row + 1) * m_filtersPerRow;
    registerFilter(range);
    return range;
}

void ListWindow::setFiltersPerRow(int count)
{
    // At least one, since the count is used as a divisor. Places are worked out from the current
    // value as filters are added and earlier ones are not moved, so set it before the first
    // filter.
    m_filtersPerRow = qMax(1, count);
}

void ListWindow::registerFilter(QWidget *widget)
{
    // A widget registered twice is still reset once.
    if (!m_filters.contains(widget))
        m_filters.append(widget);
}

void ListWindow::clearFilters()
{
    // The specific types are tested before QLineEdit and QComboBox: a DropDownSearch is also a
    // QLineEdit and would otherwise be cleared without closing its list. A widget of a type not
    // named here is left unchanged, even when registered.
    for (QWidget *w : std::as_const(m_filters)) {
        if (auto *range = qobject_cast<DateRange *>(w)) {
            range->reset();
        } else if (auto *pinyin = qobject_cast<PinyinComboBox *>(w)) {
            combobox_reset(pinyin);
        } else if (auto *search = qobject_cast<DropDownSearch *>(w)) {
            search->closeDropDown();
            search->clear();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->clear();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->setCurrentIndex(-1);
            // An editable box can hold typed text that belongs to no item, so the text is emptied
            // as well as the selection.
            if (combo->isEditable())
                combo->setEditText(QString());
        }
    }
}

// --- buttons and menu -------------------------------------------------------------------------

QPushButton *ListWindow::addButton(const QString &caption, const QString &objectName,
                                   std::function<void()> onClick, const QString &rightCode)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // Without a callback nothing is connected, and the caller can connect to the returned button
    // itself.
    if (onClick)
        connect(b, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    // Extra buttons go after "清除(&C)", before the stretch and the menu button.
    m_buttonLayout->insertWidget(m_buttonLayout->indexOf(m_clearButton) + 1 + m_extraButtons, b);
    // The running count keeps the buttons in the order they were added; without it each new one
    // would land directly after the clear button, reversing them.
    ++m_extraButtons;
    // The right is only noted here and checked in firstShow, so a button added after that is not
    // checked.
    if (!rightCode.isEmpty())
        m_rightButtons.append({b, rightCode});
    return b;
}

QPushButton *ListWindow::addExportButton(const QString &caption, const QString &objectName)
{
    return addButton(caption, objectName, [this] { exportGrid(); });
}

QPushButton *ListWindow::addPrintButton(const QString &caption, const QString &objectName)
{
    return addButton(caption, objectName, [this] { printList(); });
}

QAction *ListWindow::addMenuItem(const QString &text, std::function<void()> onTrigger)
{
    QAction *a = m_menu->addAction(text);
    if (onTrigger)
        connect(a, &QAction::triggered, this, [onTrigger = std::move(onTrigger)] { onTrigger(); });
    return a;
}

QAction *ListWindow::addExactMatchItem(const QString &text)
{
    // Kept so that exactMatch can read the tick when a search is built; the item itself triggers
    // nothing.
    m_exactAction = addMenuItem(text, {});
    m_exactAction->setObjectName(QStringLiteral("exactMatchAction"));
    m_exactAction->setCheckable(true);
    m_exactAction->setChecked(false);
    return m_exactAction;
}

QAction *ListWindow::addDesignItem(const QString &text, const QString &templateName)
{
    // The name is settled when the item is added: an empty one stands for the window's own
    // template.
    const QString name = templateName.isEmpty() ? m_setup.templateName : templateName;
    QAction *a = addMenuItem(text, [this, name] { designReport(name); });
    a->setObjectName(QStringLiteral("designAction"));
    return a;
}

QAction *ListWindow::addToggleItem(const QString &text, bool checked)
{
    QAction *a = addMenuItem(text, {});
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

QAction *ListWindow::addShortcutItem(const QString &text)
{
    QAction *a = addMenuItem(text, [this] { showShortcutNotice(); });
    a->setObjectName(QStringLiteral("shortcutAction"));
    return a;
}

QAction *ListWindow::addCloseItem(const QString &text)
{
    QAction *a = addMenuItem(text, [this] { reject(); });
    a->setObjectName(QStringLiteral("closeAction"));
    return a;
}

void ListWindow::addMenuSeparator()
{
    m_menu->addSeparator();
}

void ListWindow::addStandardMenu()
{
    // The captions carry their own numbers, so the order of these calls must follow them.
    addExactMatchItem(QStringLiteral("1.精确查询"));
    addDesignItem(QStringLiteral("2.设计报表"));
    addShortcutItem(QStringLiteral("3.常用快捷键"));
    addCloseItem(QStringLiteral("4.关闭 (Esc)"));
}

bool ListWindow::exactMatch() const
{
    // A window without the item gets "contains" matching, the same as an unticked one.
    return m_exactAction && m_exactAction->isChecked();
}

void ListWindow::addTextFilter(SqlFilter &filter, const QStringList &columns,
                               const QString &text) const
{
    filter.addText(columns, text, exactMatch());
}

void ListWindow::addNameFilter(SqlFilter &filter, const QString &column, const QString &text) const
{
    filter.addName(column, text, exactMatch());
}

void ListWindow::addPartyNameFilter(SqlFilter &filter, const QString &table, const QString &column,
                                    const QString &text) const
{
    filter.addPartyName(m_session.db(), table, column, text, exactMatch(),
                        m_session.globals().ShopCode);
}

SqlFilter ListWindow::shopFilter() const
{
    SqlFilter f(engineOf(m_session.db()));
    // The shop is matched by equality whatever the exact match tick says. Conditions added later
    // join this one.
    f.addEquals(QStringLiteral("oper_zv"), m_session.globals().ShopCode);
    return f;
}

QString ListWindow::standardShortcutNotice()
{
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("查询"), QStringLiteral("F1")},
        {QStringLiteral("清除"), QStringLiteral("Alt+C")},
        {QStringLiteral("关闭窗口"), QStringLiteral("Esc")},
        {QStringLiteral("锁定系统"), QStringLiteral("Win+Del")},
        {QStringLiteral("强制退出"), QStringLiteral("Win+F4")},
    };
    QStringList lines;
    for (int i = 0; i < entries.size(); ++i) {
        const QString label = QString::number(i + 1) + u'.' + entries.at(i).first;
        // Pads each label to 14 columns so the keys line up: "1.查询" is 6 wide and gets 8 blanks,
        // "3.关闭窗口" is 10 wide and gets 4. A longer label still keeps two blanks before its key.
        lines << label + QString(qMax(2, 14 - textColumns(label)), u' ') + entries.at(i).second;
    }
    return lines.join(u'\n');
}

// --- searching --------------------------------------------------------------------------------

void ListWindow::setQueryBuilder(std::function<std::optional<ListQuery>()> builder)
{
    // Used by the default buildQuery only; a subclass that overrides buildQuery without calling
    // the base does not consult it.
    m_builder = std::move(builder);
}

std::optional<ListQuery> ListWindow::buildQuery()
{
    if (!m_builder)
        return std::nullopt;
    return m_builder();
}

bool ListWindow::search()
{
    const std::optional<ListQuery> query = buildQuery();
    // A refused search leaves the grid's rows as they were and emits no signal.
    if (!query)
        return false;
    const Status loaded = m_grid->load(m_session.db(), query->statement, query->values);
    // Emitted whether or not the load succeeded, and before database_ok handles the status, so
    // receivers must not take the signal as a sign of success.
    Q_EMIT searched();
    return database_ok(loaded);
}

// --- commands ---------------------------------------------------------------------------------

void ListWindow::exportGrid()
{
    grid_export(*m_grid);
}

void ListWindow::printList()
{
    // With a closed or empty grid no print request is sent.
    if (!m_grid->isOpen() || !m_grid->hasRows())
        return;
    Q_EMIT printRequested(m_setup.templateName);
}

void ListWindow::designReport(const QString &templateName)
{
    Q_EMIT designRequested(templateName);
    // The designer previews with the window's own rows when it has any.
    report::Input input;
    // Without rows the input stays default-constructed, and the designer still opens on the
    // template.
    if (m_grid->isOpen() && m_grid->hasRows())
        input = report::list_print_input(m_session, report::grid_dataset(*m_grid), m_setup.caption);
    design_report(m_session, templateName, input, this);
}

void ListWindow::showShortcutNotice()
{
    const QString text =
        m_setup.shortcutNotice.isEmpty() ? standardShortcutNotice() : m_setup.shortcutNotice;
    msg::notice(text);
}

void ListWindow::firstShow()
{
    const QString &rights = m_session.globals().UserRights;
    for (const auto &[button, code] : std::as_const(m_rightButtons)) {
        // Rights only ever disable a button here, so one the window disabled itself stays disabled
        // even when the user holds the right.
        if (!right_held(rights, code))
            button->setEnabled(false);
    }
    // The first list that fails to fill ends the loop, so one database failure does not bring an
    // error box for every list; the boxes after it stay unfilled.
    for (const ChoiceFilter &c : std::as_const(m_choiceFilters)) {
        if (!database_ok(combobox_fill(m_session.db(), m_session.globals(), c.table, c.column,
                                       c.box, c.condition, {c.value})))
            return;
        // Puts the box in the same state as the clear button does, so the window opens with its
        // choices reset.
        combobox_reset(c.box);
    }
}

QLineEdit *ListWindow::addLineFilter(const QString &label, const QString &column)
{
    // Created without a parent; adding it to the bar's layout in addFilter gives it one, which
    // then owns it.
    auto *e = new QLineEdit;
    e->setObjectName(column);
    addFilter(label, e);
    m_columnFilters.append({e, column, false});
    return e;
}

PinyinComboBox *ListWindow::addChoice(const QString &label, const QString &column,
                                      ChoiceFilter source)
{
    auto *b = new PinyinComboBox;
    b->setObjectName(column);
    addFilter(label, b);
    // Callers pass a null box because it is only created here. Two columns are in play:
    // source.column is where the list's entries come from, while `column` is the one the search
    // compares with the chosen text.
    source.box = b;
    m_choiceFilters.append(source);
    m_columnFilters.append({b, column, false});
    return b;
}

PinyinComboBox *ListWindow::addChoiceFilter(const QString &label, const QString &column,
                                            const QString &kind)
{
    return addChoice(label, column,
                     {nullptr, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                      QStringLiteral("lb = ?"), kind});
}

PinyinComboBox *ListWindow::addStaffFilter(const QString &label, const QString &column,
                                           const QString &flagColumn)
{
    // The flag column becomes part of the SQL text, so it must be a program constant; only the "1"
    // is bound.
    return addChoice(label, column,
                     {nullptr, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                      flagColumn + QStringLiteral(" = ?"), QStringLiteral("1")});
}

DropDownSearch *ListWindow::addNameSearch(const QString &label, const QString &column,
                                          const QString &table, const QString &extraCondition)
{
    auto *box = new DropDownSearch;
    box->setObjectName(column);
    addFilter(label, box);
    m_columnFilters.append({box, column, true});
    // The list is looked up on each request instead of at first show. The lambda keeps its own
    // copy of `column`, so a later matchThrough changes the column the search filters on but not
    // the one looked up in `table`.
    connect(box, &DropDownSearch::searchRequested, this,
            [this, box, column, table, extraCondition] {
                database_ok(dropdown_search(m_session.db(), m_session.globals(), table, column, box,
                                            SqlOrder::asc(column), extraCondition));
            });
    return box;
}

void ListWindow::matchThrough(QWidget *box, const QString &column, const QString &scope)
{
    // Finds the filter by its widget, so the box must already have been added as a column filter;
    // for any other widget nothing changes.
    for (ColumnFilter &c : m_columnFilters)
        if (c.box == box) {
            c.column = column;
            c.scope = scope;
        }
}

void ListWindow::addBarFilters(SqlFilter &filter) const
{
    for (const ColumnFilter &c : m_columnFilters) {
        // A box is either a PinyinComboBox or a QLineEdit, DropDownSearch included. The cast to
        // QLineEdit is unchecked, so a filter method adding another kind of widget to
        // m_columnFilters needs a branch here.
        const auto *combo = qobject_cast<const PinyinComboBox *>(c.box);
        const QString text = combo ? combo->text() : static_cast<const QLineEdit *>(c.box)->text();
        // A scoped filter is gathered separately, because its condition has to be wrapped before
        // it joins the others; an unscoped one goes straight into `filter` and leaves `inner`
        // empty.
        SqlFilter inner(filter.engine());
        SqlFilter &target = c.scope.isEmpty() ? filter : inner;
        if (c.name)
            addNameFilter(target, c.column, text);
        else
            addTextFilter(target, {c.column}, text);
        // The scope's "%1" gives way to the condition, and the values are added along with it so
        // that they stay in step with the placeholders. A blank box leaves `inner` empty, and then
        // the scope is dropped too; otherwise an EXISTS would restrict the rows with no text
        // given.
        if (!inner.isEmpty())
            filter.add(c.scope.arg(inner.condition()), inner.values());
    }
}

QString ListWindow::selectList(const QStringList &extraFields) const
{
    // `fields` holds bare names for spotting repeats, `selected` the SQL text for each.
    QStringList fields = extraFields;
    QStringList selected = extraFields;
    for (const GridColumn &c : m_setup.columns) {
        // An extra field wins over a column of the same name, whose expression is then not used.
        // The comparison is case-sensitive.
        if (c.computedByWindow || fields.contains(c.field))
            continue;
        fields << c.field;
        // A column "total" with the expression "a * b" becomes "(a * b) AS total"; the alias lets
        // the grid find the value by the column's field name.
        selected << (c.expression.isEmpty()
                         ? c.field
                         : u'(' + c.expression + QStringLiteral(") AS ") + c.field);
    }
    return selected.join(QStringLiteral(", "));
}

ListQuery ListWindow::selectFrom(const QString &table, const SqlFilter &filter,
                                 const QString &order, const QStringList &extraFields) const
{
    // The table and order go into the text as given, so they must come from the program and not
    // from user input. No blank is put between the table and where(), which has to bring its own.
    // The values keep the filter's order, matching the placeholders in its WHERE.
    return ListQuery{QStringLiteral("SELECT ") + selectList(extraFields) +
                         QStringLiteral(" FROM ") + table + filter.where() +
                         QStringLiteral(" ORDER BY ") + order,
                     filter.values()};
}
