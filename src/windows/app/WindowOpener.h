#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class ListWindow;
class QDialog;
class QPushButton;
class QWidget;
class Session;
class Shell;
class WindowTable;

// Opens windows of the program's window table from a window other than the main window:
// modally over that window (their parent), handing over a payload, centred on the screen when
// asked; and the buttons of a list window that do so.
class WindowOpener
{
public:
    WindowOpener(Session &session, Shell &shell, const WindowTable &windows, QWidget *owner);

    // Whether the window table has a window for `item`.
    bool canOpen(const QString &item) const;
    // Opens the window registered for `item`; nullptr when there is none.
    QDialog *open(const QString &item, const QVariant &payload = {}, bool centred = false) const;
    // A button of `list` that opens the window registered for `item` (disabled while there is
    // none), with the payload `payload()` gives at the time of the click (nothing: the click does
    // nothing; no function: an empty payload).
    QPushButton *addButton(ListWindow &list, const QString &caption, const QString &objectName,
                           const QString &item,
                           std::function<std::optional<QVariant>()> payload = {},
                           const QString &rightCode = {}, bool centred = false) const;

private:
    Session &m_session;
    Shell &m_shell;
    const WindowTable &m_windows;
    QWidget *m_owner;
};
