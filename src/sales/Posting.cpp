#include "Posting.h"

#include "Dialect.h"
#include "Sql.h"

namespace sales_posting {

QString movesStock(const QString &alias)
{
    return QStringLiteral("COALESCE(") + alias +
           QStringLiteral(".th_bs, '') NOT IN ('1', '2', '3')");
}

Status lockStockRows(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    if (engineOf(db) != Engine::Postgres)
        return {};
    return Status::from(sql::exec(
        db,
        QStringLiteral("SELECT s.id FROM Stock s WHERE s.id IN (SELECT l.glid_kc FROM SalesList l "
                       "WHERE l.zvcode = ? AND l.oper_zv = ?) ORDER BY s.id FOR UPDATE"),
        {number, shop}));
}

namespace {

// Adds to each stock row `sign` times the per-row sum of `quantity` over the document's lines
// that satisfy `condition`.
Status moveStock(const QSqlDatabase &db, const QString &shop, const QString &number,
                 const QString &sign, const QString &quantity, const QString &condition)
{
    return Status::from(sql::exec(
        db,
        QStringLiteral("UPDATE Stock SET sl = COALESCE(Stock.sl, 0) ") + sign +
            QStringLiteral(" m.q FROM (SELECT l.glid_kc, SUM(COALESCE(l.") + quantity +
            QStringLiteral(
                ", 0)) AS q FROM SalesList l WHERE l.zvcode = ? AND l.oper_zv = ? AND ") +
            condition +
            QStringLiteral(" GROUP BY l.glid_kc) m WHERE Stock.id = m.glid_kc AND m.q <> 0"),
        {number, shop}));
}

} // namespace

Status issueUnmoved(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    // sl_x is already 0 for lines that do not go back into stock.
    return moveStock(db, shop, number, QStringLiteral("-"), QStringLiteral("sl_x"),
                     QStringLiteral("1 = 1"));
}

Status putBackPosted(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    return moveStock(db, shop, number, QStringLiteral("+"), QStringLiteral("sl_s"),
                     QStringLiteral("l.kd_bs = '1' AND ") + movesStock(QStringLiteral("l")));
}

Status markLinesPosted(const QSqlDatabase &db, const QString &shop, const QString &number,
                       const QString &khmc, const QString &zvdate)
{
    return Status::from(sql::exec(db,
                                  QStringLiteral("UPDATE SalesList SET kd_bs = '1', sl_s = sl, "
                                                 "khmc = ?, zvdate = ? "
                                                 "WHERE zvcode = ? AND oper_zv = ?"),
                                  {khmc, zvdate, number, shop}));
}

Status stampLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                  const QString &khmc, const QString &zvdate)
{
    return Status::from(
        sql::exec(db,
                  QStringLiteral(
                      "UPDATE SalesList SET khmc = ?, zvdate = ? WHERE zvcode = ? AND oper_zv = ?"),
                  {khmc, zvdate, number, shop}));
}

} // namespace sales_posting
