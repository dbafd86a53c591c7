/*
 * Saves, loads and deletes the opening-stock rows, which share the Stock table with other stock
 * rows and are told apart by bs = '1'. Each statement is limited to that mark and to the current
 * shop. Saving checks the input, derives the search initials, and hands matching column and value
 * lists to the shared insert and update helpers. Loading reads back the edited fields only, since
 * the derived ones are computed anew on each save.
 */
#include "OpeningStock.h"

#include "Dialect.h"
#include "Globals.h"
#include "PartRecords.h"
#include "Pinyin.h"
#include "Sql.h"
#include "Wubi.h"

namespace {

const QString kGone = QStringLiteral("该期初库存记录已不存在。");

// The order must match the value list in opening_stock_save entry by entry, 27 in both. bs and
// oper_zv are missing on purpose: the first is added for inserts only, the second by
// record_insert.
const QStringList &columns()
{
    static const QStringList c{
        QStringLiteral("pjbm"),      QStringLiteral("pjmc"),    QStringLiteral("pjmc_jm"),
        QStringLiteral("pjmc_wbjm"), QStringLiteral("pjfl"),    QStringLiteral("cxpp"),
        QStringLiteral("cx"),        QStringLiteral("cx_jm"),   QStringLiteral("cd"),
        QStringLiteral("dw"),        QStringLiteral("hw"),      QStringLiteral("ck"),
        QStringLiteral("ycbm"),      QStringLiteral("tyjh"),    QStringLiteral("pjgg"),
        QStringLiteral("tycx"),      QStringLiteral("txm"),     QStringLiteral("sl"),
        QStringLiteral("jhdj"),      QStringLiteral("xsdj"),    QStringLiteral("pfdj"),
        QStringLiteral("dbdj"),      QStringLiteral("ycdj"),    QStringLiteral("wbdj"),
        QStringLiteral("pjbz"),      QStringLiteral("oper_no"), QStringLiteral("oper_name")};
    return c;
}

} // namespace

Result<int> opening_stock_save(const QSqlDatabase &db, const Globals &globals,
                               const OpeningStockRow &r)
{
    if (r.pjmc.trimmed().isEmpty())
        return Result<int>::failure(QStringLiteral("【配件名称】不能为空！"));
    // The quantity and the six prices are checked before the initials are looked up, so a bad
    // amount fails without touching the database.
    if (!dialect::amountsWithinBounds(r.sl, {r.jhdj, r.xsdj, r.pfdj, r.dbdj, r.ycdj, r.wbdj}))
        return Result<int>::failure(dialect::amountsOutOfBoundsMessage());
    auto wubi = wubi_initials(db, r.pjmc);
    if (!wubi)
        return Result<int>::failure(wubi.error());
    QVariantList values{r.pjbm,
                        r.pjmc,
                        r.pjmc_jm,
                        *wubi,
                        r.pjfl,
                        r.cxpp,
                        r.cx,
                        pinyin_initials(r.cx),
                        r.cd,
                        r.dw,
                        r.hw,
                        r.ck,
                        r.ycbm,
                        r.tyjh,
                        r.pjgg,
                        r.tycx,
                        r.txm,
                        r.sl,
                        r.jhdj,
                        r.xsdj,
                        r.pfdj,
                        r.dbdj,
                        r.ycdj,
                        r.wbdj,
                        r.pjbz,
                        globals.CurrentUserCode,
                        globals.CurrentUserName};
    // A new row gets its bs mark here. Name and value are both put at the front, which keeps the
    // two lists aligned.
    if (r.id == 0) {
        values.prepend(QStringLiteral("1"));
        return record_insert(db, globals, QStringLiteral("Stock"),
                             QStringList{QStringLiteral("bs")} + columns(), values);
    }
    // On an update bs is a condition, not a column to set. No match means the row was deleted,
    // belongs to another shop or is no longer opening stock, and all three give kGone.
    if (Status s = record_update(db, globals, QStringLiteral("Stock"), columns(), values, r.id,
                                 QStringLiteral("bs = '1'"), kGone);
        !s)
        return Result<int>::failure(s.error());
    return r.id;
}

Result<OpeningStockRow> opening_stock_load(const QSqlDatabase &db, const Globals &globals, int id)
{
    auto q = sql::exec(
        db,
        QStringLiteral(
            "SELECT pjbm, pjmc, pjmc_jm, pjfl, cxpp, cx, cd, dw, hw, ck, ycbm, tyjh, pjgg, "
            "tycx, txm, pjbz, sl, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj FROM Stock "
            "WHERE id = ? AND oper_zv = ? AND bs = '1'"),
        {id, globals.ShopCode});
    if (!q)
        return Result<OpeningStockRow>::failure(q.error());
    if (!q->next())
        return Result<OpeningStockRow>::failure(kGone);
    OpeningStockRow r;
    r.id = id;
    // The pointers follow the SELECT order, and `i` runs on from one array to the next: texts take
    // columns 0 to 15, numbers 16 to 22. A column added to the query needs its pointer at the same
    // place. NULL reads as an empty string or 0.
    QString *texts[] = {&r.pjbm, &r.pjmc, &r.pjmc_jm, &r.pjfl, &r.cxpp, &r.cx,   &r.cd,  &r.dw,
                        &r.hw,   &r.ck,   &r.ycbm,    &r.tyjh, &r.pjgg, &r.tycx, &r.txm, &r.pjbz};
    int i = 0;
    for (QString *t : texts)
        *t = q->value(i++).toString();
    double *numbers[] = {&r.sl, &r.jhdj, &r.xsdj, &r.pfdj, &r.dbdj, &r.ycdj, &r.wbdj};
    for (double *n : numbers)
        *n = q->value(i++).toDouble();
    return r;
}

Status opening_stock_delete(const QSqlDatabase &db, const Globals &globals, int id)
{
    // The number of deleted rows is not looked at, so an id that matches nothing is not reported
    // as an error.
    return Status::from(sql::affected(
        db, QStringLiteral("DELETE FROM Stock WHERE id = ? AND oper_zv = ? AND bs = '1'"),
        {id, globals.ShopCode}));
}
