#pragma once

#include "Documents.h"
#include "MoneyBooking.h"
#include "Result.h"
#include "Settlement.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// Settling a purchase receipt ("入库"), a transfer in ("调拨") or a purchase order ("订货"):
// posting by the receipt standards (or leaving the lines for the audit), the header, the
// supplier and the money paid, in one transaction. The dialog's money fields are the sales
// settlement's (SettlementMoney).

struct ReceiptSettlementInput
{
    QString zvcode;
    bool auditFirst = false; // "审核入库": leave the stock for the audit (state "2")
    QString zvdate;          // yyyy-MM-dd
    SettlementMoney money;   // pjje, freight, discount rate and amount, payable, paid now
    QString fkfs, fplx, szzh, ywy, fhfs, dbfs, djbz;
    double fplx_sl = 0.0; // the invoice type's rate (kept by a purchase return)
    DocumentParty party;  // supplier, telephone, contact, maker from the receipt window
};

struct ReceiptSettlementResult
{
    QString kd_bs;  // "2" or "4"
    int posted = 0; // lines received into stock
    Bookings bookings;
};

namespace receiptnotice {
QString noSupplier(); // "【供应商名称】不能为空！"
} // namespace receiptnotice

// Settles receipt `in.zvcode`: unless the audit comes first, receives its unposted lines into
// stock by the standards in force (system parameters `rkbz`, `rkjg`); writes the header (state,
// date, time, supplier with initials, payment, invoice, account, money columns, `yifuje` =
// `bcfk` plus what was paid on it since an earlier settlement); records the supplier; books
// −`bcfk` on the money account, correcting an earlier settlement's booking. One transaction:
// any failure leaves stock, lines, header, suppliers and accounts as they were.
// A purchase order (number "DH…") moves no stock and books no money, whatever the audit box:
// its unposted lines are only marked posted (`kd_bs` "1", `zvdate`); the header and the
// supplier are written as for a receipt (`yifuje` = `bcfk`).
// A purchase return (number "RT…") posts by its lines' disposals (sales_posting::
// postReturnLines: only lines going out of stock move it, each line's `sl_s` is what it moved,
// a return settled again moves only what changed), unless it waits for the audit; registers its
// lines kept out of stock in StockBack once; writes the payment flag, the invoice rate and
// `thcb` (the lines' cost) besides; the money is booked and corrected like a receipt's.
Result<ReceiptSettlementResult> receipt_settle(const QSqlDatabase &db, const Globals &globals,
                                               const ReceiptSettlementInput &input);

// Where the settlement dialog of a purchase return starts: the dictionary defaults, or, for a
// return opened again after its settlement ("2", "3", "4"), its stored date, payment method
// and flag, invoice type and rate, money account, salesman, delivery, packing and remark.
Result<SettlementStart> purchase_return_settlement_start(const QSqlDatabase &db,
                                                         const Globals &globals,
                                                         const DocumentMemory &memory, double pjje);
