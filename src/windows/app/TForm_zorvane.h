#pragma once

#include "Shell.h"
#include "ShopDialog.h"

#include <QHash>
#include <QSet>
#include <QVariant>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QToolButton;
class RemindersPanel;
class Session;
class WindowTable;
struct MenuItem;

// Main window: the menu of every function, the navigation panel and the status bar; opens every
// other window.
class TForm_zorvane : public ShopDialog, public Shell
{
    Q_OBJECT
public:
    TForm_zorvane(Session &session, const WindowTable &windows, QWidget *parent = nullptr);
    ~TForm_zorvane() override;

    // Shows the window for the user who just logged in: parameters, rights, reminders, the
    // sales page of the navigation panel; then the window itself, modally.
    void startSession();

    // The menu item's action (submenus included); nullptr when there is none.
    QAction *action(const QString &name) const;
    // Opens the window of a menu item with this argument and caption (nothing when the item has
    // no window). `payload` is handed over as it is.
    QDialog *openWindow(const QString &item, const QString &argument = {},
                        const QString &caption = {}, const QVariant &payload = {});

    // Rewrites the three panels of the status bar from the global values.
    void writeStatusBar();
    // Enables each menu item by the rights held now (a disabled submenu disables its items).
    void applyRights();
    // The pages of the navigation panel, in order; shows one.
    static QStringList navigationPages();
    void showNavigationPage(int page);
    int navigationPage() const;

    // Shell
    void reapplyRights() override;
    void userChanged() override;
    void parametersChanged() override;

protected:
    bool canClose() override;
    void changeEvent(QEvent *event) override;
    void firstShow() override;

private:
    // The menu items that do something now (a registered window or a command of the main window
    // itself), with the submenus holding any of them.
    QSet<QString> availableItems() const;
    void buildMenu();
    void buildNavigation(QWidget *strip, QStackedWidget *pages);
    void itemTriggered(const MenuItem &item);
    void billingStep(const MenuItem &item);
    void startDesktopProgram(const QString &item);
    void openWebAddress(const QString &item);
    void showHelp();
    void reloadRights();
    void refreshReminders();
    void openFromReminders(const QString &item, const QVariant &payload);
    void centre(QWidget *window) const;
    // Makes the window smaller where the free area of its screen is (a small screen, a task bar)
    // and puts it, frame and all, on that area.
    void fitToScreen();

    Session &m_session;
    const WindowTable &m_windows;
    QMenuBar *m_menuBar;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QStackedWidget *m_pages;
    QList<QToolButton *> m_strip;
    QList<QPair<QToolButton *, QString>> m_navButtons; // button, menu item it triggers
    QToolButton *m_salesHistory = nullptr;
    QToolButton *m_purchaseHistory = nullptr;
    RemindersPanel *m_reminders;
    QLabel *m_statusDate;
    QLabel *m_statusComputer;
    QLabel *m_statusUser;
    QObject *m_hotkeys;
    bool m_exitDialogOpen = false;
};
