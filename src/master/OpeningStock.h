#pragma once

#include "Result.h"

#include <QSqlDatabase>

struct Globals;

// An opening-stock row (a Stock row with bs "1") as its dialog edits it.
struct OpeningStockRow
{
    int id = 0; // 0 = a new row
    QString pjbm, pjmc, pjmc_jm, pjfl, cxpp, cx, cd, dw, hw, ck, ycbm, tyjh, pjgg, tycx, txm, pjbz;
    double sl = 0.0; // opening quantity
    double jhdj = 0.0, xsdj = 0.0, pfdj = 0.0, dbdj = 0.0, ycdj = 0.0, wbdj = 0.0;
};

// Saves the shop's opening-stock row (insert with bs "1" when id is 0, else update that row,
// which must still be an opening-stock row of the shop) and returns its id.
Result<int> opening_stock_save(const QSqlDatabase &db, const Globals &globals,
                               const OpeningStockRow &row);
Result<OpeningStockRow> opening_stock_load(const QSqlDatabase &db, const Globals &globals, int id);
// Deletes the shop's opening-stock row `id`; other stock rows are never touched.
Status opening_stock_delete(const QSqlDatabase &db, const Globals &globals, int id);
