#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

// The stock statements of sales-side documents (SalesList lines pointing at Stock rows by
// `glid_kc`), and taking back what purchase-side lines brought in. Each is set-based: one statement
// for the whole document, whatever its number of lines, and every quantity changes relative to the
// stored one, so that clients posting documents on the same stock rows at once add up. Run them
// inside the caller's transaction.
namespace sales_posting {

// The stock moves lock the stock rows they change in id order first, so that two documents
// sharing rows wait for each other instead of deadlocking (PostgreSQL, in the same statement;
// SQLite writers are serialised by the transaction itself).

// Posts the document: takes from each stock row the sum of the lines' still-unmoved quantity
// `sl_x` (negative return quantities put stock back), then marks the lines posted as
// markLinesPosted does. One statement on PostgreSQL.
Status postLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                 const QString &khmc, const QString &zvdate);

// Marks every line of the document posted: `kd_bs` "1", `sl_s` = `sl`, the customer and the
// posting date.
Status markLinesPosted(const QSqlDatabase &db, const QString &shop, const QString &number,
                       const QString &khmc, const QString &zvdate);

// Copies the customer and date into the lines without posting them (settled for audit).
Status stampLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                  const QString &khmc, const QString &zvdate);

// Gives each stock row back the sum of what the document's posted lines took (`sl_s` of lines
// in "1" that went out of stock: return lines kept out of stock, `th_bs` "1" to "3", took none).
Status putBackPosted(const QSqlDatabase &db, const QString &shop, const QString &number);

// Takes out of each stock row the sum of what the posted lines (`kd_bs` "1") of purchase-side
// document `number` (StorageList) brought in (`sl_s`, into the row `glid_kc`).
Status takeBackReceived(const QSqlDatabase &db, const QString &shop, const QString &number);

// What a purchase return line (StorageList, alias given) moves when posted: its quantity
// (negative: out of stock) with disposal "0" 归库, nothing with "1" to "3" (不归库).
QString returnLineMoves(const QString &alias);

// Posts purchase return `number`: every line moves its stock row (`glid_kc`) by what its
// disposal moves less what it moved before (`sl_s`), so a line posted earlier moves only what
// changed since; then every line is posted: `kd_bs` "1", `sl_s` = what it moved, the supplier
// and the date. A void takes back `sl_s` (takeBackReceived).
Status postReturnLines(const QSqlDatabase &db, const QString &shop, const QString &number,
                       const QString &gysmc, const QString &zvdate);

// The condition on a SalesList line (alias given) that it moves stock when posted.
QString movesStock(const QString &alias);

} // namespace sales_posting
