#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// Operations of the sales lists.

// "急件成本": the cost price of line `lineId` becomes `price`; its document's cost total moves by
// the difference the line makes now (price × its quantity − its cost amount), so that a change
// made meanwhile from another computer is kept. One transaction; the line is locked first.
Status urgent_cost_change(const QSqlDatabase &db, const Globals &globals, qint64 lineId,
                          double price);

// The payment states of the sales list by number.
enum class PaymentState
{
    Any,
    Paid,    // "己结款": nothing outstanding
    Unpaid,  // "未结款": all of the billed amount outstanding (and something billed)
    Partial, // "结款未付清": something outstanding, less than billed
};
// The condition of a payment state over the header columns C_sq (outstanding) and C_sfje
// (billed), in cents and by magnitude, so that returns (negative amounts) are judged alike;
// "" for Any.
QString payment_state_condition(PaymentState state);
