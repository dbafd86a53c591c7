#pragma once

#include <QApplication>
#include <QCursor>

// Shows the busy cursor for as long as it lives (work on the user-interface thread that may take
// a noticeable time). Nested ones are fine.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
