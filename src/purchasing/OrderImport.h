#pragma once

#include "Documents.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

struct Globals;

// Importing the lines of a settled purchase order into a receipt (or transfer in): the whole
// order ("整单转入") or chosen quantities of its lines ("部分转入"). Each order line remembers
// how much of it reached receipts (`sl_r`; `sl_w` = `sl` − `sl_r` is what remains), and the
// order header whether it is untouched ("0"), partly ("1") or wholly ("2") transferred.

namespace ordernotice {
QString
confirmWhole(const QString &order); // "您确定要将订货单号为【O】单据中的配件全部转成入库单吗？"
QString overRemaining(); // "本次转入数量不能大于未转数量！"
// "本次转入数量全部为零，不能转入入库单！" ("调拨单" for a transfer in)
QString nothingChosen(const QString &target = QStringLiteral("入库单"));
// "您确定要将配件转入入库单吗？"
QString confirmPartial(const QString &target = QStringLiteral("入库单"));
} // namespace ordernotice

// An order line as the order-lines dialog lists it.
struct OrderLine
{
    qint64 id = 0;
    QString pjbm, pjmc, cx, cd, dw, ck, hw, pjgg, pjbz;
    double sl = 0.0, sl_r = 0.0, sl_w = 0.0, jhdj = 0.0;
};

// The lines of order `order` in id order: those with something left to transfer, or all.
Result<QList<OrderLine>> order_lines(const QSqlDatabase &db, const Globals &globals,
                                     const QString &order, bool all);

struct OrderImportOutcome
{
    enum class Kind
    {
        Imported,      // lines appended to the receipt, order and receipt headers written
        LockRefused,   // another client holds the order: `notice` says who; nothing written
        OverRemaining, // a quantity exceeds what remains (read again under the order's lock)
    };
    Kind kind = Kind::Imported;
    QString notice;         // the lock notice
    qint64 lineId = 0;      // OverRemaining: the first line too large
    double remaining = 0.0; // OverRemaining: its `sl_w` now
    DocumentParty supplier; // Imported: the order's supplier, telephone and contact
    int lines = 0;          // Imported: receipt lines added
    QString dh_bs;          // Imported: the order's transfer state now
};

// "整单转入" of order `order` into receipt `receipt`: claims the order's lock, then in one
// transaction appends a receipt line (with the receipt's number and `zvcode_dh` = the order) for
// every order line with something left, of that quantity; marks every order line wholly
// transferred; gives the receipt the order's number and supplier, payment method and invoice
// type (a receipt not yet settled becomes "1"); sets the order's `zvcode_dh` and `dh_bs` "2".
// The order's lock is released on every way out.
Result<OrderImportOutcome> order_import_whole(const QSqlDatabase &db, const Globals &globals,
                                              const QString &receipt, const QString &order);

// "部分转入": the same for the quantities chosen per order line (line id → quantity; lines not
// named or with 0 transfer nothing). Under the order's lock each line's remaining quantity is
// read again; a quantity above it is refused (OverRemaining) and nothing is written. The order
// becomes "2" when every line is wholly transferred, else "1"; the receipt's `dh_bs` too.
Result<OrderImportOutcome> order_import_partial(const QSqlDatabase &db, const Globals &globals,
                                                const QString &receipt, const QString &order,
                                                const QList<std::pair<qint64, double>> &quantities);
