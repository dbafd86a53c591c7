/*
 * Produces the BillingClerk for a sales-side document, either from the logged-in user alone or by
 * finding the staff row that fits a typed password. The password path fills in price limits and
 * hidden columns from that row, while the other leaves them at their empty defaults. Both only
 * read; nothing is written to the database.
 */
#include "Billing.h"

#include "Globals.h"
#include "Passwords.h"
#include "Sql.h"

bool billing_password_required(const Globals &globals)
{
    return globals.param(QStringLiteral("ckmmkd")) == u"1";
}

BillingClerk billing_for_current_user(const Globals &globals)
{
    BillingClerk clerk;
    clerk.zdy = globals.CurrentUserName;
    return clerk;
}

Result<std::optional<BillingClerk>>
billing_clerk_by_password(const QSqlDatabase &db, const Globals &globals, const QString &password)
{
    using R = Result<std::optional<BillingClerk>>;
    // Without this, an empty entry would be checked against the stored passwords; it counts as no
    // biller instead.
    if (password.isEmpty())
        return std::optional<BillingClerk>();
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT kdmm, ygxm, g_dj, g_fd, d_dj, d_fd, jgqx FROM StaffInformation "
                       "WHERE kdy_bs = ? AND yxx_bs = ? AND oper_zv = ? ORDER BY id"),
        {QStringLiteral("1"), QStringLiteral("1"), globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    while (q->next()) {
        // Rows are tried in id order, so when two clerks share a password the lower id wins.
        if (!password_verify(q->value(0).toString(), password))
            continue;
        BillingClerk clerk;
        clerk.zdy = q->value(1).toString();
        const double highFactor = q->value(3).toDouble();
        // A factor of 0 means no limit, so rule, column and factor stay unset together.
        if (highFactor != 0.0) {
            clerk.high_rule = QStringLiteral("G");
            clerk.high_col = q->value(2).toString();
            clerk.high_fd = highFactor;
        }
        const double lowFactor = q->value(5).toDouble();
        if (lowFactor != 0.0) {
            clerk.low_rule = QStringLiteral("D");
            clerk.low_col = q->value(4).toString();
            clerk.low_fd = lowFactor;
        }
        const QStringList rights = q->value(6).toString().split(u',', Qt::SkipEmptyParts);
        // jgqx lists what is granted, so a missing name is denied: "pfdj, DBDJ" hides ycdj and
        // wbdj and sets cost_allowed to "0".
        auto sees = [&](const QString &column) {
            for (const QString &r : rights)
                if (r.trimmed().compare(column, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        if (!sees(QStringLiteral("jhdj")))
            clerk.cost_allowed = QStringLiteral("0");
        for (const char *column : {"pfdj", "dbdj", "ycdj", "wbdj"})
            if (!sees(QString::fromLatin1(column)))
                clerk.hiddenPriceColumns << QString::fromLatin1(column);
        return std::optional<BillingClerk>(clerk);
    }
    return std::optional<BillingClerk>();
}
