#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct Globals;

// Receiving parts into stock: the one place where received quantities reach stock rows, by the
// receipt matching standard (`rkbz`, which part attributes a stock row must share with what is
// received) and the receipt price standard (`rkjg`, what the row's cost price becomes).
// Receipts, transfers in, their audit and the urgent-part stock-in all receive through here.
namespace receiving {

// Which attributes a stock row must share with a received part. Name and warehouse are
// obligatory (the parameters window refuses a standard without them), so they always take part.
struct MatchingStandard
{
    bool code = true;   // pjbm
    bool model = true;  // cx
    bool origin = true; // cd
    bool warehouse = true;

    // Reads which of "pjbm", "pjmc", "cx", "cd", "ck" the stored condition text names. The text
    // itself is never put into a statement. A text that names none of them is the full standard.
    static MatchingStandard parse(const QString &rkbz);
};

// What the cost price of a receiving stock row becomes.
enum class PriceStandard
{
    MovingAverage, // "JJ" 移动加权平均: (row value + received value) / (row qty + received qty)
    FirstIn,       // "XR" 先入为主: unchanged
    LastIn,        // "HR" 后入为主: the received price
    ByPrice,       // anything else, "FJ" 非均价入库: only rows at the received price match
};
PriceStandard parsePriceStandard(const QString &rkjg);

struct Rules
{
    MatchingStandard matching;
    PriceStandard price = PriceStandard::MovingAverage;

    // The standards in force: system parameters `rkbz` and `rkjg`.
    static Rules of(const Globals &globals);
};

// A part received, as the matching reads it.
struct ReceivedPart
{
    qint64 lineId = 0; // the line it comes from, handed back to the row maker
    QString pjbm, pjmc, cx, cd, ck;
    double sl = 0.0;   // quantity
    double jhdj = 0.0; // cost price
    double jhje = 0.0; // value (quantity × cost price)
};

// Makes the new stock row for a part that matches no row, with quantity 0 and the part's cost
// price (the receipt then adds the quantity like on any row); returns its id.
using RowMaker = std::function<Result<qint64>(const ReceivedPart &part)>;

// Receives `parts` of shop `shop` into stock, inside the caller's transaction, and returns the
// stock row each part's line went to (line id → stock id).
//
// Parts are taken in their order, grouped by cost price, code, name, model, origin and
// warehouse. Each group goes to the matching stock row with the lowest id, so that a quantity
// reaches stock once even where duplicates match; a group that matches no row gets a new row
// from `makeRow`, which later groups may match like any other. Every receiving row moves once,
// by the sum of its groups: `sl` grows relative to the stored quantity, and under "JJ" the
// average takes all of them into account; where the row's quantity and the received quantity
// add up to 0 the row keeps its cost price. Under "HR" the row takes the price of the last group
// it received. Rows are locked in id order on PostgreSQL (as the sales posting does), so
// receipts and sales on the same rows never deadlock.
Result<QHash<qint64, qint64>> receiveParts(const QSqlDatabase &db, const QString &shop,
                                           const Rules &rules, const QList<ReceivedPart> &parts,
                                           const RowMaker &makeRow);

// Receives the unposted lines (`kd_bs` "0") of purchase-side document `number` (StorageList),
// inside the caller's transaction: each goes to its stock row as above, a new row copying the
// line's part attributes, prices, limits and remark; then the lines are posted: `kd_bs` "1",
// `zvdate` = `zvdate`, `glid_kc` = the receiving row and `sl_s` = `sl` (what they moved).
// Returns how many lines were posted.
Result<int> receiveDocument(const QSqlDatabase &db, const QString &shop, const Rules &rules,
                            const QString &number, const QString &zvdate);

} // namespace receiving
