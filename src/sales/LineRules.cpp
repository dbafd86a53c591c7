/*
 * Carries a part from its stock row, or from an existing document line, through what the clerk
 * types and the price and quantity tests to a row in the database. For a new line the path runs
 * from line_stock_load through line_entry_from_stock to sales_line_from_stock; for a changed one,
 * from line_load through line_entry_of to line_take_entry. Tests return an enum, and separate
 * functions turn that into the notice. urgent_part_save and reservation_add run their own tests
 * before writing, but nothing here calls line_price_check, so a caller has to run it before
 * storing a line. No state is kept between calls: database, shop and user come in as arguments.
 */
#include "LineRules.h"

#include "Billing.h"
#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <algorithm>
#include <cmath>

namespace {

// Quantities are compared with a little room for the binary rounding of fractional quantities.
constexpr double kQuantityTolerance = 1e-6;

// line_stock_load reads these by position: the id, then 17 text columns, then 7 numbers. A column
// added or moved here must be added or moved in its loops too, or values land in the wrong fields
// without any error.
const QString stockColumns = QStringLiteral(
    "id, pjbm, pjmc, pjmc_jm, pjmc_wbjm, ycbm, tyjh, pjfl, cx, tycx, cd, dw, ck, hw, pjgg, txm, "
    "cxpp, pjbz, sl, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj");

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString()) : QVariant(value);
}

} // namespace

// Spaces and letter case in the name are ignored, so " XSDJ " finds xsdj. An empty result is
// different from a price of 0: line_price_check skips a limit whose column gives nothing, but
// applies one whose base price is 0.
std::optional<double> LineStock::price(const QString &column) const
{
    const QString c = column.trimmed().toLower();
    if (c == u"jhdj")
        return jhdj;
    if (c == u"xsdj")
        return xsdj;
    if (c == u"pfdj")
        return pfdj;
    if (c == u"dbdj")
        return dbdj;
    if (c == u"ycdj")
        return ycdj;
    if (c == u"wbdj")
        return wbdj;
    return std::nullopt;
}

// Has three outcomes: a failure when the query fails, an empty optional when no row matches, and
// the row. An id that belongs to another shop counts as not found, because the shop code is part
// of the condition.
Result<std::optional<LineStock>> line_stock_load(const QSqlDatabase &db, const Globals &g,
                                                 qint64 id)
{
    using R = Result<std::optional<LineStock>>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + stockColumns +
                           QStringLiteral(" FROM Stock WHERE id = ? AND oper_zv = ?"),
                       {id, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<LineStock>();
    LineStock s;
    // The index runs on through both loops, so the order of the pointers has to follow
    // stockColumns exactly.
    int i = 0;
    s.id = q->value(i++).toLongLong();
    for (QString *t : {&s.pjbm, &s.pjmc, &s.pjmc_jm, &s.pjmc_wbjm, &s.ycbm, &s.tyjh, &s.pjfl, &s.cx,
                       &s.tycx, &s.cd, &s.dw, &s.ck, &s.hw, &s.pjgg, &s.txm, &s.cxpp, &s.pjbz})
        *t = q->value(i++).toString();
    for (double *n : {&s.sl, &s.jhdj, &s.xsdj, &s.pfdj, &s.dbdj, &s.ycdj, &s.wbdj})
        *n = q->value(i++).toDouble();
    return std::optional<LineStock>(s);
}

// Where entry and stock row share a field, such as pjbm or xsdj, the entry wins, so the clerk may
// reword a part without touching stock. The cost jhdj is taken from the stock row, since an entry
// has no cost. The line's own id and th_bs are not set here.
SalesLine sales_line_from_stock(const LineStock &stock, const LineEntry &entry)
{
    SalesLine line;
    line.glid_kc = stock.id;
    line.pjbm = entry.pjbm;
    line.pjmc = entry.pjmc;
    line.cx = entry.cx;
    line.cd = entry.cd;
    line.dw = entry.dw;
    line.pjgg = entry.pjgg;
    line.pjbz = entry.pjbz;
    line.sl = entry.sl;
    line.xsdj = entry.xsdj;
    line.kddj = entry.kddj;
    line.ycbm = stock.ycbm;
    line.tyjh = stock.tyjh;
    line.pjfl = stock.pjfl;
    line.tycx = stock.tycx;
    line.ck = stock.ck;
    line.hw = stock.hw;
    line.txm = stock.txm;
    line.cxpp = stock.cxpp;
    line.jhdj = stock.jhdj;
    return line;
}

// The stock row's pjbz is not carried over, so the entry starts with that field empty, unlike
// line_entry_of, which keeps the line's.
LineEntry line_entry_from_stock(const LineStock &s, double sl, double price)
{
    LineEntry e;
    e.pjbm = s.pjbm;
    e.pjmc = s.pjmc;
    e.cx = s.cx;
    e.cd = s.cd;
    e.dw = s.dw;
    e.pjgg = s.pjgg;
    e.sl = sl;
    e.xsdj = e.kddj = price;
    return e;
}

// Counterpart of line_take_entry: both cover the same ten fields, so an entry taken from a line
// and written back unchanged leaves the line as it was. A field added to LineEntry belongs in
// both.
LineEntry line_entry_of(const SalesLine &l)
{
    LineEntry e;
    e.pjbm = l.pjbm;
    e.pjmc = l.pjmc;
    e.cx = l.cx;
    e.cd = l.cd;
    e.dw = l.dw;
    e.pjgg = l.pjgg;
    e.pjbz = l.pjbz;
    e.sl = l.sl;
    e.xsdj = l.xsdj;
    e.kddj = l.kddj;
    return e;
}

// Leaves id, glid_kc, th_bs, ck, hw and jhdj alone, so an edited line keeps its identity, its link
// to the stock row and its cost.
void line_take_entry(SalesLine &line, const LineEntry &entry)
{
    line.pjbm = entry.pjbm;
    line.pjmc = entry.pjmc;
    line.cx = entry.cx;
    line.cd = entry.cd;
    line.sl = entry.sl;
    line.xsdj = entry.xsdj;
    line.kddj = entry.kddj;
    line.dw = entry.dw;
    line.pjgg = entry.pjgg;
    line.pjbz = entry.pjbz;
}

// The line must match by id, document number and shop together; an id from another document gives
// an empty optional, not a failure. The text from movesStock is built for the alias l, which the
// FROM clause has to keep.
Result<std::optional<LoadedLine>> line_load(const QSqlDatabase &db, const Globals &g,
                                            const QString &number, qint64 id)
{
    using R = Result<std::optional<LoadedLine>>;
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT l.id, l.glid_kc, l.th_bs, l.pjbm, l.pjmc, l.ycbm, l.tyjh, l.pjfl, "
                       "l.cx, l.tycx, l.cd, l.dw, l.ck, l.hw, l.pjgg, l.txm, l.cxpp, l.pjbz, l.sl, "
                       "l.jhdj, l.xsdj, l.kddj, l.kd_bs, CASE WHEN l.kd_bs = '1' AND ") +
            sales_posting::movesStock(QStringLiteral("l")) +
            QStringLiteral(" THEN COALESCE(l.sl_s, 0) ELSE 0 END FROM SalesList l "
                           "WHERE l.id = ? AND l.zvcode = ? AND l.oper_zv = ?"),
        {id, number, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<LoadedLine>();
    LoadedLine loaded;
    SalesLine &l = loaded.line;
    // Same positional reading as in line_stock_load: two ids, 16 texts, four numbers, then kd_bs
    // and the issued quantity.
    int i = 0;
    l.id = q->value(i++).toLongLong();
    l.glid_kc = q->value(i++).toLongLong();
    for (QString *t : {&l.th_bs, &l.pjbm, &l.pjmc, &l.ycbm, &l.tyjh, &l.pjfl, &l.cx, &l.tycx, &l.cd,
                       &l.dw, &l.ck, &l.hw, &l.pjgg, &l.txm, &l.cxpp, &l.pjbz})
        *t = q->value(i++).toString();
    for (double *n : {&l.sl, &l.jhdj, &l.xsdj, &l.kddj})
        *n = q->value(i++).toDouble();
    loaded.posted = q->value(i++).toString() == u"1";
    // The CASE gives sl_s only for a posted line that passes movesStock, otherwise 0. The test
    // below also sets it to 0 when the number belongs to no known document kind, so
    // line_price_check never adds back a quantity that was not issued.
    loaded.issued = q->value(i++).toDouble();
    // A quotation's posted lines took nothing out of stock.
    if (const auto kind = document_kind_of_number(number);
        !kind || document_kind(*kind).effect != StockEffect::Issue)
        loaded.issued = 0.0;
    return std::optional<LoadedLine>(loaded);
}

// --- the price and quantity tests ------------------------------------------------------------

LinePriceRules LinePriceRules::from(const Globals &g, const BillingClerk &clerk)
{
    // Only the exact text "1" switches a test on; a missing or different parameter value leaves it
    // off. The clerk's limits are copied as they are and interpreted in line_price_check.
    LinePriceRules r;
    r.quantityLimited = g.param(QStringLiteral("cksl")) == u"1";
    r.costLimited = g.param(QStringLiteral("ckcb")) == u"1";
    r.high_rule = clerk.high_rule;
    r.high_col = clerk.high_col;
    r.high_fd = clerk.high_fd;
    r.low_rule = clerk.low_rule;
    r.low_col = clerk.low_col;
    r.low_fd = clerk.low_fd;
    return r;
}

LineRefusal line_price_check(const LinePriceRules &rules, const LineStock &stock, double sl,
                             double xsdj, double alreadyIssued)
{
    // With 3 in stock and 2 already issued by this line, 5 passes and 6 is refused. Without the
    // issued part, saving a posted line again with its quantity unchanged could be refused.
    if (rules.quantityLimited && sl > stock.sl + alreadyIssued + kQuantityTolerance)
        return LineRefusal::QuantityAboveStock;
    // Prices are compared in cents, as they are shown.
    const qint64 price = dialect::toCents(xsdj);
    // A price equal to the cost passes: at a cost of 10.00, 10.00 is accepted and 9.99 refused.
    if (rules.costLimited && price < dialect::toCents(stock.jhdj))
        return LineRefusal::BelowCost;
    // The factor is a fraction added to 1: a base price of 100 and high_fd 0.25 give a ceiling of
    // 125.00, so 125.00 passes and 125.01 is refused. Any rule text other than "G" means no
    // ceiling.
    if (rules.high_rule == u"G")
        if (const auto base = stock.price(rules.high_col))
            if (price > dialect::toCents(*base * (1.0 + rules.high_fd)))
                return LineRefusal::AboveHighest;
    // low_fd is added as well, so a floor below the base price needs a negative value: 100 with
    // -0.25 gives 75.00, while 0.25 would demand at least 125.00.
    if (rules.low_rule == u"D")
        if (const auto base = stock.price(rules.low_col))
            if (price < dialect::toCents(*base * (1.0 + rules.low_fd)))
                return LineRefusal::BelowLowest;
    return LineRefusal::None;
}

QString line_refusal_message(LineRefusal refusal)
{
    // There is no default case, so a compiler can warn when a new refusal has no text. The return
    // after the switch serves values outside the enum.
    switch (refusal) {
    case LineRefusal::None:
        return {};
    case LineRefusal::QuantityAboveStock:
        return QStringLiteral("【销售数量】大于【库存数量】不能销售！");
    case LineRefusal::BelowCost:
        return QStringLiteral("【销售单价】低于【成本单价】不能销售！");
    case LineRefusal::AboveHighest:
        return QStringLiteral("您的【销售单价】高于系统赋予您的【最高售价】！");
    case LineRefusal::BelowLowest:
        return QStringLiteral("您的【销售单价】低于系统赋予您的【最低售价】！");
    }
    return {};
}

// QuantityAboveStock gives the same empty text as None, so decide on the enum whether a line is
// refused, not on whether the text is empty.
QString return_refusal_message(LineRefusal refusal)
{
    switch (refusal) {
    case LineRefusal::None:
    case LineRefusal::QuantityAboveStock:
        return {};
    case LineRefusal::BelowCost:
        return QStringLiteral("【退货单价】低于【成本单价】不能退货！");
    case LineRefusal::AboveHighest:
        return QStringLiteral("您的【退货单价】高于系统赋予您的【最高售价】！");
    case LineRefusal::BelowLowest:
        return QStringLiteral("您的【退货单价】低于系统赋予您的【最低售价】！");
    }
    return {};
}

QString return_positive_quantity()
{
    return QStringLiteral("退货时【数量】只能为负数！");
}

// Every value other than "1", "2" and "3", the empty one included, reads as a return into stock.
QString sales_disposal_name(const QString &th_bs)
{
    if (th_bs == u"1")
        return QStringLiteral("退回供应商/三包(不归库)");
    if (th_bs == u"2")
        return QStringLiteral("坏件(不归库)");
    if (th_bs == u"3")
        return QStringLiteral("残次(不归库)");
    return QStringLiteral("退回库存");
}

bool line_refusal_on_quantity(LineRefusal refusal)
{
    return refusal == LineRefusal::QuantityAboveStock;
}

// Complements line_price_check on the same parameter: "1" refuses the quantity there, "0" asks
// here, and any other value does neither. Only the stock row's present quantity counts; nothing
// already issued is added back.
bool line_asks_shortfall(const Globals &g, const LineStock &stock, double sl)
{
    return g.param(QStringLiteral("cksl")) == u"0" && sl > stock.sl + kQuantityTolerance;
}

QString line_shortfall_question()
{
    return QStringLiteral("销售数量大于库存数量，请选择你需要的操作！\r\r\r"
                          "是－出库并走急件  否－只出库  取消－不出库");
}

ShortfallSplit line_shortfall_split(double stockQuantity, double requested)
{
    // Stock 3 and request 5 give 3 from stock and 2 urgent; stock -2 and request 5 give 0 and 5;
    // stock 8 and request 5 give 5 and 0. The inner max keeps the upper bound from falling below
    // 0, which std::clamp requires: a request of -1 gives 0 from stock and -1 urgent.
    const double fromStock = std::clamp(stockQuantity, 0.0, std::max(requested, 0.0));
    return {fromStock, requested - fromStock};
}

// --- urgent parts ------------------------------------------------------------------------------

QString urgent_warehouse()
{
    return QStringLiteral("急件库");
}

QString urgent_location()
{
    return QStringLiteral("*JJ*");
}

// Fetching more than is sold is allowed, fetching less is not: 3 sold with 2 fetched is refused, 3
// with 3 passes. The name is tested first, so a part failing both reports the name.
UrgentRefusal urgent_part_check(const UrgentPart &part)
{
    if (part.entry.pjmc.trimmed().isEmpty())
        return UrgentRefusal::NoName;
    if (part.rksl < part.entry.sl - kQuantityTolerance)
        return UrgentRefusal::FetchedBelowSold;
    return UrgentRefusal::None;
}

QString urgent_refusal_message(UrgentRefusal refusal)
{
    switch (refusal) {
    case UrgentRefusal::None:
        return {};
    case UrgentRefusal::NoName:
        return QStringLiteral("【配件名称】不能为空！");
    case UrgentRefusal::FetchedBelowSold:
        return QStringLiteral("【销售数量】大于【拿货数量】不能销售！");
    }
    return {};
}

Result<qint64> urgent_part_save(const QSqlDatabase &db, const Globals &g, const QString &number,
                                const UrgentPart &part, const std::optional<SalesLine> &inStock)
{
    if (const UrgentRefusal r = urgent_part_check(part); r != UrgentRefusal::None)
        return Result<qint64>::failure(urgent_refusal_message(r));
    // Tests two amounts at the fetch price: all that was fetched and what remains after the sale,
    // for example 10 and 6 when 4 are sold. The second is not covered by the first, because a
    // negative sold quantity makes the remainder larger than the fetched quantity.
    if (!dialect::amountsWithinBounds(part.rksl, {part.jhdj}) ||
        !dialect::amountsWithinBounds(part.rksl - part.entry.sl, {part.jhdj}))
        return Result<qint64>::failure(dialect::amountsOutOfBoundsMessage());
    // Lives outside the lambda because the lambda can only return a Status; it is meaningful only
    // once the transaction has succeeded.
    qint64 urgentId = 0;
    const Status done = inTransaction(db, [&]() -> Status {
        // Each step that fails returns at once and the later ones do not run. Sharing one
        // transaction is what ties the stock part, the urgent line and the fetch record together.
        if (inStock) {
            auto id = sales_line_add(db, g, number, *inStock);
            if (!id)
                return Status::failure(id.error());
        }
        SalesLine line;
        line.glid_kc = 0;
        line.pjbm = part.entry.pjbm;
        line.pjmc = part.entry.pjmc;
        line.cx = part.entry.cx;
        line.cd = part.entry.cd;
        line.dw = part.entry.dw;
        line.ck = urgent_warehouse();
        line.hw = urgent_location();
        line.pjgg = part.entry.pjgg;
        line.sl = part.entry.sl;
        line.jhdj = part.jhdj;
        line.xsdj = part.entry.xsdj;
        line.kddj = part.entry.kddj;
        line.pjbz = part.entry.pjbz;
        auto id = sales_line_add(db, g, number, line);
        if (!id)
            return Status::failure(id.error());
        urgentId = *id;
        // The 23 values follow the column list by position. Note that hw comes before ck_jj, so
        // the location is bound before the warehouse. The billing price kddj is stored only on the
        // sales line, not here.
        return Status::from(sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO UrgentFiles (zvcode, pjbm, pjmc, pjmc_jm, cx, cd, dw, hw, ck_jj, "
                "pjgg, pjbz, sl, rksl, xsdj, jhdj, fkfs, szzh, nhrq, nhr, gysmc, oper_zv, oper_no, "
                "oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)"),
            {number,
             text(part.entry.pjbm),
             text(part.entry.pjmc),
             pinyin_initials(part.entry.pjmc),
             text(part.entry.cx),
             text(part.entry.cd),
             text(part.entry.dw),
             urgent_location(),
             urgent_warehouse(),
             text(part.entry.pjgg),
             text(part.entry.pjbz),
             part.entry.sl,
             part.rksl,
             part.entry.xsdj,
             part.jhdj,
             text(part.fkfs),
             text(part.szzh),
             text(part.nhrq),
             text(part.nhr),
             text(part.gysmc),
             g.ShopCode,
             g.CurrentUserCode,
             g.CurrentUserName}));
    });
    if (!done)
        return Result<qint64>::failure(done.error());
    return urgentId;
}

// --- reservations --------------------------------------------------------------------------

Reservation reservation_from_stock(const LineStock &stock)
{
    Reservation r;
    r.pjbm = stock.pjbm;
    r.pjmc = stock.pjmc;
    r.cxpp = stock.cxpp;
    r.cx = stock.cx;
    r.cd = stock.cd;
    r.dw = stock.dw;
    r.pjfl = stock.pjfl;
    r.pjgg = stock.pjgg;
    // Starts at 1 whatever the row holds, since stock.sl is what lies in the warehouse, not what a
    // customer wants.
    r.sl = 1.0;
    r.jhdj = stock.jhdj;
    r.xsdj = stock.xsdj;
    r.pfdj = stock.pfdj;
    return r;
}

// A missing key gives an empty text or a price of 0, so a caller may hand over just the columns it
// has.
Reservation reservation_from_values(const QVariantMap &v)
{
    Reservation r;
    auto t = [&v](const char *column) { return v.value(QString::fromLatin1(column)).toString(); };
    auto n = [&v](const char *column) { return v.value(QString::fromLatin1(column)).toDouble(); };
    r.pjbm = t("pjbm");
    r.pjmc = t("pjmc");
    r.cxpp = t("cxpp");
    r.cx = t("cx");
    r.cd = t("cd");
    r.dw = t("dw");
    r.pjfl = t("pjfl");
    r.pjgg = t("pjgg");
    r.pjbz = t("pjbz");
    r.yd_rq = t("yd_rq");
    // Only a missing quantity becomes 1. One that is present but not a number reads as 0, which
    // reservation_check then refuses.
    r.sl = v.contains(QStringLiteral("sl")) ? n("sl") : 1.0;
    r.jhdj = n("jhdj");
    r.xsdj = n("xsdj");
    r.pfdj = n("pfdj");
    return r;
}

ReservationRefusal reservation_check(const Reservation &r)
{
    // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
    // false. Infinity would pass that half and is caught by isfinite.
    if (!(r.sl > 0.0) || !std::isfinite(r.sl))
        return ReservationRefusal::QuantityNotPositive;
    if (r.pjmc.trimmed().isEmpty())
        return ReservationRefusal::NoName;
    return ReservationRefusal::None;
}

QString reservation_refusal_message(ReservationRefusal refusal)
{
    switch (refusal) {
    case ReservationRefusal::None:
        return {};
    case ReservationRefusal::QuantityNotPositive:
        return QStringLiteral("【预订数量】应大于零！");
    case ReservationRefusal::NoName:
        return QStringLiteral("【配件名称】不能为空！");
    }
    return {};
}

Result<qint64> reservation_add(const QSqlDatabase &db, const Globals &g, const Reservation &r)
{
    if (const ReservationRefusal refusal = reservation_check(r);
        refusal != ReservationRefusal::None)
        return Result<qint64>::failure(reservation_refusal_message(refusal));
    if (!dialect::amountsWithinBounds(r.sl, {r.jhdj, r.xsdj, r.pfdj}))
        return Result<qint64>::failure(dialect::amountsOutOfBoundsMessage());
    // This look-up needs the database and can fail, so it runs before the insert; a failure here
    // leaves no row behind.
    auto wubi = wubi_initials(db, r.pjmc);
    if (!wubi)
        return Result<qint64>::failure(wubi.error());
    auto q = sql::exec(
        db,
        QStringLiteral(
            "INSERT INTO StorageList (pjbm, pjmc, pjmc_jm, pjmc_wbjm, cxpp, cx, cd, dw, "
            "pjfl, pjgg, sl, jhdj, xsdj, pfdj, yd_rq, pjbz, oper_zv, oper_no, "
            "oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "RETURNING id"),
        {text(r.pjbm), text(r.pjmc), pinyin_initials(r.pjmc), text(*wubi), text(r.cxpp), text(r.cx),
         text(r.cd), text(r.dw), text(r.pjfl), text(r.pjgg), r.sl, r.jhdj, r.xsdj, r.pfdj,
         text(r.yd_rq), text(r.pjbz), g.ShopCode, g.CurrentUserCode, g.CurrentUserName});
    if (!q)
        return Result<qint64>::failure(q.error());
    // The new id arrives as a result row through RETURNING, so an insert that yields no row is
    // reported as a failure rather than as id 0.
    if (!q->next())
        return Result<qint64>::failure(QStringLiteral("预订配件失败！"));
    return q->value(0).toLongLong();
}

// --- look-ups ------------------------------------------------------------------------------

SqlCondition other_warehouses_condition(const Globals &g, const LineStock &stock)
{
    // COALESCE makes a NULL column compare like an empty one. Without it on ck, rows with no
    // warehouse set would drop out, because NULL <> 'x' is not true in SQL. The values stand in
    // the order of the question marks.
    return {QStringLiteral("oper_zv = ? AND COALESCE(pjbm, '') = ? AND COALESCE(pjmc, '') = ? AND "
                           "COALESCE(cx, '') = ? AND COALESCE(ck, '') <> ?"),
            {g.ShopCode, stock.pjbm, stock.pjmc, stock.cx, stock.ck}};
}

SqlCondition advanced_search_condition(const Globals &g, Engine engine, const AdvancedSearch &s)
{
    SqlCondition out{QStringLiteral("oper_zv = ?"), {g.ShopCode}};
    // Adds one box to the condition and its values in the same step, which keeps question marks
    // and values in line. A box that searches two columns, such as pjmc, becomes "(... OR ...)"
    // and pushes its pattern twice; the parentheses keep the OR from loosening the shop filter.
    auto contains = [&](const QStringList &columns, const QString &value) {
        const QString term = value.trimmed();
        if (term.isEmpty())
            return;
        QStringList any;
        for (const QString &column : columns) {
            any << dialect::likeCondition(engine, column);
            out.values << dialect::containsPattern(term);
        }
        out.condition += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
    };
    contains({QStringLiteral("pjbm")}, s.pjbm);
    contains({QStringLiteral("pjmc"), QStringLiteral("pjmc_jm")}, s.pjmc);
    contains({QStringLiteral("cx")}, s.cx);
    contains({QStringLiteral("cd")}, s.cd);
    contains({QStringLiteral("hw")}, s.hw);
    contains({QStringLiteral("ck")}, s.ck);
    contains({QStringLiteral("pjfl")}, s.pjfl);
    contains({QStringLiteral("tycx")}, s.tycx);
    contains({QStringLiteral("pjgg")}, s.pjgg);
    contains({QStringLiteral("tyjh")}, s.tyjh);
    contains({QStringLiteral("ycbm")}, s.ycbm);
    contains({QStringLiteral("pjbz")}, s.pjbz);
    // A NULL quantity counts as 0 and so falls under choice "3".
    if (s.stock == u"2")
        out.condition += QStringLiteral(" AND COALESCE(sl, 0) > 0");
    else if (s.stock == u"3")
        out.condition += QStringLiteral(" AND COALESCE(sl, 0) <= 0");
    return out;
}

Result<QStringList> stock_part_names(const QSqlDatabase &db, const Globals &g, const QString &text,
                                     int limit)
{
    // A blank text returns an empty list without a query instead of listing every name.
    if (text.trimmed().isEmpty())
        return QStringList();
    const SqlCondition c =
        part_search_condition(g, engineOf(db), PartSearchField::pjmc, text.trimmed());
    // The limit has to be the last value, because its question mark comes after those of the
    // condition. DISTINCT is applied before LIMIT, so the limit counts names, not stock rows.
    QVariantList values = c.values;
    values << limit;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT DISTINCT pjmc FROM Stock WHERE ") + c.condition +
                           QStringLiteral(" ORDER BY pjmc LIMIT ?"),
                       values);
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList names;
    while (q->next())
        names << q->value(0).toString();
    return names;
}

Status advanced_search_store_choice(const QSqlDatabase &db, const Globals &g, const QString &column,
                                    const QString &value)
{
    // A column name cannot be bound as a value and is joined into the SQL text below, so this
    // table decides which names may get there. A new choice needs its column and its permitted
    // values here.
    static const QHash<QString, QStringList> allowed = {
        {QStringLiteral("ck_bm_mc"), {QStringLiteral("0"), QStringLiteral("1")}},
        {QStringLiteral("ck_kc_bs"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("ck_cx_bs"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    // An unknown column yields an empty list, so this one test refuses both a wrong column and a
    // wrong value, for example ck_bm_mc with "2".
    if (!allowed.value(column).contains(value))
        return Status::failure(QStringLiteral("无效的查询设置！"));
    // The column name comes from the table above, never from outside.
    return Status::from(
        sql::exec(db,
                  QStringLiteral("UPDATE ParameterPrice SET ") + column +
                      QStringLiteral(
                          " = ? WHERE id = (SELECT MAX(id) FROM ParameterPrice WHERE oper_zv = ?)"),
                  {value, g.ShopCode}));
}
