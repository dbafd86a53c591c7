#include "Posting.h"

#include "Dialect.h"
#include "Sql.h"

namespace sales_posting {

QString movesStock(const QString &alias)
{
    return QStringLiteral("COALESCE(") + alias +
           QStringLiteral(".th_bs, '') NOT IN ('1', '2', '3')");
}

namespace {

// Adds to each stock row `sign` times the per-row sum of `quantity` (an expression over the line
// `l`) over the document's lines in `lineTable` that satisfy `condition` (program constants). On
// PostgreSQL the rows are locked in id order first, in the same statement, and `alsoLines` (an
// UPDATE of the document's lines with `alsoValues`) runs in it too, seeing the lines as they were
// before; on SQLite it follows.
Status moveStock(const QSqlDatabase &db, const QString &lineTable, const QString &shop,
                 const QString &number, const QString &sign, const QString &quantity,
                 const QString &condition, const QString &alsoLines = {},
                 const QVariantList &alsoValues = {})
{
    const QString perRow = QStringLiteral("SELECT l.glid_kc, SUM(") + quantity +
                           QStringLiteral(") AS q FROM ") + lineTable +
                           QStringLiteral(" l WHERE l.zvcode = ? AND l.oper_zv = ? AND ") +
                           condition + QStringLiteral(" GROUP BY l.glid_kc");
    const QString update = QStringLiteral("UPDATE Stock SET sl = COALESCE(Stock.sl, 0) ") + sign +
                           QStringLiteral(" m.q FROM ");
    if (engineOf(db) == Engine::Postgres) {
        // The lines read by every part of the statement are those before it.
        QString statement =
            QStringLiteral("WITH m AS (") + perRow +
            QStringLiteral("), locked AS MATERIALIZED (SELECT s.id FROM Stock s WHERE s.id IN "
                           "(SELECT glid_kc FROM m WHERE q <> 0) ORDER BY s.id FOR UPDATE)");
        QVariantList values = {number, shop};
        if (!alsoLines.isEmpty()) {
            statement += QStringLiteral(", lines AS (") + alsoLines + u')';
            values += alsoValues;
        }
        statement += u' ' + update +
                     QStringLiteral("m WHERE Stock.id = m.glid_kc AND m.q <> 0 AND Stock.id IN "
                                    "(SELECT id FROM locked)");
        return Status::from(sql::exec(db, statement, values));
    }
    if (Status s = Status::from(sql::exec(
            db,
            update + u'(' + perRow + QStringLiteral(") m WHERE Stock.id = m.glid_kc AND m.q <> 0"),
            {number, shop}));
        !s || alsoLines.isEmpty())
        return s;
    return Status::from(sql::exec(db, alsoLines, alsoValues));
}

// The statement that marks the document's lines posted, with its values.
QString markPosted()
{
    return QStringLiteral("UPDATE SalesList SET kd_bs = '1', sl_s = sl, khmc = ?, zvdate = ? "
                          "WHERE zvcode = ? AND oper_zv = ?");
}

} // namespace

Status postLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                 const QString &khmc, const QString &zvdate)
{
    // sl_x is already 0 for lines that do not go back into stock.
    return moveStock(db, QStringLiteral("SalesList"), shop, number, QStringLiteral("-"),
                     QStringLiteral("COALESCE(l.sl_x, 0)"), QStringLiteral("1 = 1"), markPosted(),
                     {khmc, zvdate, number, shop});
}

Status putBackPosted(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    return moveStock(db, QStringLiteral("SalesList"), shop, number, QStringLiteral("+"),
                     QStringLiteral("COALESCE(l.sl_s, 0)"),
                     QStringLiteral("l.kd_bs = '1' AND ") + movesStock(QStringLiteral("l")));
}

Status takeBackReceived(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    return moveStock(db, QStringLiteral("StorageList"), shop, number, QStringLiteral("-"),
                     QStringLiteral("COALESCE(l.sl_s, 0)"),
                     QStringLiteral("l.kd_bs = '1' AND l.glid_kc IS NOT NULL"));
}

QString returnLineMoves(const QString &alias)
{
    return QStringLiteral("(CASE WHEN ") + movesStock(alias) + QStringLiteral(" THEN COALESCE(") +
           alias + QStringLiteral(".sl, 0) ELSE 0 END)");
}

Status postReturnLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                       const QString &gysmc, const QString &zvdate)
{
    const QString moves = returnLineMoves(QStringLiteral("l"));
    return moveStock(db, QStringLiteral("StorageList"), shop, number, QStringLiteral("+"),
                     moves + QStringLiteral(" - COALESCE(l.sl_s, 0)"),
                     QStringLiteral("l.glid_kc IS NOT NULL"),
                     QStringLiteral("UPDATE StorageList SET kd_bs = '1', sl_s = ") +
                         returnLineMoves(QStringLiteral("StorageList")) +
                         QStringLiteral(", gysmc = ?, zvdate = ? WHERE zvcode = ? AND oper_zv = ?"),
                     {gysmc, zvdate, number, shop});
}

Status markLinesPosted(const QSqlDatabase &db, const QString &shop, const QString &number,
                       const QString &khmc, const QString &zvdate)
{
    return Status::from(sql::exec(db, markPosted(), {khmc, zvdate, number, shop}));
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
