/*
 * Checks, stores, reads back and deletes the rows of StaffInformation that belong to the shop in
 * globals.ShopCode. A save passes staff_check first, then settles the password hash and writes the
 * row in one transaction; a load turns such a row back into the record that the next save takes.
 * Percentages are typed as 50 but stored as 0.5, so factor() and the arithmetic in staff_load have
 * to stay inverses. The six price codes exist in two orders, one pairing them with their names and
 * one fixing the stored rights text.
 */
#include "Staff.h"

#include "Globals.h"
#include "PartRecords.h"
#include "Passwords.h"
#include "Pinyin.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <cmath>

namespace {

// Holds the same six codes as staff_price_codes() but with jhdj fourth instead of last. A code
// added to only one of the lists would either have no name or be dropped from the rights text.
const QStringList &rightsOrder()
{
    static const QStringList order{QStringLiteral("xsdj"), QStringLiteral("pfdj"),
                                   QStringLiteral("dbdj"), QStringLiteral("jhdj"),
                                   QStringLiteral("ycdj"), QStringLiteral("wbdj")};
    return order;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The stored factor of a typed percentage; no base means no limit.
double factor(const QString &base, double percent)
{
    // With no base the percentage is ignored, so a number left in the field is stored as 0.
    if (base.isEmpty())
        return 0.0;
    // Rounds the percentage to six decimals and divides by 100 in one step: 12.5 becomes 12500000,
    // then 0.125.
    return std::round(percent * 1000000.0) / 100000000.0;
}

} // namespace

// The position of a code here is also the index of its name in staff_price_name(), so both lists
// must change together.
const QStringList &staff_price_codes()
{
    static const QStringList codes{QStringLiteral("xsdj"), QStringLiteral("pfdj"),
                                   QStringLiteral("dbdj"), QStringLiteral("ycdj"),
                                   QStringLiteral("wbdj"), QStringLiteral("jhdj")};
    return codes;
}

QString staff_price_name(const QString &code)
{
    static const QStringList names{QStringLiteral("销售单价"), QStringLiteral("批发单价"),
                                   QStringLiteral("调拨单价"), QStringLiteral("原厂单价"),
                                   QStringLiteral("外币单价"), QStringLiteral("进货单价")};
    // An unknown code gives -1 and returns an empty name instead of indexing out of range.
    const qsizetype i = staff_price_codes().indexOf(code);
    return i < 0 ? QString() : names.at(i);
}

QString staff_price_code(const QString &name)
{
    // Reverses staff_price_name() by trying each code, which leaves the names in one place. A name
    // that matches none gives an empty code.
    for (const QString &code : staff_price_codes())
        if (staff_price_name(code) == name)
            return code;
    return {};
}

QString staff_price_rights(const QStringList &visible)
{
    // Walks the fixed order rather than `visible`, so {"jhdj", "xsdj"} gives "xsdj,jhdj".
    // Duplicates collapse and unknown codes drop out.
    QStringList out;
    for (const QString &code : rightsOrder())
        if (visible.contains(code))
            out << code;
    return out.join(u',');
}

// Stops at the first failed rule, so the caller gets one message and the one field it concerns. An
// empty message means that all rules passed.
StaffCheck staff_check(const StaffRecord &r)
{
    if (r.ygxm.trimmed().isEmpty())
        return {QStringLiteral("【员工姓名】不能为空！"), StaffField::name};
    if (!r.visiblePrices.contains(QStringLiteral("xsdj")))
        return {QStringLiteral("【销售单价】为必选项！"), StaffField::visiblePrices};
    // A percentage counts only when its base is chosen. Writing the test as !(x > 0.0) also
    // refuses NaN, which x <= 0.0 would let through.
    if (!r.highBase.isEmpty() && !(r.highPercent > 0.0))
        return {QStringLiteral("【高浮动率】不能小于等于零！"), StaffField::highPercent};
    if (!r.lowBase.isEmpty() && !(r.lowPercent > 0.0))
        return {QStringLiteral("【低浮动率】不能小于等于零！"), StaffField::lowPercent};
    return {};
}

Result<int> staff_save(const QSqlDatabase &db, const Globals &globals, const StaffRecord &r)
{
    if (const StaffCheck check = staff_check(r); !check.message.isEmpty())
        return Result<int>::failure(check.message);
    // staff_check only looks at whether a base is empty; this keeps a code outside the price list
    // from being stored.
    for (const QString &base : {r.highBase, r.lowBase})
        if (!base.isEmpty() && !staff_price_codes().contains(base))
            return Result<int>::failure(QStringLiteral("未知的价格类别：%1").arg(base));
    // Fetched before the transaction starts, so a failure here returns with nothing to roll back.
    auto wubi = wubi_initials(db, r.ygxm);
    if (!wubi)
        return Result<int>::failure(wubi.error());

    int id = r.id;
    const Status done = inTransaction(db, [&]() -> Status {
        // Stays empty for anyone who is not a biller, so saving with the biller flag off clears a
        // stored hash.
        QString kdmm;
        if (r.biller) {
            if (!r.password.isEmpty()) {
                kdmm = password_hash(r.password);
            } else if (r.id != 0) {
                // The update below writes kdmm along with the other columns, so an empty password
                // field needs the present hash read and written back. A failed read ends the save
                // here, before the hash could be overwritten with nothing.
                auto stored = sql::scalar(
                    db,
                    QStringLiteral(
                        "SELECT kdmm FROM StaffInformation WHERE id = ? AND oper_zv = ?"),
                    {r.id, globals.ShopCode});
                if (!stored)
                    return Status::from(stored);
                kdmm = stored->toString();
            }
        }
        // Matched to `columns` purely by position: 31 values for 31 names. Insert or move an entry
        // in both lists at the same place, or data lands in the wrong column.
        const QVariantList values{r.ygbh,
                                  r.ygxm,
                                  pinyin_initials(r.ygxm),
                                  *wubi,
                                  r.xb,
                                  r.csrq,
                                  r.jg,
                                  r.xzz,
                                  r.sfzh,
                                  r.zw,
                                  r.ssbm,
                                  r.email,
                                  r.qq,
                                  r.sj,
                                  r.lxdh,
                                  r.rzsj,
                                  r.dx,
                                  r.jt,
                                  r.bz,
                                  kdmm,
                                  flag(r.biller),
                                  flag(r.salesman),
                                  flag(r.cashier),
                                  flag(r.valid),
                                  r.highBase,
                                  QString::number(factor(r.highBase, r.highPercent)),
                                  r.lowBase,
                                  QString::number(factor(r.lowBase, r.lowPercent)),
                                  staff_price_rights(r.visiblePrices),
                                  globals.CurrentUserCode,
                                  globals.CurrentUserName};
        // Split on comma plus space, so each literal that is continued on the next line must end
        // with both. Being static, the list is built once.
        static const QStringList columns =
            QStringLiteral("ygbh, ygxm, ygxm_jm, ygxm_wbjm, xb, csrq, jg, xzz, sfzh, zw, ssbm, "
                           "email, qq, sj, lxdh, rzsj, dx, jt, bz, "
                           "kdmm, kdy_bs, ywy_bs, cny_bs, yxx_bs, g_dj, g_fd, d_dj, d_fd, jgqx, "
                           "oper_no, oper_name")
                .split(QStringLiteral(", "));
        if (r.id == 0) {
            auto added =
                record_insert(db, globals, QStringLiteral("StaffInformation"), columns, values);
            // The new row's id goes out through the captured `id`; an update leaves it at r.id.
            if (added)
                id = *added;
            return Status::from(added);
        }
        return record_update(db, globals, QStringLiteral("StaffInformation"), columns, values, r.id,
                             {}, QStringLiteral("该员工档案已被删除。"));
    });
    if (!done)
        return Result<int>::failure(done.error());
    return id;
}

Result<StaffRecord> staff_load(const QSqlDatabase &db, const Globals &globals, int id)
{
    // The values are read by position below, so the column order here is part of the code that
    // follows. kdmm is not selected: the password stays empty, which staff_save takes as keeping
    // the stored hash.
    auto q = sql::exec(
        db,
        QStringLiteral(
            "SELECT ygbh, ygxm, xb, csrq, jg, xzz, sfzh, zw, ssbm, email, qq, sj, lxdh, rzsj, "
            "dx, jt, bz, kdy_bs, ywy_bs, cny_bs, yxx_bs, g_dj, g_fd, d_dj, d_fd, jgqx "
            "FROM StaffInformation WHERE id = ? AND oper_zv = ?"),
        {id, globals.ShopCode});
    if (!q)
        return Result<StaffRecord>::failure(q.error());
    if (!q->next())
        return Result<StaffRecord>::failure(QStringLiteral("该员工档案已被删除。"));
    StaffRecord r;
    r.id = id;
    // Must list the first fourteen selected columns in order; the numbered reads carry on at 14.
    QString *texts[] = {&r.ygbh, &r.ygxm, &r.xb,    &r.csrq, &r.jg, &r.xzz,  &r.sfzh,
                        &r.zw,   &r.ssbm, &r.email, &r.qq,   &r.sj, &r.lxdh, &r.rzsj};
    int i = 0;
    for (QString *t : texts)
        *t = q->value(i++).toString();
    r.dx = q->value(14).toDouble();
    r.jt = q->value(15).toDouble();
    r.bz = q->value(16).toString();
    r.biller = q->value(17).toString() == u"1";
    r.salesman = q->value(18).toString() == u"1";
    r.cashier = q->value(19).toString() == u"1";
    r.valid = q->value(20).toString() == u"1";
    r.highBase = q->value(21).toString();
    // Undoes factor(): 0.125 becomes 12500000, then 12.5. The rounding also removes binary noise,
    // since 0.07 * 100 alone gives 7.000000000000001.
    r.highPercent = std::round(q->value(22).toDouble() * 100000000.0) / 1000000.0;
    r.lowBase = q->value(23).toString();
    r.lowPercent = std::round(q->value(24).toDouble() * 100000000.0) / 1000000.0;
    const QStringList rights = q->value(25).toString().split(u',', Qt::SkipEmptyParts);
    for (const QString &code : rights)
        r.visiblePrices << code.trimmed();
    return r;
}

Status staff_delete(const QSqlDatabase &db, const Globals &globals, int id)
{
    // The shop code in the condition keeps an id belonging to another shop from being deleted.
    return Status::from(sql::affected(
        db, QStringLiteral("DELETE FROM StaffInformation WHERE id = ? AND oper_zv = ?"),
        {id, globals.ShopCode}));
}
