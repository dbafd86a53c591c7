/*
 * Gathers the figures for the daily reminders and makes the dated copy of a shop's stock.
 * reminder_counts runs its queries independently, so one failure leaves its own counters empty and
 * the rest are still read. carry_forward_state works out from the parameter row and the existing
 * snapshot whether a copy is due. stock_carry_forward asks it again inside its own transaction, so
 * a state read earlier for display never decides whether rows are written.
 */
#include "DailyReminders.h"

#include "Audit.h"
#include "DebtChase.h"
#include "Dialect.h"
#include "Globals.h"
#include "Schema.h"
#include "Sql.h"
#include "Transaction.h"

namespace {

// This text is also a lookup key: the snapshot is stored under it and found again by equality, as
// are today's memos. Changing the format would hide snapshots already made.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<int> count(const QSqlDatabase &db, const QString &statement,
                         const QVariantList &values, QString &error)
{
    auto n = sql::scalar(db, statement, values);
    if (!n) {
        // Only the first failure is kept, since all callers pass the same error string.
        if (error.isEmpty())
            error = n.error();
        return std::nullopt;
    }
    return n->toInt();
}

Result<bool> snapshotOf(const QSqlDatabase &db, const Globals &g, const QDate &today)
{
    // The inner LIMIT 1 stops at the first row found, so the count is 0 or 1 however many stock
    // rows the snapshot holds.
    auto n = sql::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM StockSurplus WHERE "
                                        "oper_zv = ? AND zvdate = ? LIMIT 1) s"),
                         {g.ShopCode, dayText(today)});
    if (!n)
        return Result<bool>::failure(n.error());
    return n->toInt() > 0;
}

} // namespace

ReminderCounts reminder_counts(const QSqlDatabase &db, const Globals &g, const QDate &today)
{
    ReminderCounts c;
    if (auto n = chase_reminder_count(db, g))
        c.chase = *n;
    else
        c.error = n.error();
    // Both audit counts come from one call, so they are set together or stay empty together.
    if (auto pending = audit_pending_counts(db, g)) {
        c.salesAudit = pending->sales;
        c.purchaseAudit = pending->purchases;
    } else if (c.error.isEmpty()) {
        c.error = pending.error();
    }
    // The comparison is strict, here and for the upper limit: a quantity equal to its limit is not
    // counted, nor is a row where either value is NULL.
    c.shortage =
        count(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE oper_zv = ? AND sl < kcxx"),
              {g.ShopCode}, c.error);
    c.overstock =
        count(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE oper_zv = ? AND sl > kcsx"),
              {g.ShopCode}, c.error);
    c.memos = count(db,
                    QStringLiteral("SELECT COUNT(*) FROM Memorandum WHERE oper_zv = ? AND "
                                   "tx_bs = '1' AND tx = ?"),
                    {g.ShopCode, dayText(today)}, c.error);
    return c;
}

Result<CarryForwardState> carry_forward_state(const QSqlDatabase &db, const Globals &g,
                                              const QDate &today)
{
    using R = Result<CarryForwardState>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT stock_yjcr, stock_yjcr_bs FROM ParameterPrice "
                                      "WHERE oper_zv = ? ORDER BY id DESC LIMIT 1"),
                       {g.ShopCode});
    if (!q)
        return R::failure(q.error());
    CarryForwardState s;
    // With no parameter row or the switch off, the default state goes back before the snapshot is
    // looked up, so madeToday is false here even if one exists.
    if (!q->next() || q->value(1).toString().trimmed() != u"1")
        return s;
    const QString written = q->value(0).toString().trimmed();
    bool numeric = false;
    const int day = written.toInt(&numeric);
    const int last = today.daysInMonth();
    // The day is shortened to the month's length: 31 gives 30 in April, and 30 gives 28 in a
    // February of 28 days. Text that is not a number, 0 and negative days are never due.
    const int due = numeric && day > last ? last : day;
    if (numeric && due >= 1 && today.day() == due) {
        // The caption shows the shortened day when it was shortened, otherwise the setting as it
        // was typed.
        s.caption = QStringLiteral("〔√〕") + (day > last ? QString::number(last) : written) +
                    QStringLiteral("号");
        s.due = true;
    } else {
        s.caption = QStringLiteral("〔－〕");
        s.hint = QStringLiteral("未到库存结存日");
    }
    auto made = snapshotOf(db, g, today);
    if (!made)
        return R::failure(made.error());
    s.madeToday = *made;
    // An existing snapshot overrides either branch above and clears due, so due alone tells
    // whether a copy may still be made.
    if (*made) {
        s.caption = QStringLiteral("〔OK〕");
        s.hint = QStringLiteral("今日库存己结存");
        s.due = false;
    }
    return s;
}

Result<CarryForwardOutcome> stock_carry_forward(const QSqlDatabase &db, const Globals &g,
                                                const QDate &today, const QTime &now)
{
    using R = Result<CarryForwardOutcome>;
    const schema::Table *stock = schema::current().table(QStringLiteral("Stock"));
    if (!stock)
        return R::failure(QStringLiteral("Stock table not described"));
    QStringList columns;
    for (const schema::Column &c : stock->columns())
        columns << c.name;
    // The same list serves the INSERT and the SELECT, which pairs the columns by name whatever
    // their order. StockSurplus therefore needs a column for each one described for Stock, besides
    // zvdate and zvtime.
    const QString list = columns.join(QStringLiteral(", "));
    CarryForwardOutcome outcome = CarryForwardOutcome::Done;
    const Status done = inTransaction(db, [&]() -> Status {
        // Set again inside the body so that a repeated run would not start with the outcome of an
        // earlier one.
        outcome = CarryForwardOutcome::Done;
        // One carry-forward at a time: SQLite's writing transaction holds the database; on
        // PostgreSQL the table lock conflicts with itself, not with readers.
        if (engineOf(db) == Engine::Postgres)
            if (Status s = sql::execAll(
                    db, {QStringLiteral("LOCK TABLE StockSurplus IN SHARE ROW EXCLUSIVE MODE")});
                !s)
                return s;
        // This must follow the lock. Checked before it, two computers could both find no snapshot
        // and both insert one.
        auto state = carry_forward_state(db, g, today);
        if (!state)
            return Status::failure(state.error());
        // Tested before due, because an existing snapshot also clears due and would otherwise be
        // reported as NotDue. Both early returns are successes that write nothing; the caller
        // learns the reason from outcome.
        if (state->madeToday) {
            outcome = CarryForwardOutcome::AlreadyToday;
            return {};
        }
        if (!state->due) {
            outcome = CarryForwardOutcome::NotDue;
            return {};
        }
        // The values follow the order of the placeholders: date and time in the SELECT list, then
        // the shop. A single statement gives all copied rows the same date and time.
        return Status::from(sql::exec(db,
                                      QStringLiteral("INSERT INTO StockSurplus (") + list +
                                          QStringLiteral(", zvdate, zvtime) SELECT ") + list +
                                          QStringLiteral(", ?, ? FROM Stock WHERE oper_zv = ?"),
                                      {dayText(today), dialect::timeText(now), g.ShopCode}));
    });
    if (!done)
        return R::failure(done.error());
    return outcome;
}

namespace remindernotice {
QString alreadyToday()
{
    return QStringLiteral("今日库存己经结存，不能再次结存！");
}
} // namespace remindernotice
