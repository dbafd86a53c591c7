#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// A line of a sales-side document (SalesList) as the line dialogs write it.
struct SalesLine
{
    qint64 id = 0;      // 0 for a new line
    qint64 glid_kc = 0; // the stock row the part comes from
    QString th_bs;      // return lines: disposal "0" to "3"; empty on other kinds
    QString pjbm, pjmc, ycbm, tyjh, pjfl, cx, tycx, cd, dw, ck, hw, pjgg, txm, cxpp, pjbz;
    double sl = 0.0;
    double jhdj = 0.0, xsdj = 0.0, kddj = 0.0;
};

// Every change checks first, in its transaction, that this program still holds the document's
// lock (document_lock_hold); when it does not, nothing is written.

// Inserts a line into document `number` (not posted, nothing issued yet) and returns its id.
Result<qint64> sales_line_add(const QSqlDatabase &db, const Globals &globals, const QString &number,
                              const SalesLine &line);

// Updates line `line.id` of document `number`: disposal, part fields, quantity and prices. When
// the line was already posted (a settled document opened again), the stock row moves by the
// difference between the new quantity and what was issued, and the line stays posted with the
// new quantity; all in one transaction, relative to the stored stock quantity.
Status sales_line_edit(const QSqlDatabase &db, const Globals &globals, const QString &number,
                       const SalesLine &line);

// Deletes line `id` of document `number`. When it was posted, what it issued goes back to its
// stock row first, in the same transaction.
Status sales_line_delete(const QSqlDatabase &db, const Globals &globals, const QString &number,
                         qint64 id);
