#pragma once

#include <QFrame>
#include <QHash>
#include <QVariant>

#include <functional>

class QToolButton;
class Session;

// The main window's "每日提醒" panel: six counters, each opening the window that lists what it
// counts (with the reminder flag), and the stock carry-forward indicator. Clicking the title
// reads everything again.
class RemindersPanel : public QFrame
{
    Q_OBJECT
public:
    // `open` opens a menu item's window with a payload (the main window checks its right).
    RemindersPanel(Session &session, std::function<void(const QString &, const QVariant &)> open,
                   QWidget *parent = nullptr);

    // Reads the six counts and the carry-forward state again (for today's date).
    void refresh();
    // "点击[结存库存]": on the carry-forward day, after a confirmation, copies the stock into
    // the stock history once for the day.
    void carryForward();

private:
    QToolButton *addCounter(const QString &title, const QString &name, const QString &item,
                            const QVariant &payload);

    Session &m_session;
    std::function<void(const QString &, const QVariant &)> m_open;
    QHash<QString, QToolButton *> m_counters; // by object name
    QToolButton *m_carry;
};
