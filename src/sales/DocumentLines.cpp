/*
 * Reads the lines of one document, from SalesList or StorageList according to its number, and adds
 * up their amounts. Rows keep the column order of the SELECT, and fields holds the matching names,
 * so a value is found by looking up its name's position first, as rowOf does.
 */
#include "DocumentLines.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Sql.h"

#include <QSqlRecord>

int DocumentLines::rowOf(qint64 lineId) const
{
    // Without an "id" field, as in a DocumentLines not yet filled, the index is -1, the loop never
    // starts and the result is -1.
    const int id = int(fields.indexOf(QStringLiteral("id")));
    for (int r = 0; id >= 0 && r < rows.size(); ++r)
        if (rows.at(r).value(id).toLongLong() == lineId)
            return r;
    return -1;
}

Result<DocumentLines> document_lines(const QSqlDatabase &db, const Globals &g,
                                     const QString &number)
{
    // Purchase-side lines carry the receipt's part fields and a return's disposal; they have no
    // billing amounts.
    const auto kind = document_kind_of_number(number);
    // A number whose kind is not recognised counts as sales-side and is looked up in SalesList.
    const bool purchase = kind && document_kind(*kind).headerTable == u"Storage";
    const QString columns =
        purchase
            ? QStringLiteral("id, glid_kc, th_bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, "
                             "cx, cd, dw, ck, hw, ycbm, tyjh, pjgg, tycx, txm, pjbz, sl, jhdj, "
                             "jhje, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, kcxx, kd_bs, sl_s, "
                             "zvcode_dh, xsje, 0 AS kdje FROM StorageList")
            : QStringLiteral("id, glid_kc, th_bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, sl, xsdj, "
                             "xsje, kddj, kdje, jhdj, jhje, ck, hw, pjgg, pjbz, kd_bs, sl_s "
                             "FROM SalesList");
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + columns +
                           QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? ORDER BY id"),
                       {number, g.ShopCode});
    if (!q)
        return Result<DocumentLines>::failure(q.error());
    DocumentLines lines;
    const QSqlRecord record = q->record();
    for (int i = 0; i < record.count(); ++i)
        lines.fields << record.fieldName(i);
    // Both column lists must deliver these three names, as the loop reads the values by position.
    // That is why the StorageList list selects a constant 0 as kdje; its xsje is a real column and
    // is summed like the sales one.
    const int xsje = record.indexOf(QStringLiteral("xsje"));
    const int kdje = record.indexOf(QStringLiteral("kdje"));
    const int jhje = record.indexOf(QStringLiteral("jhje"));
    // Each amount is turned into whole cents before adding, so binary fractions do not pile up:
    // 0.10 and 0.20 add up as 10 + 20 = 30 and give 0.30.
    qint64 sums[3] = {0, 0, 0};
    while (q->next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q->value(i);
        sums[0] += dialect::toCents(q->value(xsje).toDouble());
        sums[1] += dialect::toCents(q->value(kdje).toDouble());
        sums[2] += dialect::toCents(q->value(jhje).toDouble());
        lines.rows << row;
    }
    lines.xsje = double(sums[0]) / 100.0;
    lines.kdje = double(sums[1]) / 100.0;
    lines.jhje = double(sums[2]) / 100.0;
    return lines;
}

Result<bool> document_has_stock_line(const QSqlDatabase &db, const Globals &g,
                                     const QString &number, qint64 stockId)
{
    auto n = sql::scalar(
        db,
        QStringLiteral(
            "SELECT count(*) FROM SalesList WHERE zvcode = ? AND oper_zv = ? AND glid_kc = ?"),
        {number, g.ShopCode, stockId});
    if (!n)
        return Result<bool>::failure(n.error());
    // COUNT without GROUP BY yields one row even when no line matches, so there is a number to
    // compare with 0.
    return n->toLongLong() > 0;
}
