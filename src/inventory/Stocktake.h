#pragma once

#include "CounterSearches.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct Globals;

// Stocktakes (盘点单, numbers "PD…"): stock rows are counted against their book quantity and
// cost, and the counts are posted. The document itself (number, lock, header states, save,
// open, void) is the document model's; these are the stocktake's own steps. Every step that
// writes checks first that this program still holds the stocktake's lock, and runs in one
// transaction.

// The four sums of a stocktake's lines: book quantity and value, counted quantity and value.
struct StocktakeTotals
{
    double zms = 0.0;
    double zmje = 0.0;
    double pds = 0.0;
    double pdje = 0.0;
};

// The header of a stocktake as its window shows it.
struct StocktakeHeader
{
    QString zvcode;
    QString kd_bs;
    QDate zvdate;
    QString zg, pdy, zdy, bz;
};

// The fields of a line the window reads, in entry order (statement of `number`'s lines).
SqlStatement stocktake_lines(const Globals &globals, const QString &number);

// Adds one line per stock row of `stockIds`, in that order, to stocktake `number` dated `date`:
// the row's attributes, book quantity and cost, and the count and counted value set to them.
// A row that is gone or of another shop adds nothing. `progress` hears how many rows were
// taken so far, now and then (the window shows it). Returns how many lines were added.
Result<int> stocktake_add_lines(const QSqlDatabase &db, const Globals &globals,
                                const QString &number, const QDate &date,
                                const QList<qint64> &stockIds,
                                const std::function<void(int done)> &progress = {});

// A count the window holds for a line and has not written yet.
struct StocktakeCount
{
    qint64 lineId = 0;
    double pds = 0.0;
    double pddj = 0.0;
    QString pjbz;
};

// Writes what the window holds: each count with its value pds × pddj in cents, and the lines
// the user removed. Counts beyond the program's number bounds are refused, nothing written.
Status stocktake_write_lines(const QSqlDatabase &db, const Globals &globals, const QString &number,
                             const QList<StocktakeCount> &counts, const QList<qint64> &removed);

// The four sums over the lines as stored, each line valued pds × pddj.
Result<StocktakeTotals> stocktake_totals(const QSqlDatabase &db, const Globals &globals,
                                         const QString &number);

// The stock rows counted on the stocktake whose quantity or cost is now neither what the line
// found when it was added nor what it counted: other documents moved them meanwhile, and posting
// with the stock update would overwrite those movements. When a row is on several lines, the
// last line counts. Ids in ascending order.
Result<QList<qint64>> stocktake_moved_rows(const QSqlDatabase &db, const Globals &globals,
                                           const QString &number);

// What posting writes besides the lines.
struct StocktakePosting
{
    QString number;
    QDate date; // the window's stocktake date
    bool updateStock = false;
    QString pdy, zdy, zg, bz;
    // The moved rows the user agreed to overwrite (stocktake_moved_rows when asked).
    QList<qint64> movedAccepted;
};

// The outcome of a posting that ran: done, or refused with the reason (nothing written).
struct StocktakePosted
{
    bool done = false;
    QString message;
    StocktakeTotals totals;
};

// Posts the stocktake: every line's counted value becomes pds × pddj; with the stock update each
// counted stock row takes the count and counted cost of its last line; the header gets the date,
// the time, state "4", the update flag, the four sums and the people; every line state "1".
// Refused when rows moved that the user did not agree to overwrite.
Result<StocktakePosted> stocktake_post(const QSqlDatabase &db, const Globals &globals,
                                       const StocktakePosting &posting);

// The header of stocktake `number` (shop's); failure when there is none.
Result<StocktakeHeader> stocktake_header(const QSqlDatabase &db, const Globals &globals,
                                         const QString &number);

// Notices of the stocktake window.
namespace stocktakenotice {
QString confirmAdd();     // "您是否确认盘点此配件？"
QString confirmAddAll();  // "您确定要将查询出的配件全部盘点吗？"
QString confirmRemove();  // "您是否确认删除所选中的配件！"
QString noCounter();      // "【盘点员】不能为空！"
QString working(int row); // "正在处理数据，请稍等..." + row
// Rows moved since they were counted: whether to overwrite them with the counts.
QString confirmOverwrite(int rows);
// Rows moved again between the question and the posting.
QString movedMeanwhile();
} // namespace stocktakenotice
