/*
 * Keeps the chase date of sales-side documents and supplies the SQL conditions that pick the
 * documents to chase. Setting and clearing both go through writeChaseDate, which changes the date
 * and its flag in one UPDATE so that they cannot disagree. The reminder count relies on that and
 * reads only the flag.
 */
#include "DebtChase.h"

#include "Dialect.h"
#include "Globals.h"
#include "Sql.h"

namespace chasenotice {
QString set()
{
    return QStringLiteral("【还款日期】设置成功！");
}
QString cleared()
{
    return QStringLiteral("【还款日期】取消成功！");
}
QString missing(const QString &number)
{
    return QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number);
}
} // namespace chasenotice

namespace {

Status writeChaseDate(const QSqlDatabase &db, const Globals &globals, const QString &number,
                      const QString &hkrq, const QString &hkrq_bs)
{
    auto changed = sql::affected(
        db,
        QStringLiteral("UPDATE Sales SET hkrq = ?, hkrq_bs = ? WHERE zvcode = ? AND oper_zv = ?"),
        {hkrq, hkrq_bs, number, globals.ShopCode});
    if (!changed)
        return Status::failure(changed.error());
    // An UPDATE that matches no row is not an SQL error, so a document that is gone, or belongs to
    // another shop, is recognised by the count of 0.
    if (*changed == 0)
        return Status::failure(chasenotice::missing(number));
    return Status();
}

} // namespace

QString chase_documents_condition()
{
    return QStringLiteral("zvcode NOT LIKE '%BJ%' AND kd_bs IN ('3', '4') AND ") +
           dialect::moneyNonZeroSql(QStringLiteral("C_sq"));
}

QString chase_dated_condition()
{
    // COALESCE treats a NULL date like the empty text that chase_date_clear stores, so both count
    // as undated.
    return QStringLiteral("COALESCE(hkrq, '') <> ''");
}

Status chase_date_set(const QSqlDatabase &db, const Globals &globals, const QString &number,
                      const QDate &date)
{
    // Checked before the write, so an invalid date leaves the stored date and flag as they were.
    if (!date.isValid())
        return Status::failure(QStringLiteral("【还款日期】不正确！"));
    return writeChaseDate(db, globals, number, dialect::dateText(date), QStringLiteral("1"));
}

Status chase_date_clear(const QSqlDatabase &db, const Globals &globals, const QString &number)
{
    return writeChaseDate(db, globals, number, QStringLiteral(""), QStringLiteral("0"));
}

Result<int> chase_reminder_count(const QSqlDatabase &db, const Globals &globals)
{
    auto n = sql::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM Sales WHERE oper_zv = ? AND ") +
                             chase_documents_condition() + QStringLiteral(" AND hkrq_bs = '1'"),
                         {globals.ShopCode});
    if (!n)
        return Result<int>::failure(n.error());
    return n->toInt();
}

QString chase_list_title(const QString &number)
{
    // Only the first two characters count, in either case: "ys0001" gives the pre-sale title. Any
    // other prefix gets the plain sales title.
    const QString prefix = number.left(2).toUpper();
    if (prefix == u"DB")
        return QStringLiteral("销售调拨清单(欠款)");
    if (prefix == u"XT")
        return QStringLiteral("销售退货清单(欠款)");
    if (prefix == u"YS")
        return QStringLiteral("预售清单(欠款)");
    return QStringLiteral("销售清单(欠款)");
}
