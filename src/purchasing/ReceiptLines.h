#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

struct Globals;

// A line of a purchase-side document (StorageList) as the receipt window and its line dialog
// write it.
struct ReceiptLine
{
    qint64 id = 0; // 0 for a new line
    QString pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cd, dw, ck, hw, ycbm, tyjh, pjgg, tycx,
        txm, pjbz;
    double sl = 0.0;
    double jhdj = 0.0, xsdj = 0.0, pfdj = 0.0, dbdj = 0.0, ycdj = 0.0, wbdj = 0.0;
    double kcsx = 0.0, kcxx = 0.0;
};

// The selling prices the receipt window proposes for a purchase price: each the price times its
// factor, the system parameters `xsdj`, `pfdj`, `dbdj`, `ycdj` and `wbdj` (1.5, 1.3, 1.1, 1 and 1
// where a factor is not set), rounded to cents.
struct SellingPrices
{
    double xsdj = 0.0, pfdj = 0.0, dbdj = 0.0, ycdj = 0.0, wbdj = 0.0;
};
SellingPrices receipt_selling_prices(const Globals &globals, double jhdj);

namespace receiptlinenotice {
QString noName();      // "【配件名称】不能为空！"
QString noWarehouse(); // "【仓库】不能为空！"
} // namespace receiptlinenotice

// "添加(&S)": inserts the line into document `number` (unposted, `cx_jm` from the model) and, in
// the same transaction, registers in `Attributes` every unposted line of the document that no
// catalogue row matches under the receipt matching standard without its warehouse (text
// attributes compared null-safely; one catalogue row per part even when several lines carry
// it). Name and warehouse are required; the quantity is not checked. Returns the new line's id.
Result<qint64> receipt_line_add(const QSqlDatabase &db, const Globals &globals,
                                const QString &number, const ReceiptLine &line);

// A line from a row that carries the line's columns (a line, a stock row, a catalogue row), its
// values read by column name.
ReceiptLine receipt_line_from(const std::function<QVariant(const QString &column)> &value);

// Line `id` of document `number` as stored (for the line dialog).
Result<ReceiptLine> receipt_line_read(const QSqlDatabase &db, const Globals &globals,
                                      const QString &number, qint64 id);

// "配件[修改]": writes every field of line `line.id` of document `number` (`cx_jm` from the
// model). A line already received into stock moves its stock row by the difference between the
// new quantity and what it brought in, and stays received with the new quantity; one
// transaction, relative to the stored stock quantity. Nothing else is written.
Status receipt_line_edit(const QSqlDatabase &db, const Globals &globals, const QString &number,
                         const ReceiptLine &line);

// "删除配件(&D)": deletes line `id` of document `number`; a line already received into stock
// takes what it brought in back out of its stock row first, in the same transaction.
Status receipt_line_delete(const QSqlDatabase &db, const Globals &globals, const QString &number,
                           qint64 id);
