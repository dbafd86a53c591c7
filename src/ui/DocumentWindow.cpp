/*
 * Connects window-wide shortcuts to virtual methods that a concrete window overrides, and offers
 * helpers for its menus and extra keys. The constructor creates the shared actions through
 * makeAction(), while commandItem() and keyAction() do similar work for callables the window
 * passes in. The actions are children of the window and live as long as it does. The lock timer is
 * created by the first startLockHeartbeat() and calls refreshDocumentLock() at each timeout.
 */
#include "DocumentWindow.h"

#include "Messages.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

DocumentWindow::DocumentWindow(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    m_settle = makeAction(QStringLiteral("settleAction"), QKeySequence(Qt::Key_F1),
                          &DocumentWindow::settle);
    m_new = makeAction(QStringLiteral("newAction"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       &DocumentWindow::newDocument);
    m_save = makeAction(QStringLiteral("saveAction"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        &DocumentWindow::saveDocument);
    m_openOld = makeAction(QStringLiteral("openOldAction"), QKeySequence(Qt::Key_F8),
                           &DocumentWindow::openOldDocument);
    m_shortcuts = makeAction(QStringLiteral("shortcutsAction"), QKeySequence(Qt::CTRL | Qt::Key_H),
                             &DocumentWindow::showShortcuts);
}

QAction *DocumentWindow::makeAction(const QString &name, const QKeySequence &keys,
                                    void (DocumentWindow::*slot)())
{
    auto *a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget; adding it to the window makes the
    // key work without a menu item.
    addAction(a);
    // A call through the member pointer is still a virtual call, so &DocumentWindow::settle runs
    // the derived window's override.
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
}

void DocumentWindow::startLockHeartbeat(int seconds)
{
    // A second call reuses the timer and restarts it with the new interval, so refreshes never run
    // twice in parallel.
    if (!m_heartbeat) {
        m_heartbeat = new QTimer(this);
        m_heartbeat->setObjectName(QStringLiteral("lockHeartbeat"));
        connect(m_heartbeat, &QTimer::timeout, this, [this] { refreshDocumentLock(); });
    }
    // The timer counts in milliseconds: 30 seconds become 30000. The first refresh comes after one
    // full interval, not at once.
    m_heartbeat->start(seconds * 1000);
}

void DocumentWindow::showShortcuts()
{
    const QString text = shortcutNotice();
    if (!text.isEmpty())
        msg::notice(text);
}

QAction *DocumentWindow::commandItem(QMenu *menu, const QString &name, const QString &text,
                                     const QKeySequence &keys, std::function<void()> run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // Calling an empty std::function throws, so such an item is left unconnected and disabled.
    if (run)
        connect(a, &QAction::triggered, this, std::move(run));
    else
        a->setEnabled(false);
    menu->addAction(a);
    return a;
}

QAction *DocumentWindow::keyAction(const QString &name, const QKeySequence &keys,
                                   std::function<void()> run)
{
    auto *a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, std::move(run));
    addAction(a);
    return a;
}

void DocumentWindow::dropDownMenu(QPushButton *button, QMenu *menu)
{
    // The point is the button's lower left corner, converted to screen coordinates as popup()
    // expects.
    connect(button, &QPushButton::clicked, this,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
}
