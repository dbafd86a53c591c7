/*
 * Building blocks shared by the table definitions, which keep column names and NULL handling the
 * same across stock, document lines and archives.
 */
#include "SchemaTables.h"

#include <QRegularExpression>

namespace schema::tables {

Table &partAttributes(Table &t)
{
    return t.texts({QStringLiteral("pjbm"), QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"),
                    QStringLiteral("pjmc_wbjm"), QStringLiteral("pjfl"), QStringLiteral("cxpp"),
                    QStringLiteral("cx"), QStringLiteral("cx_jm"), QStringLiteral("cd"),
                    QStringLiteral("dw"), QStringLiteral("ck"), QStringLiteral("hw"),
                    QStringLiteral("ycbm"), QStringLiteral("tyjh"), QStringLiteral("pjgg"),
                    QStringLiteral("tycx"), QStringLiteral("txm"), QStringLiteral("pjbz")});
}

// Wraps every identifier so that NULL counts as zero: sl - sl_s becomes COALESCE(sl,0) -
// COALESCE(sl_s,0). Pass only columns, numbers and operators, since a keyword or function name
// would be wrapped too.
QString arithmetic(const QString &expression)
{
    static const QRegularExpression name(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\b"));
    QString out = expression;
    out.replace(name, QStringLiteral("COALESCE(\\1,0)"));
    return out;
}

// The last two letters of each price name are replaced by je, so jhdj yields jhje, computed as
// quantity times jhdj.
Table &amounts(Table &t, const QString &quantity, const QStringList &priceColumns)
{
    for (const QString &price : priceColumns)
        t.computedMoney(price.chopped(2) + QStringLiteral("je"),
                        arithmetic(quantity + QStringLiteral(" * ") + price));
    return t;
}

Table archive(const QString &name, const Table &working)
{
    Table t(name);
    t.sameColumnsAs(working, true).index({QStringLiteral("zvcode")});
    return t;
}

// The result refers into the given list, which must outlive it and must not be empty.
const Table &named(const QList<Table> &tables, const QString &name)
{
    for (const Table &t : tables)
        if (t.name() == name)
            return t;
    Q_ASSERT_X(false, "schema", qPrintable(name));
    return tables.front();
}

} // namespace schema::tables
