#pragma once

#include "Result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

struct Globals;

// The two movements of stock that are not business documents: writing damaged parts off, and
// moving parts from one warehouse to another. Each writes one record and changes stock at once,
// in one transaction; a record can be undone once, or deleted.
enum class StockMoveKind
{
    Damage,
    Transfer,
};

// What tells the two kinds apart.
struct StockMoveDescription
{
    StockMoveKind kind;
    QString table;          // Stock_pjbs / Stock_pjtc
    QString code;           // zvcode of the records: "BS" / "TC"
    QString quantityColumn; // bssl / trsl
    QString dateColumn;     // bsrq / tcrq
    QString quantityWord;   // the quantity box's name in messages: 报损数量 / 调入数量
    QString undoRight;      // zv87 / zv89
    QString deleteRight;    // zv88 / zv12
};
const StockMoveDescription &stock_move_description(StockMoveKind kind);

// What the user entered in the damage or transfer dialog.
struct StockMoveInput
{
    qint64 stockId = 0;
    QString quantity; // as typed
    QDate date;
    QString approver;
    QString reason;
    QString target; // transfers: the warehouse the parts go to
};

// The box a refusal is about (the dialog puts the focus back there).
enum class StockMoveField
{
    None,
    Quantity,
    Approver,
    Target,
};

// The outcome of a movement, an undo or a deletion that ran: done with the message to show, or
// refused with the message saying why (nothing was written). A database failure is the Result's
// failure instead.
struct StockMoveReply
{
    bool done = false;
    QString message;
    StockMoveField field = StockMoveField::None;
    qint64 recordId = 0; // the record written by a movement

    static StockMoveReply refused(QString message, StockMoveField field = StockMoveField::None);
    static StockMoveReply succeeded(QString message, qint64 recordId = 0);
};

// The checks of the dialog before it asks: the quantity (a number, not zero, not negative, not
// more than `stock`), the approver, and for a transfer the target warehouse (chosen, and not
// `ownWarehouse`). Refused replies name the box; a passing check is done with no message.
StockMoveReply stock_move_check(StockMoveKind kind, const StockMoveInput &input, double stock,
                                const QString &ownWarehouse);

// The question asked before a movement is written.
QString stock_move_question(StockMoveKind kind, const StockMoveInput &input);

// Writes off input.quantity of the shop's stock row input.stockId: the damage record with the
// row's attributes and cost as stored, and the row's quantity lowered, provided the row still
// holds that much when the change is made.
Result<StockMoveReply> stock_damage(const QSqlDatabase &db, const Globals &globals,
                                    const StockMoveInput &input);

// Moves input.quantity of the shop's stock row input.stockId into warehouse input.target: the
// transfer record, the row lowered (while it still holds that much), and the first row of the
// target warehouse with the same part code, name, model, origin and cost raised, or a new row
// made like the source row. The record keeps the row that took the quantity in.
Result<StockMoveReply> stock_transfer(const QSqlDatabase &db, const Globals &globals,
                                      const StockMoveInput &input);

// Undoes a record ("还原归库" / "还原仓库") and deletes it. A damage gives its quantity back to its
// row. A transfer gives its quantity back to the source row and takes it from the row that took
// it in (records written before that row was kept: the rows the transfer made); a row the
// transfer made is removed once it holds nothing. When a row the undo needs is gone nothing is
// written and the record stays.
Result<StockMoveReply> stock_move_undo(const QSqlDatabase &db, const Globals &globals,
                                       StockMoveKind kind, qint64 recordId);

// Deletes a record without changing stock ("删除报损" / "删除调仓"); it can no longer be undone.
Result<StockMoveReply> stock_move_delete(const QSqlDatabase &db, const Globals &globals,
                                         StockMoveKind kind, qint64 recordId);

// The names an approver may be picked from: the shop's users who may use the system, not the
// hidden administrator.
Result<QStringList> stock_move_approvers(const QSqlDatabase &db, const Globals &globals);

// The warehouses of the dictionary a transfer from `ownWarehouse` may go to (every other one).
Result<QStringList> stock_transfer_targets(const QSqlDatabase &db, const Globals &globals,
                                           const QString &ownWarehouse);
