#pragma once

#include "LineImport.h"

// Importing the lines of a settled purchase order into a receipt (or transfer in): the shared
// line import over the purchase order as its source.

namespace ordernotice {
QString
confirmWhole(const QString &order); // "您确定要将订货单号为【O】单据中的配件全部转成入库单吗？"
inline QString overRemaining()
{
    return importnotice::overRemaining();
}
// "本次转入数量全部为零，不能转入入库单！" ("调拨单" for a transfer in)
inline QString nothingChosen(const QString &target = QStringLiteral("入库单"))
{
    return importnotice::nothingChosen(target);
}
// "您确定要将配件转入入库单吗？"
inline QString confirmPartial(const QString &target = QStringLiteral("入库单"))
{
    return importnotice::confirmPartial(target);
}
} // namespace ordernotice

using OrderLine = ImportLine;
using OrderImportOutcome = ImportOutcome;

// The lines of order `order` in id order: those with something left to transfer, or all.
Result<QList<OrderLine>> order_lines(const QSqlDatabase &db, const Globals &globals,
                                     const QString &order, bool all);

// import_whole of order `order` into receipt `receipt`.
Result<OrderImportOutcome> order_import_whole(const QSqlDatabase &db, const Globals &globals,
                                              const QString &receipt, const QString &order);

// import_partial of order `order` into receipt `receipt`.
Result<OrderImportOutcome> order_import_partial(const QSqlDatabase &db, const Globals &globals,
                                                const QString &receipt, const QString &order,
                                                const QList<std::pair<qint64, double>> &quantities);
