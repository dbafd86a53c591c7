/*
 * Builds the program's main window and decides what each menu item does. One menu table feeds the
 * actions, and the navigation buttons trigger those same actions, so a disabled action blocks its
 * buttons too. itemTriggered then sorts an item into a command of the main window, the billing
 * step or a window made by the window table. applyRights works out which items are usable from the
 * user's rights and the registered windows. The constructor only builds; startSession loads the
 * global values and rights, fills the reminders and status bar and then opens the window. Closing
 * leads to the exit dialog.
 */
#include "TForm_zorvane.h"

#include "RemindersPanel.h"

#include "Billing.h"
#include "DatabaseError.h"
#include "DesktopSettings.h"
#include "ExitDialog.h"
#include "HelpWindow.h"
#include "MainMenu.h"
#include "Messages.h"
#include "Modal.h"
#include "ProgramExit.h"
#include "Rights.h"
#include "Session.h"
#include "SystemParameters.h"
#include "UserAccounts.h"
#include "Weekday.h"
#include "WindowTable.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One page of the navigation panel: the left-strip button's caption and the items its buttons
// trigger.
struct NavigationPage
{
    // Goes into the object names of the strip button and the page. The keys XS and JH also give
    // their page a history button.
    const char *key;
    const char *caption;
    // Menu item names in display order, four buttons to a row.
    QList<const char *> items;
};

// Built once on first use and then shared. The same item may stand on several pages, as KC_A does;
// each place gets its own button for the one menu action.
const QList<NavigationPage> &navigation()
{
    static const QList<NavigationPage> pages = {
        {"XS",
         "销售管理",
         {"XS_A", "XS_C", "XS_E", "XS_G", "XS_I", "KC_A", "ZW_A_1", "TJ_A_1", "TJ_E", "TJ_F"}},
        {"JH",
         "进货管理",
         {"JH_C", "JH_A", "JH_E", "KC_A", "ZW_B_1", "JH_G", "TJ_B_1", "JH_I", "KC_K"}},
        {"KC", "库存管理", {"KC_A", "KC_B", "KC_I", "KC_F", "KC_C", "KC_D", "KC_E"}},
        {"ZW",
         "往来帐务",
         {"ZW_A_1", "ZW_E", "ZW_B_1", "ZW_D_1", "ZW_A_2", "ZW_B_2", "ZW_C_1", "ZW_C_2"}},
        {"TJ", "统计分析", {"TJ_A_1", "TJ_B_1", "TJ_F", "TJ_E", "TJ_C", "TJ_D", "TJ_H", "TJ_I"}},
        {"KH", "客户管理", {"KH_A", "KH_B", "ZL_A_1", "ZL_D", "XT_C", "FZ_C"}},
    };
    return pages;
}

// A menu caption without its accelerator prefix ("&A.销售单" → "销售单", "1.收款" → "收款").
QString plainCaption(const QString &caption)
{
    // A dot counts as the end of a prefix only at index 3 or below, so a dot later in the caption
    // is kept. In "&A.销售单" the dot is at index 2 and the text from index 3 on remains.
    const qsizetype dot = caption.indexOf(u'.');
    QString text = dot >= 0 && dot <= 3 ? caption.mid(dot + 1) : caption;
    text.remove(u'&');
    return text.trimmed();
}

// Meta+Delete and Meta+F4 for the whole program, also while other windows are open modally.
class SystemHotkeys : public QObject
{
public:
    // The main window is the QObject parent, so the filter is destroyed with it. Being installed
    // on the application, it sees the key events of all windows.
    SystemHotkeys(TForm_zorvane *main, const Globals &globals)
        : QObject(main), m_main(main), m_globals(globals)
    {
        qApp->installEventFilter(this);
    }
    ~SystemHotkeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivers a key press to the native window object before the widget. Taking widgets
        // alone keeps one press from being handled twice.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Repeats from a held key are passed on, so holding it down does not ask or trigger again
        // and again.
        if (!(key->modifiers() & Qt::MetaModifier) || key->isAutoRepeat())
            return false;
        if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_F4)
            return false;
        // Nobody is logged in yet: the keys mean nothing.
        if (m_globals.CurrentUserName.isEmpty())
            return false;
        if (key->key() == Qt::Key_Delete) {
            // Goes through the menu action, so the key does nothing while that item is disabled.
            if (QAction *lock = m_main->action(QStringLiteral("XT_H")))
                lock->trigger();
        } else if (msg::confirm(
                       QStringLiteral("您是否确定强制退出［Zorvane汽配管理软件系统］？"))) {
            end_program();
        }
        // The key is swallowed once it was recognised, even when the question was answered with
        // no, so the focused widget does not get it as well.
        return true;
    }

private:
    TForm_zorvane *m_main;
    // A reference, not a copy, because the user name is filled in at login and must be seen here
    // from then on.
    const Globals &m_globals;
};

} // namespace

TForm_zorvane::TForm_zorvane(Session &session, const WindowTable &windows, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_windows(windows)
{
    setObjectName(QStringLiteral("TForm_zorvane"));
    setCaption(QStringLiteral("Zorvane汽配管理软件V10.1(服务器)"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Sets the working date that the status bar shows; writeStatusBar falls back to the computer's
    // date if it is not valid.
    m_session.globals().setToday(QDate::currentDate());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(m_menuBar);

    auto *header = new QLabel(QStringLiteral("汽配管理系统V10.1"), this);
    header->setObjectName(QStringLiteral("lbl_title"));
    QFont headerFont = header->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.8);
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("nav_strip"));
    strip->setFrameShape(QFrame::StyledPanel);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("nav_pages"));
    // The panel does not open windows itself. It hands the item and its payload to
    // openFromReminders, which checks the right first.
    m_reminders = new RemindersPanel(
        m_session,
        [this](const QString &item, const QVariant &payload) { openFromReminders(item, payload); },
        this);
    body->addWidget(strip);
    body->addWidget(m_pages, 1);
    body->addWidget(m_reminders);
    layout->addLayout(body, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    m_statusDate = new QLabel(this);
    m_statusDate->setObjectName(QStringLiteral("status_date"));
    m_statusComputer = new QLabel(this);
    m_statusComputer->setObjectName(QStringLiteral("status_computer"));
    m_statusUser = new QLabel(this);
    m_statusUser->setObjectName(QStringLiteral("status_user"));
    status->addWidget(m_statusDate, 1);
    status->addWidget(m_statusComputer, 1);
    status->addWidget(m_statusUser, 1);
    layout->addWidget(status);

    buildMenu();
    buildNavigation(strip, m_pages);
    m_hotkeys = new SystemHotkeys(this, m_session.globals());
    // Room for a title bar and a task bar on a 1366 × 768 screen; fitToScreen() does the rest.
    resize(1024, 680);
}

TForm_zorvane::~TForm_zorvane() = default;

// Turns the menu table into actions in a single pass. A submenu must stand in the table before its
// items, because they look up their owner in m_menus, which is filled as the loop goes.
void TForm_zorvane::buildMenu()
{
    for (const MenuItem &item : main_menu_items()) {
        QWidget *owner =
            item.parent.isEmpty() ? static_cast<QWidget *>(m_menuBar) : m_menus.value(item.parent);
        QAction *action = nullptr;
        switch (item.kind) {
        case MenuItem::Submenu: {
            auto *menu = new QMenu(item.caption, owner);
            // The suffix keeps the menu apart from its action, which takes the plain item name
            // further down.
            menu->setObjectName(item.name + QStringLiteral("_menu"));
            m_menus.insert(item.name, menu);
            action = menu->menuAction();
            owner->addAction(action);
            break;
        }
        case MenuItem::Separator:
            action = new QAction(owner);
            action->setSeparator(true);
            owner->addAction(action);
            break;
        case MenuItem::Command:
            action = new QAction(item.caption, owner);
            owner->addAction(action);
            break;
        case MenuItem::Hidden:
            // Not in any menu: a shortcut of the main window alone.
            action = new QAction(item.caption, this);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
            break;
        }
        action->setObjectName(item.name);
        // One item may have several shortcuts in its text. The portable form reads the same in
        // every language setting.
        if (!item.shortcut.isEmpty())
            action->setShortcuts(
                QKeySequence::listFromString(item.shortcut, QKeySequence::PortableText));
        // The lambda keeps a reference to the table entry, so the list behind main_menu_items()
        // has to stay unchanged for as long as the window lives. Submenus and separators are not
        // connected, as they run nothing.
        if (item.kind == MenuItem::Command || item.kind == MenuItem::Hidden)
            connect(action, &QAction::triggered, this, [this, &item] { itemTriggered(item); });
        m_actions.insert(item.name, action);
    }
}

void TForm_zorvane::buildNavigation(QWidget *strip, QStackedWidget *pages)
{
    auto *stripLayout = new QVBoxLayout(strip);
    const QIcon pageIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon itemIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const auto &all = navigation();
    // The strip button and the page of one entry share the index p. Both must be added in the same
    // turn of the loop, or showNavigationPage would check the wrong button.
    for (int p = 0; p < all.size(); ++p) {
        const NavigationPage &page = all[p];
        auto *stripButton = new QToolButton(strip);
        stripButton->setObjectName(QStringLiteral("nav_page_") + QString::fromLatin1(page.key));
        stripButton->setText(QString::fromUtf8(page.caption));
        stripButton->setIcon(pageIcon);
        stripButton->setIconSize(QSize(32, 32));
        stripButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        stripButton->setCheckable(true);
        // Among the buttons of the strip, checking one unchecks the one before it.
        stripButton->setAutoExclusive(true);
        stripButton->setMinimumWidth(96);
        connect(stripButton, &QToolButton::clicked, this, [this, p] { showNavigationPage(p); });
        stripLayout->addWidget(stripButton);
        m_strip.append(stripButton);

        auto *pageWidget = new QWidget(pages);
        pageWidget->setObjectName(QStringLiteral("nav_") + QString::fromLatin1(page.key));
        auto *grid = new QGridLayout(pageWidget);
        int n = 0;
        // Fills the grid row by row, four to a row. The sales page has ten items, so its history
        // button is number 10 and lands at row 10 / 4 = 2, column 10 % 4 = 2.
        auto place = [&](QToolButton *button) {
            button->setIcon(itemIcon);
            button->setIconSize(QSize(48, 48));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setMinimumSize(112, 88);
            grid->addWidget(button, n / 4, n % 4);
            ++n;
        };
        for (const char *name : page.items) {
            const QString item = QString::fromLatin1(name);
            const MenuItem *menuItem = main_menu_item(item);
            auto *button = new QToolButton(pageWidget);
            button->setObjectName(QStringLiteral("nav_") + item);
            // An item missing from the menu table shows its raw name; applyRights then keeps its
            // button disabled.
            button->setText(menuItem ? plainCaption(menuItem->caption) : item);
            place(button);
            // The button is the menu item: a disabled item does nothing.
            connect(button, &QToolButton::clicked, this, [this, item] {
                if (QAction *a = action(item))
                    a->trigger();
            });
            // applyRights goes through these pairs to give each button the state of its item.
            m_navButtons.append({button, item});
        }
        // The history of every document kind of the page's side.
        if (qstrcmp(page.key, "XS") == 0 || qstrcmp(page.key, "JH") == 0) {
            const bool sales = qstrcmp(page.key, "XS") == 0;
            auto *history = new QToolButton(pageWidget);
            history->setObjectName(sales ? QStringLiteral("nav_XS_ls_dh")
                                         : QStringLiteral("nav_JH_ls_dh"));
            history->setText(sales ? QStringLiteral("销售历史") : QStringLiteral("入库历史"));
            place(history);
            const QString item = sales ? QStringLiteral("XS_B_1") : QStringLiteral("JH_B_1");
            const QString right = sales ? QStringLiteral("zv92") : QStringLiteral("zv22");
            // These buttons trigger no menu action, so the right and the window are checked at the
            // click, with the same two conditions that applyRights uses to enable them.
            connect(history, &QToolButton::clicked, this, [this, item, right] {
                if (right_held(m_session.globals().UserRights, right) && m_windows.has(item))
                    openWindow(item);
            });
            (sales ? m_salesHistory : m_purchaseHistory) = history;
        }
        // The empty row below the buttons and the unused column 4 beside columns 0 to 3 take the
        // spare space, which keeps the buttons together at the top left.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(4, 1);
        pages->addWidget(pageWidget);
    }
    stripLayout->addStretch();
}

QStringList TForm_zorvane::navigationPages()
{
    QStringList out;
    for (const NavigationPage &p : navigation())
        out << QString::fromUtf8(p.caption);
    return out;
}

void TForm_zorvane::showNavigationPage(int page)
{
    // A page number outside the range changes nothing.
    if (page < 0 || page >= m_pages->count())
        return;
    m_pages->setCurrentIndex(page);
    // Needed when the page is changed by code and not by a click. Checking a button this way sends
    // no clicked signal, so this method is not called again.
    m_strip[page]->setChecked(true);
}

int TForm_zorvane::navigationPage() const
{
    return m_pages->currentIndex();
}

// Returns null for an unknown name, so callers test the result before they trigger it.
QAction *TForm_zorvane::action(const QString &name) const
{
    return m_actions.value(name);
}

// Finds the items that have something to open or run, without regard to rights. A submenu is
// included when at least one item below it is, or when it is one of the two that need no command.
QSet<QString> TForm_zorvane::availableItems() const
{
    // The main window's own commands, and the style and picture items that have no command.
    static const QSet<QString> ownCommands = {QStringLiteral("XT_I"), QStringLiteral("FZ_E"),
                                              QStringLiteral("FZ_F"), QStringLiteral("BZ_A"),
                                              QStringLiteral("BZ_B"), QStringLiteral("BZ_C")};
    static const QSet<QString> withoutCommand = {QStringLiteral("FZ_B"), QStringLiteral("FZ_0")};
    QSet<QString> available;
    const QList<MenuItem> &items = main_menu_items();
    // Children come after their parents: from the end, a submenu is seen after its items.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const MenuItem &item = *it;
        // Separators and hidden items keep this value and so never enter the set.
        bool on = false;
        if (item.kind == MenuItem::Command)
            on = m_windows.has(item.name) || ownCommands.contains(item.name) ||
                 withoutCommand.contains(item.parent);
        else if (item.kind == MenuItem::Submenu)
            on = available.contains(item.name) || withoutCommand.contains(item.name);
        if (on) {
            // Adding the parent along with the item carries availability upwards: a command marks
            // its submenu, and when the loop reaches that submenu it marks the one above.
            available.insert(item.name);
            if (!item.parent.isEmpty())
                available.insert(item.parent);
        }
    }
    return available;
}

void TForm_zorvane::applyRights()
{
    const QString &rights = m_session.globals().UserRights;
    // An item whose window is not built yet stays disabled; it enables itself once its window is
    // registered in the window table.
    const QSet<QString> available = availableItems();
    // States decided so far in this pass. Parents stand before their items in the table, so a
    // parent's state is already here when an item asks for it.
    QHash<QString, bool> enabled;
    for (const MenuItem &item : main_menu_items()) {
        QAction *a = m_actions.value(item.name);
        // Hidden items are shortcuts without a menu entry and keep the state they were created
        // with.
        if (!a || item.kind == MenuItem::Hidden || item.kind == MenuItem::Separator)
            continue;
        // An item without a right code is open to every user, but it still needs to be available.
        bool on = (item.right.isEmpty() || right_held(rights, item.right)) &&
                  available.contains(item.name);
        // Items of a disabled submenu cannot be reached, from the menu or anywhere else.
        if (!item.parent.isEmpty())
            on = on && enabled.value(item.parent, true);
        enabled.insert(item.name, on);
        a->setEnabled(on);
    }
    // A button whose item was given no state above is disabled.
    for (const auto &[button, item] : std::as_const(m_navButtons))
        button->setEnabled(enabled.value(item, false));
    // The history buttons are not among m_navButtons, so they are set here from their own right
    // and window.
    m_salesHistory->setEnabled(right_held(rights, QStringLiteral("zv92")) &&
                               m_windows.has(QStringLiteral("XS_B_1")));
    m_purchaseHistory->setEnabled(right_held(rights, QStringLiteral("zv22")) &&
                                  m_windows.has(QStringLiteral("JH_B_1")));
}

void TForm_zorvane::reloadRights()
{
    // If the rights cannot be read, the ones held so far stay in force, and applyRights still runs
    // so that the items match them.
    auto rights = current_user_rights(m_session.db(), m_session.globals());
    if (database_ok(rights))
        m_session.globals().UserRights = *rights;
    applyRights();
}

void TForm_zorvane::refreshReminders()
{
    m_reminders->refresh();
}

void TForm_zorvane::openFromReminders(const QString &item, const QVariant &payload)
{
    // The panel opens what the menu item opens, for a user who holds the item's right.
    const MenuItem *menuItem = main_menu_item(item);
    // The panel does not go through the menu action, so a disabled item would not stop it; the
    // right is checked here instead. An item that is not in the table, or has no right code, is
    // opened without this check.
    if (menuItem && !menuItem->right.isEmpty() &&
        !right_held(m_session.globals().UserRights, menuItem->right)) {
        // "&K.库存缺货查询" -> "库存缺货查询"
        QString caption = menuItem->caption;
        // With the & removed first, the dot of "K.库存缺货查询" is at index 1 and the text from index 2
        // on is the caption.
        caption.remove(u'&');
        if (const qsizetype dot = caption.indexOf(u'.'); dot >= 0 && dot <= 2)
            caption = caption.mid(dot + 1);
        msg::notice(QStringLiteral("您没有使用【%1】的权限！").arg(caption.trimmed()));
        return;
    }
    // Window argument and caption come from the menu table, as for a click in the menu; the
    // payload is what the panel adds.
    openWindow(item, menuItem ? menuItem->argument : QString(),
               menuItem ? menuItem->windowCaption : QString(), payload);
}

void TForm_zorvane::writeStatusBar()
{
    const Globals &g = m_session.globals();
    const QDate today = g.today().isValid() ? g.today() : QDate::currentDate();
    m_statusDate->setText(QStringLiteral("当前日期：") +
                          today.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("   ") +
                          weekday_name(today));
    m_statusComputer->setText(QStringLiteral("计算机名：") + g.ComputerName +
                              QStringLiteral("  IP：") + g.ComputerIP);
    m_statusUser->setText(QStringLiteral("当前帐套：") + g.AccountSetName + QStringLiteral("    ") +
                          QStringLiteral("用户名：") + g.CurrentUserName + QStringLiteral("  "));
}

// The order matters for what the user sees: global values and rights are in place before the
// reminders, the first page and the status bar are filled. A failed load of the global values does
// not stop the start. The main window is opened like any other modal window, and its end ends the
// program.
void TForm_zorvane::startSession()
{
    database_ok(load_global_values(m_session));
    reloadRights();
    refreshReminders();
    showNavigationPage(0);
    writeStatusBar();
    openModal(this, [](int) { end_program(); });
}

void TForm_zorvane::reapplyRights()
{
    reloadRights();
}

// For a change to the logged-in user's own row: the rights, the global values and the texts that
// depend on them are all renewed. parametersChanged renews the global values alone.
void TForm_zorvane::userChanged()
{
    reloadRights();
    database_ok(load_global_values(m_session));
    refreshReminders();
    writeStatusBar();
}

void TForm_zorvane::parametersChanged()
{
    database_ok(load_global_values(m_session));
}

// Tests the names the main window handles itself first. Whatever is left after the billing items
// is opened as a window by its own name, so a new plain window needs no line here, just an entry
// in the menu and window tables.
void TForm_zorvane::itemTriggered(const MenuItem &item)
{
    const QString &name = item.name;
    if (name == u"Esc" || name == u"XT_I") {
        close();
        return;
    }
    if (name == u"Space") {
        // The setting chooses what the shortcut opens: with the value YSD it is XS_C, with any
        // other value, or none, XS_A.
        const bool preSale = m_session.globals().param(QStringLiteral("xs_space")) == u"YSD";
        // Triggers the menu action instead of opening the window directly, so a user for whom the
        // item is disabled gets nothing.
        if (QAction *a = action(preSale ? QStringLiteral("XS_C") : QStringLiteral("XS_A")))
            a->trigger();
        return;
    }
    if (name == u"Enter") {
        if (QAction *a = action(QStringLiteral("JH_A")))
            a->trigger();
        return;
    }
    if (name == u"FZ_E" || name == u"FZ_F") {
        startDesktopProgram(name);
        return;
    }
    if (name == u"BZ_A") {
        showHelp();
        return;
    }
    if (name == u"BZ_B" || name == u"BZ_C") {
        openWebAddress(name);
        return;
    }
    if (is_billing_item(name)) {
        billingStep(item);
        return;
    }
    openWindow(name, item.argument, item.windowCaption);
}

void TForm_zorvane::billingStep(const MenuItem &item)
{
    // Nothing to bill into while the item has no window.
    if (!m_windows.has(item.name))
        return;
    const Globals &g = m_session.globals();
    // Without a billing password the logged-in user is taken as the clerk and passed to the window
    // in the same form as a clerk found by password.
    if (!billing_password_required(g)) {
        openWindow(item.name, item.argument, item.windowCaption,
                   QVariant::fromValue(billing_for_current_user(g)));
        return;
    }
    const auto password =
        input_box(QStringLiteral("密码验证"), QStringLiteral("请输入您的开单密码："), true);
    // No value means the input was cancelled, which ends the step without a message. An empty
    // password is still a value and goes on to the check.
    if (!password)
        return;
    auto clerk = billing_clerk_by_password(m_session.db(), g, *password);
    if (!database_ok(clerk))
        return;
    // There are two separate outcomes: a failed query was handled above, while here the query
    // worked but no clerk has this password.
    if (!clerk->has_value()) {
        msg::notice(QStringLiteral("您的开单【密码】不正确,请重新点击菜单进入！"));
        return;
    }
    // The first star takes the optional out of the database result, the second the clerk out of
    // the optional.
    openWindow(item.name, item.argument, item.windowCaption, QVariant::fromValue(**clerk));
}

QDialog *TForm_zorvane::openWindow(const QString &item, const QString &argument,
                                   const QString &caption, const QVariant &payload)
{
    WindowContext context{m_session, *this, this, item, argument, caption, payload};
    // The context carries all that a window may need, so the table can create any of them by item
    // name. The result is null when the table creates none, and nothing is opened then.
    QDialog *window = m_windows.create(context);
    if (!window)
        return nullptr;
    // An empty caption leaves the title the window gave itself.
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    centre(window);
    openModal(window);
    return window;
}

void TForm_zorvane::centre(QWidget *window) const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window that was never given a size has no useful one before it is shown, so its size hint
    // is used instead.
    const QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QRect area = screen->geometry();
    // Counts on the whole screen, not just the part free of task bars. On 1366 × 768 a window of
    // 800 × 600 gets top (768 - 600) / 2 - 16 = 68 and left (1366 - 800) / 2 - 1 = 282.
    const int top = (area.height() - size.height()) / 2 - 16;
    const int left = (area.width() - size.width()) / 2 - 1;
    // The origin of the area is added because a second screen does not start at 0, 0.
    window->move(area.x() + left, area.y() + top);
}

void TForm_zorvane::firstShow()
{
    fitToScreen();
}

void TForm_zorvane::fitToScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Window managers may tell the frame only later: until then, a usual title bar and border.
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // All four margins being zero means that the frame is not known yet.
    if (frame.isNull())
        frame = QMargins(4, 32, 4, 4);
    // On a free area of 1280 × 680 with the default frame, the room is 1272 × 644, so a window of
    // 1024 × 680 becomes 1024 × 644. The minimum size hint is applied last and wins, even if the
    // window is then larger than the room.
    const QSize room = area.size().shrunkBy(frame);
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSizeHint());
    if (fitted != size())
        resize(fitted);
    // Frame and all on the free area, centred where there is room.
    const QSize whole = fitted.grownBy(frame);
    // When the window is larger than the area the difference is negative; taking 0 instead keeps
    // its top left corner, and with it the title bar, on the screen.
    const int left = area.left() + std::max(0, (area.width() - whole.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - whole.height()) / 2);
    move(left, top);
}

void TForm_zorvane::startDesktopProgram(const QString &item)
{
    // The settings are read at each call, so a changed file takes effect without a restart.
    const DesktopSettings settings = DesktopSettings::load(DesktopSettings::defaultPath());
    const bool calculator = item == u"FZ_E";
    const QStringList command =
        calculator ? settings.calculatorCommand() : settings.textEditorCommand();
    const QString what = calculator ? QStringLiteral("计算器") : QStringLiteral("文本编辑器");
    if (command.isEmpty()) {
        msg::warning(QStringLiteral("没有找到%1程序,请在 %2 中设置。")
                         .arg(what, DesktopSettings::defaultPath()));
        return;
    }
    // The first entry is the program and the rest are its arguments. Started detached, it goes on
    // running after this program ends.
    if (!QProcess::startDetached(command.first(), command.mid(1)))
        msg::error(QStringLiteral("无法启动%1程序：%2").arg(what, command.first()));
}

void TForm_zorvane::openWebAddress(const QString &item)
{
    const DesktopSettings settings = DesktopSettings::load(DesktopSettings::defaultPath());
    // Trimming makes an address of blanks alone count as not set.
    const QString address = (item == u"BZ_B" ? settings.website : settings.forum).trimmed();
    // Also accepts an address written without its scheme, as people usually type it.
    const QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid()) {
        msg::notice(
            QStringLiteral("没有设置网址,请在 %1 中设置。").arg(DesktopSettings::defaultPath()));
        return;
    }
    QDesktopServices::openUrl(url);
}

void TForm_zorvane::showHelp()
{
    auto *help = new HelpWindow(this);
    centre(help);
    openModal(help);
}

// Always refuses the close itself.
bool TForm_zorvane::canClose()
{
    // Closing goes through the exit dialog, which ends the program or leaves everything open.
    if (!m_exitDialogOpen) {
        // Set before the dialog opens and cleared when it is finished, so further attempts to
        // close do not put a second exit dialog on top.
        m_exitDialogOpen = true;
        auto *dialog = new ExitDialog(m_session, {}, this);
        openModal(dialog, [this](int) { m_exitDialogOpen = false; });
    }
    return false;
}

void TForm_zorvane::changeEvent(QEvent *event)
{
    ShopDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimising the main window minimises the whole program.
    const auto windows = QApplication::topLevelWidgets();
    // Takes in visible dialogs and main windows only, so menus and tool tips, which are top-level
    // widgets too, are left alone. The main window is skipped because it is already minimised.
    for (QWidget *w : windows)
        if (w != this && w->isVisible() && w->isWindow() && !w->isMinimized() &&
            (qobject_cast<QDialog *>(w) || w->inherits("QMainWindow")))
            w->showMinimized();
}
