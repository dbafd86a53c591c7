#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Globals;

// The urgent-part register (UrgentFiles): parts sold without stock and fetched from an outside
// supplier. What was fetched beyond what was sold (`sl_x`) is later put into a warehouse, by the
// receipt matching and price standards, like a purchase receipt line.

namespace urgentnotice {
QString alreadyIn();   // "您所选中的急件己经入库,不能再次做入库处理！"
QString noWarehouse(); // "请先选择急件要入到的（仓库）！"
QString confirm(const QString &warehouse); // "您确定要将急件入到（…）仓库中吗？"
QString done();                            // "急件入库成功,请注意仓为变化！"
QString confirmDelete();                   // "您确定要删除此条记录吗？"
QString missing();                         // the row was deleted meanwhile
} // namespace urgentnotice

// Whether urgent row `id` of the shop was put into stock already (`rk_bs` other than "0").
// Nothing when the row no longer exists.
Result<std::optional<bool>> urgent_stocked_in(const QSqlDatabase &db, const Globals &globals,
                                              qint64 id);

enum class UrgentStockInOutcome
{
    StockedIn, // the surplus is in stock (or was posted before, see below)
    AlreadyIn, // another stock-in claimed the row first: nothing changed
};

struct UrgentStockInResult
{
    UrgentStockInOutcome outcome = UrgentStockInOutcome::StockedIn;
    qint64 stockId = 0;  // the stock row that received the surplus (0: nothing was posted)
    bool newRow = false; // a stock row was made for it
};

// Puts the surplus of urgent row `id` into warehouse `warehouse`, in one transaction:
// 1. claims the row: `ck` = the warehouse, `rk_bs` "0" → "1" (a row already claimed, by this or
//    another computer, changes nothing and gives AlreadyIn);
// 2. while the row's `kd_bs` is "0": the surplus (Q = `sl_x` at the row's cost `jhdj`, value
//    Q × `jhdj`) goes to the matching stock row with the lowest id by the system parameters
//    `rkbz` and `rkjg` (receiving::receiveParts), or to a new stock row copying the urgent row's
//    part (name initials, Wubi initials and model initials computed), prices and creator; then
//    `kd_bs` = "1".
// A failure anywhere leaves the urgent row unclaimed and stock as it was.
Result<UrgentStockInResult> urgent_stock_in(const QSqlDatabase &db, const Globals &globals,
                                            qint64 id, const QString &warehouse);

// Deletes urgent row `id` of the shop, whatever its state; the sales line it came from and a
// surplus already in stock stay. Returns whether a row was deleted.
Result<bool> urgent_delete(const QSqlDatabase &db, const Globals &globals, qint64 id);
