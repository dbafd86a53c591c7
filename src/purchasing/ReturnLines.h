#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// The lines of a purchase return (StorageList rows of an "RT" number): each names the stock row
// it comes from (`glid_kc`) and a disposal (`th_bs`): "0" 归库(减少库存) takes the quantity out
// of that row; "1" 退回供应商/三包, "2" 坏件, "3" 残次 (不归库) leave stock alone and are kept in
// the returned-parts register. A line's `sl_s` is what it moved in stock.

namespace returnnotice {
QString positiveQuantity();                 // "退货时【数量】只能为负数！"
QString disposalName(const QString &th_bs); // "归库(减少库存)" …
} // namespace returnnotice

struct ReturnLine
{
    qint64 id = 0; // 0 for a new line
    QString th_bs = QStringLiteral("0");
    QString pjbm, pjmc, cx, cd, dw, pjgg, pjbz;
    double sl = 0.0;   // ≤ 0
    double xsdj = 0.0; // return price
    double jhdj = 0.0; // cost price of the stock row (read-only in the dialogs)
};

// "添加配件(入库退货)": a line of return `number` from stock row `stockId`: code, name, initials,
// OEM code, interchangeable number, category, compatible models, warehouse, shelf, barcode and
// brand from the stock row, its cost price as `jhdj`; model, origin, unit, size, remark,
// quantity, return price and disposal as given. A positive quantity is refused. Returns the new
// line's id.
Result<qint64> return_line_add(const QSqlDatabase &db, const Globals &globals,
                               const QString &number, qint64 stockId, const ReturnLine &line);

// Line `id` of return `number` as stored (the edit dialog starts from its stored disposal).
Result<ReturnLine> return_line_read(const QSqlDatabase &db, const Globals &globals,
                                    const QString &number, qint64 id);

// "修改配件(入库退货)": writes disposal, code, name, model, origin, quantity, return price,
// unit, size and remark of line `line.id`. A line already posted moves its stock row at once by
// what it moves now less what it moved (`sl_s`), and `sl_s` follows; one transaction.
Status return_line_edit(const QSqlDatabase &db, const Globals &globals, const QString &number,
                        const ReturnLine &line);
