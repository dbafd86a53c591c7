/*
 * Changes the cost price of a sold line together with its document's cost total, and builds the
 * SQL conditions that filter the sales list by payment state.
 */
#include "SalesHistory.h"

#include "Dialect.h"
#include "Globals.h"
#include "Sql.h"
#include "Transaction.h"

Status urgent_cost_change(const QSqlDatabase &db, const Globals &g, qint64 lineId, double price)
{
    if (!dialect::withinBounds(price))
        return Status::failure(dialect::outOfBoundsMessage());
    return inTransaction(db, [&]() -> Status {
        // Held until the transaction ends, the row lock keeps the quantity and cost amount read
        // here valid for the difference below; SQLite has no FOR UPDATE clause.
        const QString lock =
            engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
        auto q = sql::exec(db,
                           QStringLiteral("SELECT zvcode, sl, jhje FROM SalesList WHERE id = ? "
                                          "AND oper_zv = ?") +
                               lock,
                           {lineId, g.ShopCode});
        if (!q)
            return Status::failure(q.error());
        if (!q->next())
            return Status::failure(
                QStringLiteral("这条配件明细(编号%1)已不存在,可能已被删除！").arg(lineId));
        const QString number = q->value(0).toString();
        if (!dialect::amountsWithinBounds(q->value(1).toDouble(), {price}))
            return Status::failure(dialect::amountsOutOfBoundsMessage());
        // Must use the cost amount read before the price is written: 3 pieces at a new price of
        // 12.00 against a stored 30.00 give +6.00.
        const double difference =
            dialect::round2(price * q->value(1).toDouble() - q->value(2).toDouble());
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("UPDATE SalesList SET jhdj = ? WHERE id = ? AND oper_zv = ?"),
                {price, lineId, g.ShopCode}));
            !s)
            return s;
        // Adds to the stored total instead of writing a computed one, so changes to other lines of
        // the document are not overwritten; a NULL total counts as 0.
        return Status::from(sql::exec(db,
                                      QStringLiteral("UPDATE Sales SET C_jhje = COALESCE(C_jhje, "
                                                     "0) + ? WHERE zvcode = ? AND oper_zv = ?"),
                                      {difference, number, g.ShopCode}));
    });
}

QString payment_state_condition(PaymentState state)
{
    const QString owed = QStringLiteral("ROUND(ABS(COALESCE(C_sq, 0)) * 100)");
    const QString billed = QStringLiteral("ROUND(ABS(COALESCE(C_sfje, 0)) * 100)");
    switch (state) {
    case PaymentState::Any:
        return {};
    case PaymentState::Paid:
        return owed + QStringLiteral(" = 0");
    case PaymentState::Unpaid:
        // Compares with the sign kept, so a return billed at -50.00 with -50.00 outstanding
        // matches; the magnitude test then leaves out documents billed at zero.
        return QStringLiteral("ROUND(COALESCE(C_sq, 0) * 100) = ROUND(COALESCE(C_sfje, 0) * 100) "
                              "AND ") +
               billed + QStringLiteral(" > 0");
    // With 100.00 billed, 30.00 outstanding matches (3000 < 10000 cents), while 100.00 outstanding
    // does not.
    case PaymentState::Partial:
        return owed + QStringLiteral(" > 0 AND ") + owed + QStringLiteral(" < ") + billed;
    }
    return {};
}
