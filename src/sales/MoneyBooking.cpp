/*
 * Turns a settlement into signed changes per money account and hands them one by one to
 * PR_Money_ZMJE, stopping at the first failure, so that undoing changes already made is left to
 * the caller's transaction.
 */
#include "MoneyBooking.h"

#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"

Bookings settlement_bookings(const QString &account, double amount, const EarlierBooking &earlier)
{
    Bookings bookings;
    if (account.trimmed().isEmpty())
        return bookings;
    const double now = dialect::round2(amount);
    if (account != earlier.account) {
        bookings.append({account, now});
        if (earlier.settled)
            bookings.append({earlier.account, -dialect::round2(earlier.booked)});
    } else {
        // Settled earlier at 100.00 and now at 80.00, the account gets -20.00; when the header was
        // not settled, `booked` is ignored and the full 80.00 is booked.
        bookings.append({account, dialect::round2(now - (earlier.settled ? earlier.booked : 0.0))});
    }
    return bookings;
}

Result<Bookings> book_settlement(const QSqlDatabase &db, const Globals &g, const QString &account,
                                 double amount, const EarlierBooking &earlier, const QString &note)
{
    const procedures::Writer writer{g.ShopCode, g.CurrentUserCode, g.CurrentUserName};
    Bookings moved;
    for (const auto &[name, value] : settlement_bookings(account, amount, earlier)) {
        if (Status s = procedures::PR_Money_ZMJE(db, value, name, writer, note); !s)
            return Result<Bookings>::failure(s.error());
        if (!name.trimmed().isEmpty() && dialect::toCents(value) != 0)
            moved.append({name, value});
    }
    return moved;
}
