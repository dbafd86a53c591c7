/*
 * Binds the shared line import to the purchase order as its source: each function passes its
 * arguments on with purchase_order_source() added, so the rules of the import itself are not here.
 */
#include "OrderImport.h"

namespace ordernotice {
QString confirmWhole(const QString &order)
{
    return QStringLiteral("您确定要将订货单号为【") + order +
           QStringLiteral("】单据中的配件全部转成入库单吗？");
}
} // namespace ordernotice

// With `all` false, lines with nothing left to transfer are left out.
Result<QList<OrderLine>> order_lines(const QSqlDatabase &db, const Globals &g, const QString &order,
                                     bool all)
{
    return import_lines(db, g, purchase_order_source(), order, all);
}

Result<OrderImportOutcome> order_import_whole(const QSqlDatabase &db, const Globals &g,
                                              const QString &receipt, const QString &order)
{
    return import_whole(db, g, purchase_order_source(), receipt, order);
}

Result<OrderImportOutcome> order_import_partial(const QSqlDatabase &db, const Globals &g,
                                                const QString &receipt, const QString &order,
                                                const QList<std::pair<qint64, double>> &quantities)
{
    return import_partial(db, g, purchase_order_source(), receipt, order, quantities);
}
