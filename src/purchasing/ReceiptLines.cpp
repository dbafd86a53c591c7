/*
 * Writes and reads single lines of a purchase document in StorageList, keeps the part catalogue
 * filled from them and holds the stock row of a received line in step. Adding, editing and
 * deleting each open one transaction and take the document lock before their first write. Insert,
 * update and read share one column list, and the bound values follow its order. Editing and
 * deleting move the stock first, because the line still holds what it brought in.
 */
#include "ReceiptLines.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Pinyin.h"
#include "ReceivingPosting.h"
#include "Sql.h"
#include "Transaction.h"

namespace receiptlinenotice {
QString noName()
{
    return QStringLiteral("【配件名称】不能为空！");
}
QString noWarehouse()
{
    return QStringLiteral("【仓库】不能为空！");
}
} // namespace receiptlinenotice

namespace {

// The order is binding: lineValues gives its values in the same one, and a column added here needs
// its value at the same place there. receipt_line_edit splits this text at a comma and one space,
// so the separator has to stay exactly that, also where the literal breaks.
const QString &lineColumns()
{
    static const QString c = QStringLiteral(
        "pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cx_jm, cd, dw, ck, hw, ycbm, tyjh, pjgg, "
        "tycx, txm, pjbz, sl, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, kcxx");
    return c;
}

// ReceiptLine has no field for cx_jm, so the eighth value is worked out from l.cx at each write
// and cannot drift from the model it belongs to.
QVariantList lineValues(const ReceiptLine &l)
{
    return {l.pjbm, l.pjmc, l.pjmc_jm, l.pjmc_wbjm, l.pjfl, l.cxpp, l.cx,   pinyin_initials(l.cx),
            l.cd,   l.dw,   l.ck,      l.hw,        l.ycbm, l.tyjh, l.pjgg, l.tycx,
            l.txm,  l.pjbz, l.sl,      l.jhdj,      l.xsdj, l.pfdj, l.dbdj, l.ycdj,
            l.wbdj, l.kcsx, l.kcxx};
}

// Runs before a transaction is opened, so an out-of-range number is refused with nothing locked or
// written.
Status boundedLine(const ReceiptLine &l)
{
    if (!dialect::amountsWithinBounds(l.sl, {l.jhdj, l.xsdj, l.pfdj, l.dbdj, l.ycdj, l.wbdj}) ||
        !dialect::withinBounds(l.kcsx) || !dialect::withinBounds(l.kcxx))
        return Status::failure(dialect::amountsOutOfBoundsMessage());
    return {};
}

// The statements that lead here also filter by document number and shop, so an id that belongs to
// another document gets the same answer as a deleted line.
Status lineMissing(qint64 id)
{
    return Status::failure(QStringLiteral("这条配件明细(编号%1)已不存在,可能已被删除！").arg(id));
}

// Null-safe equality of a text attribute between two aliases.
QString same(const QString &column)
{
    // In SQL, NULL = NULL is not true. Without COALESCE a part that has no code would miss its own
    // catalogue row and be registered again with each new line.
    return QStringLiteral("COALESCE(a.%1, '') = COALESCE(b.%1, '')").arg(column);
}

// The catalogue registration of step 3 of adding a line.
Status registerParts(const QSqlDatabase &db, const Globals &g, const QString &number)
{
    // The parameter that governs matching against stock serves here too, but m.warehouse is not
    // consulted: the same part lying in two warehouses gets one catalogue row. Shop and name are
    // compared in every case; code, model and origin join only when the standard asks for them.
    const receiving::MatchingStandard m =
        receiving::MatchingStandard::parse(g.param(QStringLiteral("rkbz")));
    // The name compares plainly where it is given, so the catalogue's name index serves.
    QStringList match{QStringLiteral("a.oper_zv = b.oper_zv"),
                      QStringLiteral("(a.pjmc = b.pjmc OR (COALESCE(a.pjmc, '') = '' AND "
                                     "COALESCE(b.pjmc, '') = ''))")};
    if (m.code)
        match << same(QStringLiteral("pjbm"));
    if (m.model)
        match << same(QStringLiteral("cx"));
    if (m.origin)
        match << same(QStringLiteral("cd"));
    // The same conditions, turned from the catalogue row (alias a) to an earlier line of the
    // document (alias c). This is a plain text replacement, so a condition added above must not
    // contain "a." anywhere but as the alias.
    QString earlierLine = match.join(QStringLiteral(" AND "));
    earlierLine.replace(QStringLiteral("a."), QStringLiteral("c."));
    const QString columns = QStringLiteral(
        "pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cx_jm, cd, dw, ck, hw, ycbm, tyjh, pjgg, "
        "tycx, txm, pjbz, sl, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, kcxx, oper_zv, oper_no, "
        "oper_name");
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO Attributes (") + columns + QStringLiteral(") SELECT ") +
            columns +
            QStringLiteral(" FROM StorageList b WHERE b.zvcode = ? AND b.oper_zv = ? AND "
                           "b.kd_bs = '0' AND NOT EXISTS (SELECT 1 FROM Attributes a WHERE ") +
            match.join(QStringLiteral(" AND ")) +
            QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM StorageList c WHERE c.zvcode = "
                           "b.zvcode AND c.kd_bs = '0' AND c.id < b.id AND ") +
            earlierLine + u')',
        {number, g.ShopCode}));
}

// Moves the stock row that posted line `id` received into by `newQuantity` minus what the line
// brought in. Unposted lines move nothing.
Status moveByReceivedDifference(const QSqlDatabase &db, const Globals &g, const QString &number,
                                qint64 id, double newQuantity)
{
    // This condition stands in the statement twice, once for the amount and once for the stock
    // row, so its three values are bound twice. For an unposted line the second subquery yields
    // NULL and the UPDATE touches no row, which is normal and not an error.
    const QString posted = QStringLiteral(" FROM StorageList l WHERE l.id = ? AND l.zvcode = ? "
                                          "AND l.oper_zv = ? AND l.kd_bs = '1'");
    // Adds to the quantity stored now instead of writing an absolute one. If the line brought in
    // 5, the stock stands at 12 and the new quantity is 3, the row becomes 12 + (3 - 5) = 10.
    return Status::from(sql::exec(
        db,
        QStringLiteral("UPDATE Stock SET sl = COALESCE(sl, 0) + (SELECT ? - COALESCE(l.sl_s, 0)") +
            posted + QStringLiteral(") WHERE id = (SELECT l.glid_kc") + posted + u')',
        {newQuantity, id, number, g.ShopCode, id, number, g.ShopCode}));
}

} // namespace

SellingPrices receipt_selling_prices(const Globals &g, double jhdj)
{
    const auto priced = [&](const char *factor, double fallback) {
        const QString text = g.param(QString::fromLatin1(factor)).trimmed();
        // Text that does not parse as a number falls back to the default just like an unset
        // factor. With xsdj unset, a purchase price of 10 gives 10 * 1.5 = 15.
        const double f = text.isEmpty() ? fallback : dialect::parseNumber(text).value_or(fallback);
        return dialect::round2(jhdj * f);
    };
    return {priced("xsdj", 1.5), priced("pfdj", 1.3), priced("dbdj", 1.1), priced("ycdj", 1.0),
            priced("wbdj", 1.0)};
}

// Leaves id at 0, since the source may be a stock or catalogue row whose id means nothing here; a
// caller reading a document line sets it afterwards. A NULL column arrives as empty text or 0.
ReceiptLine receipt_line_from(const std::function<QVariant(const QString &column)> &value)
{
    const auto text = [&](const char *c) { return value(QString::fromLatin1(c)).toString(); };
    const auto number = [&](const char *c) { return value(QString::fromLatin1(c)).toDouble(); };
    ReceiptLine l;
    l.pjbm = text("pjbm");
    l.pjmc = text("pjmc");
    l.pjmc_jm = text("pjmc_jm");
    l.pjmc_wbjm = text("pjmc_wbjm");
    l.pjfl = text("pjfl");
    l.cxpp = text("cxpp");
    l.cx = text("cx");
    l.cd = text("cd");
    l.dw = text("dw");
    l.ck = text("ck");
    l.hw = text("hw");
    l.ycbm = text("ycbm");
    l.tyjh = text("tyjh");
    l.pjgg = text("pjgg");
    l.tycx = text("tycx");
    l.txm = text("txm");
    l.pjbz = text("pjbz");
    l.sl = number("sl");
    l.jhdj = number("jhdj");
    l.xsdj = number("xsdj");
    l.pfdj = number("pfdj");
    l.dbdj = number("dbdj");
    l.ycdj = number("ycdj");
    l.wbdj = number("wbdj");
    l.kcsx = number("kcsx");
    l.kcxx = number("kcxx");
    return l;
}

Result<ReceiptLine> receipt_line_read(const QSqlDatabase &db, const Globals &g,
                                      const QString &number, qint64 id)
{
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + lineColumns() +
                           QStringLiteral(" FROM StorageList WHERE id = ? AND zvcode = ? AND "
                                          "oper_zv = ?"),
                       {id, number, g.ShopCode});
    if (!q)
        return Result<ReceiptLine>::failure(q.error());
    if (!q->next())
        return Result<ReceiptLine>::failure(lineMissing(id).error());
    ReceiptLine l = receipt_line_from([&](const QString &column) { return q->value(column); });
    l.id = id;
    return l;
}

Result<qint64> receipt_line_add(const QSqlDatabase &db, const Globals &g, const QString &number,
                                const ReceiptLine &line)
{
    using R = Result<qint64>;
    if (number.isEmpty())
        return R::failure(QStringLiteral("没有业务单号,不能添加配件！"));
    // A name of blanks only counts as missing, though an accepted name is stored with its blanks
    // as given.
    if (line.pjmc.trimmed().isEmpty())
        return R::failure(receiptlinenotice::noName());
    if (line.ck.trimmed().isEmpty())
        return R::failure(receiptlinenotice::noWarehouse());
    if (Status s = boundedLine(line); !s)
        return R::failure(s.error());
    qint64 id = 0;
    const Status done = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // The document number takes the first placeholder, '0' and 0 are literals, and the
        // remaining values (27 columns and three operator fields) fill the repeated ones. Hence
        // the count minus one below.
        QVariantList values{number};
        values << lineValues(line) << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;
        auto q = sql::exec(db,
                           QStringLiteral("INSERT INTO StorageList (zvcode, kd_bs, sl_s, ") +
                               lineColumns() +
                               QStringLiteral(", oper_zv, oper_no, oper_name) VALUES (?, '0', 0") +
                               QStringLiteral(", ?").repeated(int(values.size()) - 1) +
                               QStringLiteral(") RETURNING id"),
                           values);
        if (!q)
            return Status::failure(q.error());
        if (!q->next())
            return Status::failure(QStringLiteral("配件明细未能保存！"));
        id = q->value(0).toLongLong();
        // Has to follow the insert, because it reads the new line back from StorageList.
        return registerParts(db, g, number);
    });
    if (!done)
        return R::failure(done.error());
    return id;
}

Status receipt_line_edit(const QSqlDatabase &db, const Globals &g, const QString &number,
                         const ReceiptLine &line)
{
    if (line.pjmc.trimmed().isEmpty())
        return Status::failure(receiptlinenotice::noName());
    if (Status s = boundedLine(line); !s)
        return s;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // Must run before the UPDATE below, which overwrites sl_s with the new quantity. Run
        // afterwards, the difference would come out as 0 and the stock would stay unchanged.
        if (Status s = moveByReceivedDifference(db, g, number, line.id, line.sl); !s)
            return s;
        QStringList sets;
        for (const QString &c : lineColumns().split(QStringLiteral(", ")))
            sets << c + QStringLiteral(" = ?");
        QVariantList values = lineValues(line);
        // After the column values come the quantity for the CASE and then the three values of the
        // WHERE, in the order of the statement text.
        values << line.sl << line.id << number << g.ShopCode;
        auto changed = sql::affected(
            db,
            QStringLiteral("UPDATE StorageList SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(", sl_s = CASE WHEN kd_bs = '1' THEN ? ELSE sl_s END "
                               "WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
            values);
        if (!changed)
            return Status::failure(changed.error());
        // No row changed is reported as a failure, so that the transaction holding the stock move
        // does not end as a success.
        return *changed == 1 ? Status() : lineMissing(line.id);
    });
}

Status receipt_line_delete(const QSqlDatabase &db, const Globals &g, const QString &number,
                           qint64 id)
{
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        // A new quantity of 0 takes out all the line brought in: 5 received gives 0 - 5 = -5. It
        // has to precede the DELETE, after which sl_s and glid_kc could no longer be read.
        if (Status s = moveByReceivedDifference(db, g, number, id, 0.0); !s)
            return s;
        auto changed = sql::affected(
            db,
            QStringLiteral("DELETE FROM StorageList WHERE id = ? AND zvcode = ? AND oper_zv = ?"),
            {id, number, g.ShopCode});
        if (!changed)
            return Status::failure(changed.error());
        return *changed == 1 ? Status() : lineMissing(id);
    });
}
