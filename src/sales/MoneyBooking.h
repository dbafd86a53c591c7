#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

struct Globals;

// Booking a settlement's money on a money account, sales and purchase side alike: a document
// settled again corrects what its earlier settlement booked instead of counting it twice.

// What the document's earlier settlement booked, read from its header inside the settlement.
struct EarlierBooking
{
    bool settled = false; // the header was in "2", "3" or "4"
    QString account;      // its money account
    double booked = 0.0;  // the signed amount booked there
};

using Bookings = QList<std::pair<QString, double>>;

// The bookings that settle on `account` with the signed `amount` (received: positive; paid:
// negative): a blank account books nothing; another account than before gets the whole amount
// and the earlier account loses what it got; the same account gets the difference.
Bookings settlement_bookings(const QString &account, double amount, const EarlierBooking &earlier);

// Books them with PR_Money_ZMJE (joining the caller's transaction), noting `note`, and returns
// the bookings that moved money (zero amounts left out).
Result<Bookings> book_settlement(const QSqlDatabase &db, const Globals &globals,
                                 const QString &account, double amount,
                                 const EarlierBooking &earlier, const QString &note);
