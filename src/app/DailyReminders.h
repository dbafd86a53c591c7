#pragma once

#include "Result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <optional>

struct Globals;

// The main window's daily reminders: what waits for the user today, and the month-end stock
// carry-forward into StockSurplus.

// The six counters; a count that could not be read is empty (and shows as 0).
struct ReminderCounts
{
    std::optional<int> chase;         // settled sales with an open balance marked for chasing
    std::optional<int> salesAudit;    // sales-side documents waiting for audit
    std::optional<int> purchaseAudit; // purchase-side documents waiting for audit
    std::optional<int> shortage;      // stock rows below their lower limit
    std::optional<int> overstock;     // stock rows above their upper limit
    std::optional<int> memos;         // memos to be reminded of today
    QString error;                    // the first failure, if any
};
ReminderCounts reminder_counts(const QSqlDatabase &db, const Globals &globals, const QDate &today);

// Whether a carry-forward may be made, and what the indicator shows.
struct CarryForwardState
{
    QString caption; // "" (switched off), "〔√〕30号", "〔－〕", "〔OK〕"
    QString hint;    // "", "未到库存结存日", "今日库存己结存"
    bool due = false;
    bool madeToday = false; // today's snapshot exists
};
// The state on `today`, from the shop's latest parameter row (carry-forward day `stock_yjcr`,
// switched on by `stock_yjcr_bs` "1"; a day beyond the month's last means its last day) and
// whether today's snapshot exists.
Result<CarryForwardState> carry_forward_state(const QSqlDatabase &db, const Globals &globals,
                                              const QDate &today);

enum class CarryForwardOutcome
{
    Done,
    AlreadyToday, // a snapshot of today exists (also one another computer just made)
    NotDue,       // not the carry-forward day (any more), or switched off
};
// Copies every stock row of the shop into StockSurplus, dated `today` and `now` in the copy
// itself. One transaction that first takes the carry-forward lock and checks again, on `today`,
// that it is due and that no snapshot of today exists: two computers at once make one snapshot.
Result<CarryForwardOutcome> stock_carry_forward(const QSqlDatabase &db, const Globals &globals,
                                                const QDate &today, const QTime &now);

namespace remindernotice {
// "今日库存己经结存，不能再次结存！"
QString alreadyToday();
} // namespace remindernotice
