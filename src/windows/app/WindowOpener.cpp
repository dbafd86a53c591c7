/*
 * Looks up a menu item's factory in the window table, builds the window with the session, shell
 * and owner held here, places it if asked and runs it through openModal. List buttons take the
 * same path, asking for their payload only when clicked.
 */
#include "WindowOpener.h"

#include "ListWindow.h"
#include "Modal.h"
#include "WindowTable.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

WindowOpener::WindowOpener(Session &session, Shell &shell, const WindowTable &windows,
                           QWidget *owner)
    : m_session(session), m_shell(shell), m_windows(windows), m_owner(owner)
{
}

bool WindowOpener::canOpen(const QString &item) const
{
    return m_windows.has(item);
}

QDialog *WindowOpener::open(const QString &item, const QVariant &payload, bool centred) const
{
    // Argument and caption stay empty here; only the payload travels to the factory.
    WindowContext context{m_session, m_shell, m_owner, item, {}, {}, payload};
    QDialog *window = m_windows.create(context);
    if (!window)
        return nullptr;
    if (centred) {
        const QScreen *screen =
            m_owner && m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Before a first show, size() is meaningful only if set explicitly; otherwise the
            // layout's hint is used. An 800x600 window on a 1920x1080 screen at the origin moves
            // to (559, 239).
            const QSize size =
                window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
            window->move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    openModal(window);
    return window;
}

QPushButton *WindowOpener::addButton(ListWindow &list, const QString &caption,
                                     const QString &objectName, const QString &item,
                                     std::function<std::optional<QVariant>()> payload,
                                     const QString &rightCode, bool centred) const
{
    // The lambda copies the opener, so the button outlives it, but session, shell, table and owner
    // must still exist at the click.
    QPushButton *b = list.addButton(
        caption, objectName,
        [opener = *this, item, centred, payload = std::move(payload)] {
            const std::optional<QVariant> handed =
                payload ? payload() : std::optional<QVariant>(QVariant());
            if (handed)
                opener.open(item, *handed, centred);
        },
        rightCode);
    // A window of the table that is not there yet cannot be opened: the button says so by
    // being disabled rather than doing nothing.
    b->setEnabled(canOpen(item));
    return b;
}
