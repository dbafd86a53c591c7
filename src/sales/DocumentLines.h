#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

struct Globals;

// The lines of a document as its window shows them, with the running sums the settlement reads.
struct DocumentLines
{
    QStringList fields;       // id, glid_kc, th_bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, sl, xsdj, ...
    QList<QVariantList> rows; // in entry (id) order
    // Sums over the lines, counted in cents.
    double xsje = 0.0; // sales amounts: the parts amount of the settlement
    double kdje = 0.0; // billing amounts
    double jhje = 0.0; // cost amounts

    int rowOf(qint64 lineId) const; // -1 when no line has that id
};

// The shop's lines of document `number`: SalesList lines of a sales-side number, StorageList
// lines (with every part field, and no sales or billing amounts) of a purchase-side one.
Result<DocumentLines> document_lines(const QSqlDatabase &db, const Globals &globals,
                                     const QString &number);

// Whether document `number` already has a line of stock row `stockId` (the window asks before
// adding the same part again).
Result<bool> document_has_stock_line(const QSqlDatabase &db, const Globals &globals,
                                     const QString &number, qint64 stockId);
