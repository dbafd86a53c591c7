/*
 * Works out the prices that sales windows propose and whether the cost column is refused. A
 * proposal takes the customer's last price first, and only without one the retail price times the
 * factor of the level, which comes from the system parameters.
 */
#include "SalesPrices.h"

#include "Billing.h"
#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"
#include "Sql.h"

QString customer_price_level(const QString &sjbz)
{
    // The match is case-sensitive after trimming: " B " gives "B", but "b" gives the plain retail
    // price.
    const QString level = sjbz.trimmed();
    static const QStringList levels{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("D")};
    return levels.contains(level) ? level : QString();
}

double price_level_factor(const Globals &g, const QString &level)
{
    if (customer_price_level(level).isEmpty())
        return 1.0;
    // The parameter name ends in the lower-case letter, so level "B" reads `xsdjb`.
    return dialect::parseNumber(g.param(QStringLiteral("xsdj") + level.toLower())).value_or(1.0);
}

double level_price(const Globals &g, double xsdj, const QString &level)
{
    if (customer_price_level(level).isEmpty())
        return xsdj;
    // A retail price of 80.00 with a factor of 0.9 gives 72.00.
    return dialect::round2(xsdj * price_level_factor(g, level));
}

Result<std::optional<double>> last_sales_price(const QSqlDatabase &db, const Globals &g,
                                               const QString &customer, qint64 stockId)
{
    using R = Result<std::optional<double>>;
    if (customer.trimmed().isEmpty())
        return std::optional<double>();
    auto last = procedures::PR_SalesList_XSDJ(db, g.ShopCode, customer.trimmed(), stockId);
    if (!last)
        return R::failure(last.error());
    // Compared in cents, so a price that rounds to 0.00 also counts as no earlier sale.
    if (dialect::toCents(*last) == 0)
        return std::optional<double>();
    return std::optional<double>(*last);
}

Result<double> proposed_sales_price(const QSqlDatabase &db, const Globals &g,
                                    const QString &customer, qint64 stockId, const QString &level)
{
    using R = Result<double>;
    auto last = last_sales_price(db, g, customer, stockId);
    if (!last)
        return R::failure(last.error());
    // The last price is used as it was sold; the level factor is not applied to it.
    if (*last)
        return **last;
    auto retail =
        sql::scalar(db, QStringLiteral("SELECT xsdj FROM Stock WHERE id = ? AND oper_zv = ?"),
                    {stockId, g.ShopCode});
    if (!retail)
        return R::failure(retail.error());
    return level_price(g, retail->toDouble(), level);
}

double hidden_cost(const Globals &g, double jhdj)
{
    // A parameter that is not a number adds nothing.
    return jhdj + dialect::parseNumber(g.param(QStringLiteral("cbjjs"))).value_or(0.0);
}

bool cost_column_refused(const Globals &g, const BillingClerk &clerk)
{
    return g.param(QStringLiteral("ckmmkd")) == u"1" && clerk.cost_allowed == u"0";
}
