/*
 * Adds, reads and edits the lines of a purchase return and keeps the stock row in step when a
 * posted line changes. Adding and editing first pass the same checks, then work in a transaction
 * that starts by holding the document lock. A new line is stored unposted and moves no stock.
 * Editing a posted line corrects stock by the difference between its new effect and the one
 * recorded in `sl_s`, so that column must match what the line really moved.
 */
#include "ReturnLines.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "LineRules.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Sql.h"
#include "Transaction.h"

namespace returnnotice {
QString positiveQuantity()
{
    return return_positive_quantity();
}
// Any code other than "1", "2" or "3" gets the stock-reducing name, in line with "0" being the
// default disposal.
QString disposalName(const QString &th_bs)
{
    // The disposals out of stock are named as on the sales side.
    if (th_bs == u"1" || th_bs == u"2" || th_bs == u"3")
        return sales_disposal_name(th_bs);
    return QStringLiteral("归库(减少库存)");
}
} // namespace returnnotice

namespace {

// Shared by add and edit, and run before a transaction is opened, so refused input touches no
// table.
Status checked(const QString &number, const ReturnLine &line)
{
    if (document_kind_of_number(number) != DocumentKind::PurchaseReturn)
        return Status::failure(QStringLiteral("“%1”不是入库退货单号！").arg(number));
    // The sign is tested on the value in cents; a quantity of zero passes.
    if (dialect::toCents(line.sl) > 0)
        return Status::failure(returnnotice::positiveQuantity());
    if (!dialect::amountsWithinBounds(line.sl, {line.xsdj, line.jhdj}))
        return Status::failure(dialect::amountsOutOfBoundsMessage());
    if (!QStringList{"0", "1", "2", "3"}.contains(line.th_bs))
        return Status::failure(QStringLiteral("退货处理方式无效！"));
    return {};
}

} // namespace

Result<qint64> return_line_add(const QSqlDatabase &db, const Globals &g, const QString &number,
                               qint64 stockId, const ReturnLine &line)
{
    using R = Result<qint64>;
    if (Status s = checked(number, line); !s)
        return R::failure(s.error());
    qint64 id = 0;
    const Status added = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // The name is read ahead of the insert because its initials are computed here, not in SQL.
        // This also catches a stock row that is gone or belongs to another shop.
        auto name =
            sql::exec(db, QStringLiteral("SELECT pjmc FROM Stock WHERE id = ? AND oper_zv = ?"),
                      {stockId, g.ShopCode});
        if (!name)
            return Status::failure(name.error());
        if (!name->next())
            return Status::failure(QStringLiteral("库存配件已不存在,可能已被删除！"));
        // Selecting from Stock takes the part attributes and cost price from the stock row itself;
        // `line.jhdj` and the code and name in `line` are not stored. `kd_bs` '0' and `sl_s` 0
        // mark the line as unposted with nothing moved.
        auto q = sql::exec(
            db,
            QStringLiteral("INSERT INTO StorageList (zvcode, glid_kc, th_bs, pjbm, pjmc, pjmc_jm, "
                           "ycbm, tyjh, pjfl, tycx, ck, hw, txm, cxpp, cx, cd, dw, pjgg, pjbz, sl, "
                           "jhdj, xsdj, kd_bs, sl_s, oper_zv, oper_no, oper_name) "
                           "SELECT ?, s.id, ?, s.pjbm, s.pjmc, ?, s.ycbm, s.tyjh, s.pjfl, s.tycx, "
                           "s.ck, s.hw, s.txm, s.cxpp, ?, ?, ?, ?, ?, ?, COALESCE(s.jhdj, 0), ?, "
                           "'0', 0, ?, ?, ? FROM Stock s WHERE s.id = ? AND s.oper_zv = ? "
                           "RETURNING id"),
            {number, line.th_bs, pinyin_initials(name->value(0).toString()), line.cx, line.cd,
             line.dw, line.pjgg, line.pjbz, line.sl, line.xsdj, g.ShopCode, g.CurrentUserCode,
             g.CurrentUserName, stockId, g.ShopCode});
        if (!q)
            return Status::failure(q.error());
        // With no matching stock row the SELECT part yields nothing, so no line is inserted and no
        // id comes back.
        if (!q->next())
            return Status::failure(QStringLiteral("库存配件已不存在,可能已被删除！"));
        id = q->value(0).toLongLong();
        return {};
    });
    if (!added)
        return R::failure(added.error());
    return id;
}

Result<ReturnLine> return_line_read(const QSqlDatabase &db, const Globals &g, const QString &number,
                                    qint64 id)
{
    using R = Result<ReturnLine>;
    // Values are read by position below, so a change to this column list must be carried through
    // the indexes.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, COALESCE(th_bs, '0'), pjbm, pjmc, cx, cd, dw, "
                                      "pjgg, pjbz, sl, xsdj, jhdj FROM StorageList WHERE id = ? "
                                      "AND zvcode = ? AND oper_zv = ?"),
                       {id, number, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return R::failure(QStringLiteral("这条配件明细(编号%1)已不存在,可能已被删除！").arg(id));
    ReturnLine l;
    l.id = q->value(0).toLongLong();
    // COALESCE covers a null disposal and this covers an empty one; both read as "0", which the
    // check on saving accepts.
    l.th_bs = q->value(1).toString().isEmpty() ? QStringLiteral("0") : q->value(1).toString();
    l.pjbm = q->value(2).toString();
    l.pjmc = q->value(3).toString();
    l.cx = q->value(4).toString();
    l.cd = q->value(5).toString();
    l.dw = q->value(6).toString();
    l.pjgg = q->value(7).toString();
    l.pjbz = q->value(8).toString();
    l.sl = q->value(9).toDouble();
    l.xsdj = q->value(10).toDouble();
    l.jhdj = q->value(11).toDouble();
    return l;
}

Status return_line_edit(const QSqlDatabase &db, const Globals &g, const QString &number,
                        const ReturnLine &line)
{
    if (Status s = checked(number, line); !s)
        return s;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // What the line should have moved after the edit: its quantity for disposal "0", nothing
        // for the others. A posted line going from -3 to -5 gives -5 - (-3) = -2, so stock of 10
        // becomes 8. Changing that -3 line to disposal "2" gives 0 - (-3) = +3 and returns the
        // parts to stock.
        const double moves = line.th_bs == u"0" ? line.sl : 0.0;
        const QString posted = QStringLiteral(" FROM StorageList l WHERE l.id = ? AND l.zvcode = ? "
                                              "AND l.oper_zv = ? AND l.kd_bs = '1'");
        // Must come before the line is updated, as it needs the old `sl_s`. For an unposted line
        // the inner SELECT finds no row, the comparison with NULL matches no stock row, and stock
        // stays as it is.
        if (Status s = Status::from(sql::exec(
                db,
                QStringLiteral("UPDATE Stock SET sl = COALESCE(sl, 0) + (SELECT ? - "
                               "COALESCE(l.sl_s, 0)") +
                    posted + QStringLiteral(") WHERE id = (SELECT l.glid_kc") + posted + u')',
                {moves, line.id, number, g.ShopCode, line.id, number, g.ShopCode}));
            !s)
            return s;
        // `sl_s` follows only on a posted line, ready to be the base of the next edit; an unposted
        // line keeps its value.
        auto changed = sql::affected(
            db,
            QStringLiteral("UPDATE StorageList SET th_bs = ?, pjbm = ?, pjmc = ?, pjmc_jm = ?, "
                           "cx = ?, cd = ?, sl = ?, xsdj = ?, dw = ?, pjgg = ?, pjbz = ?, "
                           "sl_s = CASE WHEN kd_bs = '1' THEN ? ELSE sl_s END "
                           "WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
            {line.th_bs, line.pjbm, line.pjmc, pinyin_initials(line.pjmc), line.cx, line.cd,
             line.sl, line.xsdj, line.dw, line.pjgg, line.pjbz, moves, line.id, number,
             g.ShopCode});
        if (!changed)
            return Status::failure(changed.error());
        // The line is gone or is not in this document and shop; failing here also undoes the stock
        // update.
        if (*changed != 1)
            return Status::failure(
                QStringLiteral("这条配件明细(编号%1)已不存在,可能已被删除！").arg(line.id));
        return {};
    });
}
