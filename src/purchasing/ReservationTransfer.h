#pragma once

#include "CounterSearches.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Globals;

// Taking parts that customers reserved at the sales counter into a purchase order
// ("预订配件转入"). A reservation is a StorageList row without a document number; `yd_bs` "1"
// while nobody has ordered it, "2" once an order took it (with that order's supplier in
// `gysmc`).

namespace reservationnotice {
QString confirm();    // "是否确定将您所选的预定配件转入订货单？"
QString noneChosen(); // "请先选择要转入的配件,然后再点击转入按钮！"
} // namespace reservationnotice

// The search boxes: part name (the name or its initials contain it), part code (contains it)
// and the reservation dates (both: between; only the first: that day; only the second: up to
// it).
struct ReservationSearch
{
    QString pjmc;
    QString pjbm;
    std::optional<QDate> from, to;
};

// The shop's reservations not yet ordered, newest first; columns id, pjbm, pjmc, cx, sl, jhdj,
// jhje, cd, dw, pjfl, cxpp, pjgg, xsdj, pfdj, pjbz, yd_rq.
SqlStatement reservations_to_order(Engine engine, const Globals &globals,
                                   const ReservationSearch &search);

// Takes the reservations `ids` (the rows the user ticked in this computer's list) into order
// `order`, for supplier `gysmc`, in one transaction: each reservation is claimed by a
// conditional update (still without a number and "1" → "2", tick cleared, the supplier
// written), and only a claim that changed the row appends its order line (part, quantity and
// prices of the reservation; the current user's audit columns). A reservation another computer
// took first is passed over. Returns how many lines were appended (0: none could be taken).
// Any failure leaves every reservation and the order as they were.
Result<int> reservation_transfer(const QSqlDatabase &db, const Globals &globals,
                                 const QString &order, const QString &gysmc,
                                 const QList<qint64> &ids);
