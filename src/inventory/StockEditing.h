#pragma once

#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

struct Globals;

// A stock row as the stock editing dialog loads and saves it.
struct StockRow
{
    int id = 0;
    QString pjbm, pjmc, pjmc_jm, cxpp, cx, cd, dw, ck, hw, pjfl, tyjh, pjgg, tycx, txm, ycbm, pjbz;
    double kcsx = 0.0, kcxx = 0.0;
    double sl = 0.0;
    double jhdj = 0.0, xsdj = 0.0, pfdj = 0.0, dbdj = 0.0, ycdj = 0.0, wbdj = 0.0;
};

// Reads the shop's stock row `id`.
Result<StockRow> stock_row_load(const QSqlDatabase &db, const Globals &globals, int id);

// The journal texts of an edit, column → text: an unchanged field holds its value, a changed
// one "［old］→［new］"; prices are written with two decimals. `changed` tells whether any
// field differs.
struct StockEditJournal
{
    QList<std::pair<QString, QString>> texts;
    bool changed = false;
};
StockEditJournal stock_edit_journal(const StockRow &loaded, const StockRow &edited);

enum class StockEditOutcome
{
    Saved,            // the row was written (and journalled when anything changed)
    ChangedElsewhere, // another client changed the row's quantity or prices since it was loaded
};

// The message shown when another client changed the row in the meantime.
QString stock_changed_elsewhere_message();

// Saves a hand edit: writes every field of `edited` to the row, provided its quantity and prices
// are still those of `loaded`; when anything differs from `loaded`, a journal row with `reason`
// is written in the same transaction. Nothing is written when the row changed meanwhile.
Result<StockEditOutcome> stock_edit_save(const QSqlDatabase &db, const Globals &globals,
                                         const StockRow &loaded, const StockRow &edited,
                                         const QString &reason);

// Deletes the shop's stock row `id` after journalling its values with the reason given, in one
// transaction. Its picture and earlier journal rows stay.
Status stock_delete(const QSqlDatabase &db, const Globals &globals, int id, const QString &reason);

// The price columns a batch price change may set.
const QStringList &stock_batch_price_columns();

// Which stock rows an operation takes: a condition over `Stock`'s columns, written by the
// program, with its bound values (what a list's search found).
struct StockSelection
{
    QString condition;
    QVariantList values;

    // The rows with these ids.
    static StockSelection ofIds(const QList<int> &ids);
};

// Whether a batch price change may run: a known operator, a value within the bounds of every
// number, no division by zero, some rows, and for every one of the shop's rows that `rows`
// selects a new price and stock value (quantity × price) within the bounds. The message says
// what is refused.
Status stock_batch_price_check(const QSqlDatabase &db, const Globals &globals, const QString &op,
                               double value, const StockSelection &rows);

// Sets `column` of each of the shop's stock rows that `rows` selects to its cost price combined
// with `value` by `op` ("+", "-", "*" or "/"), rounded to cents, in one statement and one
// transaction. Returns how many rows changed. An unknown column, or anything
// stock_batch_price_check refuses, changes nothing.
Result<int> stock_batch_price(const QSqlDatabase &db, const Globals &globals, const QString &column,
                              const QString &op, double value, const StockSelection &rows);
inline Result<int> stock_batch_price(const QSqlDatabase &db, const Globals &globals,
                                     const QString &column, const QString &op, double value,
                                     const QList<int> &ids)
{
    return stock_batch_price(db, globals, column, op, value, StockSelection::ofIds(ids));
}

// A stored picture of a stock row.
struct StockPicture
{
    QString fileName;
    QString fileKind; // ".bmp", ".jpg", ".jpeg" or ".gif"
    qint64 fileSize = 0;
    QString fileTime;
    QByteArray content;
};

// Whether picture bytes of a kind (".bmp", ".jpg", ...) can be shown; the windows decode them.
using PictureCheck = std::function<bool(const QString &kind, const QByteArray &bytes)>;

// Stores the picture file `path` for the shop's stock row `stockId`, replacing any earlier one.
// Only BMP, JPEG and GIF files are taken (by extension and by their leading bytes), and only
// when `decodes` (if given) accepts their bytes; otherwise nothing is stored.
Status stock_picture_store(const QSqlDatabase &db, const Globals &globals, int stockId,
                           const QString &path, const PictureCheck &decodes = {});
// The picture of a stock row, or nothing when it has none.
Result<std::optional<StockPicture>> stock_picture_load(const QSqlDatabase &db, int stockId);
// Removes the picture of a stock row (none is fine).
Status stock_picture_delete(const QSqlDatabase &db, int stockId);

// Deletes record `id` of the shop's stock journal of this kind (`editDel` "1" modifications,
// "0" deletions); the stock row and the other records stay. False when it was gone already.
Result<bool> stock_journal_delete(const QSqlDatabase &db, const Globals &globals, qint64 id,
                                  const QString &editDel);
// Deletes record `id` of the shop's returned parts kept out of stock (StockBack); the stock and
// the return document stay. False when it was gone already.
Result<bool> stock_return_record_delete(const QSqlDatabase &db, const Globals &globals, qint64 id);
