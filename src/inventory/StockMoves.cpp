/*
 * Takes a quantity out of one of the shop's stock rows, either as damaged or into another
 * warehouse, keeps a record of it, and can later reverse or delete that record. Each operation
 * runs as a body inside inMove, where the reply the body leaves decides between commit and
 * rollback. Damage and transfer share takeFromRow, which loads, checks and reduces the source row;
 * the record follows, and a transfer then adds the quantity to a matching or new row. Undo gives
 * the quantity back before deleting the record, while a plain delete leaves stock alone.
 * StockMoveDescription supplies the table and column names that differ per kind.
 */
#include "StockMoves.h"

#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"
#include "UserAccounts.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace {

const QString kRowGone = QStringLiteral("该库存配件已不存在，请刷新后重试！");
const QString kRecordGone =
    QStringLiteral("该记录已不存在，可能已被其他用户还原或删除，请刷新后重试！");

// The columns of a stock row a movement reads: what the records and a new target row copy.
const QStringList &rowColumns()
{
    // Every column read through StoredRow must be listed here. QSqlRecord answers an unknown name
    // with an invalid QVariant rather than an error, so a column copied by insertRecord or
    // insertTargetRow but absent from this list would lose its value.
    static const QStringList c = {
        QStringLiteral("id"),   QStringLiteral("pjbm"),      QStringLiteral("pjmc"),
        QStringLiteral("cx"),   QStringLiteral("cd"),        QStringLiteral("ck"),
        QStringLiteral("pjgg"), QStringLiteral("jhdj"),      QStringLiteral("pjmc_jm"),
        QStringLiteral("dw"),   QStringLiteral("pjmc_wbjm"), QStringLiteral("pjfl"),
        QStringLiteral("cxpp"), QStringLiteral("cx_jm"),     QStringLiteral("hw"),
        QStringLiteral("ycbm"), QStringLiteral("tyjh"),      QStringLiteral("tycx"),
        QStringLiteral("txm"),  QStringLiteral("xsdj"),      QStringLiteral("pfdj"),
        QStringLiteral("dbdj"), QStringLiteral("ycdj"),      QStringLiteral("wbdj"),
        QStringLiteral("kcsx"), QStringLiteral("kcxx"),      QStringLiteral("pjbz"),
        QStringLiteral("sl"),   QStringLiteral("glid_tc")};
    return c;
}

// A stock row as stored, by column.
struct StoredRow
{
    // Holds its own copy of the record, so the row stays readable after the query that fetched it
    // is gone.
    QSqlRecord values;
    QVariant operator[](const char *column) const
    {
        return values.value(QString::fromLatin1(column));
    }
    // A NULL column reads as empty text here and as 0 in number(); operator[] keeps the QVariant
    // itself, which the copying inserts use so that NULL is not turned into a value.
    QString text(const char *column) const { return (*this)[column].toString(); }
    double number(const char *column) const { return (*this)[column].toDouble(); }
};

// SQLite's SELECT has no FOR UPDATE clause, so the suffix must be empty there or the statement
// would not parse.
QString forUpdate(const QSqlDatabase &db)
{
    return engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
}

// The shop's stock row `id`, locked for the transaction on PostgreSQL unless `lock` is false;
// nothing when it is gone.
Result<std::optional<StoredRow>> loadRow(const QSqlDatabase &db, const Globals &g, qint64 id,
                                         bool lock = true)
{
    using R = Result<std::optional<StoredRow>>;
    // The shop code is part of the condition, so a row of another shop looks the same as a missing
    // one. Callers have three outcomes to tell apart: a failed query, an empty optional and a row.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + rowColumns().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM Stock WHERE id = ? AND oper_zv = ?") +
                           (lock ? forUpdate(db) : QString()),
                       {id, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<StoredRow>();
    return std::optional<StoredRow>(StoredRow{q->record()});
}

// Locks the shop's stock rows `ids` in id order, as every posting does (PostgreSQL; on SQLite
// the transaction already holds the database's write lock).
Status lockRows(const QSqlDatabase &db, const Globals &g, QList<qint64> ids)
{
    // The empty list has to leave early as well, because "IN ()" is a syntax error on PostgreSQL.
    if (engineOf(db) != Engine::Postgres || ids.isEmpty())
        return {};
    // One common order prevents deadlocks. If one transfer goes from row 7 to row 12 and another
    // from 12 to 7, both ask for 7 first, so the second waits instead of each holding the row the
    // other needs.
    std::sort(ids.begin(), ids.end());
    // The shop code goes in first because its placeholder stands before the id list. Ids that no
    // longer exist are simply not locked; finding that out is left to the caller.
    QVariantList values{g.ShopCode};
    QStringList marks;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return Status::from(sql::exec(db,
                                  QStringLiteral("SELECT id FROM Stock WHERE oper_zv = ? AND id IN "
                                                 "(") +
                                      marks.join(u',') + QStringLiteral(") ORDER BY id FOR UPDATE"),
                                  values));
}

// Runs `body` in one transaction. A reply the body leaves refused rolls everything back and is
// returned as it is; a failure comes back as the failure.
Result<StockMoveReply> inMove(const QSqlDatabase &db,
                              const std::function<Status(StockMoveReply &)> &body)
{
    // The body must set the reply to a succeeded one for its work to be kept. Returning an ok
    // Status with a reply that is not done counts as a refusal.
    StockMoveReply reply;
    bool refused = false;
    Status s = inTransaction(db, [&]() -> Status {
        if (Status st = body(reply); !st)
            return st;
        // A refusal is handed to inTransaction as a failure, since that is what makes it roll
        // back. The flag remembers that this was a refusal and not a database error.
        if (!reply.done) {
            refused = true;
            return Status::failure(reply.message);
        }
        return {};
    });
    // Tested before the status, which is a failure in this case too. The other way round, callers
    // would get a bare error and lose the reply with the field it points at.
    if (refused)
        return reply;
    if (!s)
        return Result<StockMoveReply>::failure(s.error());
    return reply;
}

// The table and column names are pasted into the SQL text and only the values are bound, so names
// must come from the program. Columns and values must have the same length and order, because they
// are paired by position.
Result<qint64> insertReturningId(const QSqlDatabase &db, const QString &table,
                                 const QStringList &columns, const QVariantList &values)
{
    // One placeholder per column: three columns give "?, ?, ?".
    const QString marks =
        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    auto q = sql::exec(db,
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                           .arg(table, columns.join(QStringLiteral(", ")), marks),
                       values);
    if (!q)
        return Result<qint64>::failure(q.error());
    // An insert that yields no id is treated as a failure, so the surrounding transaction is
    // rolled back instead of going on with a record nobody can refer to.
    if (!q->next())
        return Result<qint64>::failure(QStringLiteral("%1: 写入后没有得到记录编号").arg(table));
    return q->value(0).toLongLong();
}

// The record of a movement: its kind's code, the row it came from and what the record keeps
// of it (cost and attributes as stored), the quantity, the date and the people.
Result<qint64> insertRecord(const QSqlDatabase &db, const Globals &g, const StockMoveDescription &d,
                            const StoredRow &row, double quantity, const StockMoveInput &input)
{
    // Columns and values grow side by side; whatever is added to one list needs its partner at the
    // same position in the other.
    QStringList columns{QStringLiteral("zvcode"), QStringLiteral("glid_kc")};
    QVariantList values{d.code, row["id"]};
    for (const char *c :
         {"pjbm", "pjmc", "cx", "cd", "ck", "pjgg", "jhdj", "pjmc_jm", "pjmc_wbjm", "dw"}) {
        columns << QLatin1String(c);
        values << row[c];
    }
    // Only a transfer has a receiving warehouse to write; the text is stored exactly as given, the
    // same text the target row gets.
    if (d.kind == StockMoveKind::Transfer) {
        columns << QStringLiteral("trck");
        values << input.target;
    }
    // These eight columns pair with the eight values appended next. The current user's name is
    // bound twice, for czy and for oper_name.
    columns << d.quantityColumn << d.dateColumn << QStringLiteral("pzr") << QStringLiteral("czy")
            << QStringLiteral("bz") << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
            << QStringLiteral("oper_name");
    values << quantity << dialect::dateText(input.date) << input.approver.trimmed()
           << g.CurrentUserName << input.reason << g.ShopCode << g.CurrentUserCode
           << g.CurrentUserName;
    return insertReturningId(db, d.table, columns, values);
}

// The condition a target row must meet: the shop, the warehouse, and the source row's part
// code, name, model, origin and cost.
QString targetCondition(const StoredRow &row, const QString &warehouse, const Globals &g,
                        QVariantList &values)
{
    // Appends seven values in the order of the seven placeholders in the returned text. Callers
    // may put their own values before or after them, as long as their SQL places the condition
    // accordingly.
    values << g.ShopCode << warehouse;
    for (const char *c : {"pjbm", "pjmc", "cx", "cd"})
        values << row.text(c);
    // Cost is part of the match, so stock bought at 10 is not merged into a row of the same part
    // costed at 12; a separate row is made for it.
    values << row.number("jhdj");
    return QStringLiteral("oper_zv = ? AND ck = ? AND COALESCE(pjbm, '') = ? AND "
                          "COALESCE(pjmc, '') = ? AND COALESCE(cx, '') = ? AND "
                          "COALESCE(cd, '') = ? AND COALESCE(jhdj, 0) = ?");
}

// A new stock row in `warehouse` made like the source row, holding `quantity`, marked as made by
// the transfer record `recordId`.
Result<qint64> insertTargetRow(const QSqlDatabase &db, const Globals &g, const StoredRow &row,
                               const QString &warehouse, double quantity, qint64 recordId)
{
    // The warehouse and quantity are set here and therefore left out of the copied columns below;
    // the id is left to the database. glid_tc ties the row to its transfer, and undoTransfer
    // relies on it to find the row and to decide whether it may be removed.
    QStringList columns{QStringLiteral("glid_tc"), QStringLiteral("ck"), QStringLiteral("sl")};
    QVariantList values{recordId, warehouse, quantity};
    for (const char *c :
         {"pjbm", "pjmc",  "cx",   "cd",   "pjgg", "jhdj", "pjmc_jm", "pjmc_wbjm", "pjfl",
          "cxpp", "cx_jm", "dw",   "hw",   "ycbm", "tyjh", "tycx",    "txm",       "xsdj",
          "pfdj", "dbdj",  "ycdj", "wbdj", "kcsx", "kcxx", "pjbz"}) {
        columns << QLatin1String(c);
        values << row[c];
    }
    columns << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
            << QStringLiteral("oper_name");
    values << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;
    return insertReturningId(db, QStringLiteral("Stock"), columns, values);
}

// The name is compared exactly, without trimming, and only against the shop's own entries.
// Duplicate entries do no harm, as any count above zero is accepted.
Result<bool> isDictionaryWarehouse(const QSqlDatabase &db, const Globals &g, const QString &name)
{
    auto n = sql::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM DataDictionary WHERE lb = ? AND "
                                        "mc = ? AND oper_zv = ?"),
                         {QStringLiteral("仓库"), name, g.ShopCode});
    if (!n)
        return Result<bool>::failure(n.error());
    return n->toInt() > 0;
}

// The part of a movement both kinds share: the row as stored, the checks against it, and the
// quantity taken off it while it still holds that much. `row` is filled; a refusal is left in
// `reply`.
Status takeFromRow(const QSqlDatabase &db, const Globals &g, StockMoveKind kind,
                   const StockMoveInput &input, std::optional<StoredRow> &row, double &quantity,
                   StockMoveReply &reply)
{
    // An ok Status does not yet mean success: a missing row, a failed check or too little stock
    // all return ok with reply.done false. Callers must test both before using `row` and
    // `quantity`, because `row` stays empty when the stock row is gone.
    auto loaded = loadRow(db, g, input.stockId);
    if (!loaded)
        return Status::failure(loaded.error());
    if (!*loaded) {
        reply = StockMoveReply::refused(kRowGone);
        return {};
    }
    row = **loaded;
    // The check runs against the quantity and warehouse just read from the database, not against
    // figures the caller may have loaded earlier.
    reply = stock_move_check(kind, input, row->number("sl"), row->text("ck"));
    if (!reply.done)
        return {};
    // Dereferencing without a test relies on stock_move_check having refused text that does not
    // parse.
    quantity = *dialect::parseNumber(input.quantity);
    if (!dialect::amountsWithinBounds(quantity, {row->number("jhdj")})) {
        reply =
            StockMoveReply::refused(dialect::amountsOutOfBoundsMessage(), StockMoveField::Quantity);
        return {};
    }
    const StockMoveDescription &d = stock_move_description(kind);
    // Each kind has its own procedure, and the undo functions call the counterpart of the same one
    // with a negative quantity. When the procedure reports that nothing was taken, the user gets
    // the same refusal as for asking too much.
    auto taken = kind == StockMoveKind::Damage
                     ? procedures::PR_Stock_Pjbs_WhileHeld(db, quantity, input.stockId)
                     : procedures::PR_Stock_Pjtc_WhileHeld(db, quantity, input.stockId);
    if (!taken)
        return Status::failure(taken.error());
    if (!*taken)
        reply = StockMoveReply::refused(QStringLiteral("【") + d.quantityWord +
                                            QStringLiteral("】不能大于库存数量！"),
                                        StockMoveField::Quantity);
    return {};
}

// The record `recordId` of the kind, locked on PostgreSQL; nothing when it is gone.
Result<std::optional<QSqlRecord>> loadRecord(const QSqlDatabase &db, const Globals &g,
                                             const StockMoveDescription &d, qint64 recordId)
{
    using R = Result<std::optional<QSqlRecord>>;
    // glid_kc_tr is asked for only with a transfer, whose table stock_transfer writes it to;
    // undoTransfer needs it to find the receiving row.
    QString columns = QStringLiteral("id, glid_kc, ") + d.quantityColumn;
    if (d.kind == StockMoveKind::Transfer)
        columns += QStringLiteral(", glid_kc_tr");
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + d.table +
                           QStringLiteral(" WHERE id = ? AND oper_zv = ? AND zvcode = ?") +
                           forUpdate(db),
                       {recordId, g.ShopCode, d.code});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<QSqlRecord>();
    return std::optional<QSqlRecord>(q->record());
}

Status deleteRecord(const QSqlDatabase &db, const Globals &g, const StockMoveDescription &d,
                    qint64 recordId, StockMoveReply &reply)
{
    // The reply is touched only on refusal, so the caller must have set a succeeded one
    // beforehand. In an undo, zero deleted rows means someone else removed the record first; the
    // refusal then rolls back the quantity just returned, so it cannot be given back twice.
    auto n = sql::affected(db,
                           QStringLiteral("DELETE FROM ") + d.table +
                               QStringLiteral(" WHERE id = ? AND oper_zv = ? AND zvcode = ?"),
                           {recordId, g.ShopCode, d.code});
    if (!n)
        return Status::failure(n.error());
    if (*n == 0)
        reply = StockMoveReply::refused(kRecordGone);
    return {};
}

// Which shop rows exist among `ids`.
Result<QList<qint64>> existingRows(const QSqlDatabase &db, const Globals &g,
                                   const QList<qint64> &ids)
{
    // The result keeps the order and any repetition of `ids`, which lets undoTransfer compare its
    // size with the number of ids it asked for.
    QList<qint64> found;
    for (qint64 id : ids) {
        auto n = sql::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ? AND oper_zv = ?"),
            {id, g.ShopCode});
        if (!n)
            return Result<QList<qint64>>::failure(n.error());
        if (n->toInt() > 0)
            found << id;
    }
    return found;
}

Status undoDamage(const QSqlDatabase &db, const Globals &g, const QSqlRecord &record,
                  StockMoveReply &reply)
{
    const qint64 rowId = record.value(QStringLiteral("glid_kc")).toLongLong();
    const double quantity = record.value(QStringLiteral("bssl")).toDouble();
    // Loaded to lock the row and to prove it still exists. Without it there is nowhere to return
    // the quantity, so the record is kept and the undo refused.
    auto row = loadRow(db, g, rowId);
    if (!row)
        return Status::failure(row.error());
    if (!*row) {
        reply = StockMoveReply::refused(
            QStringLiteral("原库存配件已不存在，无法还原归库！报损记录未作改动。"));
        return {};
    }
    // The damaged total goes down with the quantity given back.
    return procedures::PR_Stock_Pjbs(db, -quantity, rowId);
}

Status undoTransfer(const QSqlDatabase &db, const Globals &g, const QSqlRecord &record,
                    StockMoveReply &reply)
{
    const qint64 recordId = record.value(QStringLiteral("id")).toLongLong();
    const qint64 sourceId = record.value(QStringLiteral("glid_kc")).toLongLong();
    const double quantity = record.value(QStringLiteral("trsl")).toDouble();
    const QVariant received = record.value(QStringLiteral("glid_kc_tr"));

    // The rows that took the quantity in: the one the record keeps, or for records written
    // before it was kept, the rows the transfer made.
    QList<qint64> targets;
    if (!received.isNull()) {
        targets << received.toLongLong();
    } else {
        // An empty result is not an error at this point; it is refused further down, once the
        // source row has been checked.
        auto q = sql::exec(db,
                           QStringLiteral("SELECT id FROM Stock WHERE glid_tc = ? AND oper_zv = ? "
                                          "ORDER BY id"),
                           {recordId, g.ShopCode});
        if (!q)
            return Status::failure(q.error());
        while (q->next())
            targets << q->value(0).toLongLong();
    }
    // The source id is appended to a copy, so `targets` keeps only the receiving rows for the loop
    // below. Source and targets are locked in one call to keep the common id order.
    if (Status s = lockRows(db, g, QList<qint64>(targets) << sourceId); !s)
        return s;
    // Asked after the locks are taken, so that on PostgreSQL a row found here cannot be deleted by
    // another client before it is updated.
    auto present = existingRows(db, g, QList<qint64>(targets) << sourceId);
    if (!present)
        return Status::failure(present.error());
    if (!present->contains(sourceId)) {
        reply = StockMoveReply::refused(
            QStringLiteral("原库存配件已不存在，无法还原仓库！调仓记录未作改动。"));
        return {};
    }
    // All receiving rows plus the source must be present. With one target that means two rows; if
    // the target was deleted, only one is found and the undo is refused before anything is
    // changed.
    if (targets.isEmpty() || present->size() != targets.size() + 1) {
        reply = StockMoveReply::refused(
            QStringLiteral("调入仓库中接收此配件的库存已不存在，无法还原仓库！调仓记录未作改动。"));
        return {};
    }

    // The moved-out total goes down with the quantity given back.
    if (Status s = procedures::PR_Stock_Pjtc(db, -quantity, sourceId); !s)
        return s;
    // After the subtraction a row is deleted only if its glid_tc names this record, so a row that
    // existed before the transfer stays even at zero. The small tolerance is there for
    // floating-point remainders: in doubles, 0.3 - 0.1 - 0.2 is not exactly 0.
    for (qint64 target : std::as_const(targets)) {
        auto n = sql::affected(
            db,
            QStringLiteral(
                "UPDATE Stock SET sl = COALESCE(sl, 0) - ? WHERE id = ? AND oper_zv = ?"),
            {quantity, target, g.ShopCode});
        if (!n)
            return Status::failure(n.error());
        // A row this transfer made goes once it holds nothing.
        auto gone = sql::affected(db,
                                  QStringLiteral("DELETE FROM Stock WHERE id = ? AND oper_zv = ? "
                                                 "AND glid_tc = ? AND abs(COALESCE(sl, 0)) < ?"),
                                  {target, g.ShopCode, recordId, 1e-9});
        if (!gone)
            return Status::failure(gone.error());
    }
    return {};
}

} // namespace

// Leaves `done` unset, which is what inMove reads as the order to roll back.
StockMoveReply StockMoveReply::refused(QString message, StockMoveField field)
{
    StockMoveReply r;
    r.message = std::move(message);
    r.field = field;
    return r;
}

StockMoveReply StockMoveReply::succeeded(QString message, qint64 recordId)
{
    StockMoveReply r;
    r.done = true;
    r.message = std::move(message);
    r.recordId = recordId;
    return r;
}

const StockMoveDescription &stock_move_description(StockMoveKind kind)
{
    // Both descriptions are static, so the references callers keep, including inside their
    // transaction bodies, stay valid. The values are matched to the struct's members by position.
    static const StockMoveDescription damage{StockMoveKind::Damage,  QStringLiteral("Stock_pjbs"),
                                             QStringLiteral("BS"),   QStringLiteral("bssl"),
                                             QStringLiteral("bsrq"), QStringLiteral("报损数量"),
                                             QStringLiteral("zv87"), QStringLiteral("zv88")};
    static const StockMoveDescription transfer{
        StockMoveKind::Transfer, QStringLiteral("Stock_pjtc"), QStringLiteral("TC"),
        QStringLiteral("trsl"),  QStringLiteral("tcrq"),       QStringLiteral("调入数量"),
        QStringLiteral("zv89"),  QStringLiteral("zv12")};
    // Anything other than Damage is described as a transfer.
    return kind == StockMoveKind::Damage ? damage : transfer;
}

// Works on its arguments alone and touches no database. The tests run in a fixed order and the
// first that fails gives the message, so a bad quantity is reported before a missing approver.
StockMoveReply stock_move_check(StockMoveKind kind, const StockMoveInput &input, double stock,
                                const QString &ownWarehouse)
{
    const QString word =
        QStringLiteral("【") + stock_move_description(kind).quantityWord + QStringLiteral("】");
    const std::optional<double> q = dialect::parseNumber(input.quantity);
    if (!q)
        return StockMoveReply::refused(word + dialect::numberRefusal(input.quantity),
                                       StockMoveField::Quantity);
    // Comes before the sign test, so "-0" is reported as zero and not as negative.
    if (*q == 0.0)
        return StockMoveReply::refused(word + QStringLiteral("不能为零！"),
                                       StockMoveField::Quantity);
    if (input.quantity.trimmed().startsWith(u'-') || *q < 0)
        return StockMoveReply::refused(word + QStringLiteral("不能为负数！"),
                                       StockMoveField::Quantity);
    // Taking everything is allowed: with 5 in stock, 5 passes and 5.5 is refused.
    if (*q > stock)
        return StockMoveReply::refused(word + QStringLiteral("不能大于库存数量！"),
                                       StockMoveField::Quantity);
    // White space is removed everywhere from a copy, just to see whether a name is left;
    // insertRecord stores the original with only its ends trimmed.
    QString approver = input.approver;
    approver.remove(QRegularExpression(QStringLiteral("\\s")));
    if (approver.isEmpty())
        return StockMoveReply::refused(QStringLiteral("【批准人】不能为空！"),
                                       StockMoveField::Approver);
    if (kind == StockMoveKind::Transfer) {
        if (input.target.trimmed().isEmpty())
            return StockMoveReply::refused(QStringLiteral("【调入仓库】不能为空！"),
                                           StockMoveField::Target);
        // Compared exactly as given, whereas the emptiness test above ignores surrounding spaces.
        if (input.target == ownWarehouse)
            return StockMoveReply::refused(QStringLiteral("【调入仓库】不能是配件所在的仓库！"),
                                           StockMoveField::Target);
    }
    if (!input.date.isValid())
        return StockMoveReply::refused(QStringLiteral("日期不正确！"));
    // The empty message only signals that the checks passed; the operations replace this reply
    // with their own.
    return StockMoveReply::succeeded(QString());
}

QString stock_move_question(StockMoveKind kind, const StockMoveInput &input)
{
    // The quantity appears as the user typed it, not as the parsed number.
    if (kind == StockMoveKind::Damage)
        return QStringLiteral("您确定要将此配件报损【") + input.quantity +
               QStringLiteral("】个吗？");
    return QStringLiteral("您确定要将此配件调入【") + input.quantity + QStringLiteral("】到【") +
           input.target + QStringLiteral("】仓库中吗？");
}

Result<StockMoveReply> stock_damage(const QSqlDatabase &db, const Globals &globals,
                                    const StockMoveInput &input)
{
    const StockMoveDescription &d = stock_move_description(StockMoveKind::Damage);
    return inMove(db, [&](StockMoveReply &reply) -> Status {
        std::optional<StoredRow> row;
        double quantity = 0;
        // Leaves on a failure and on a refusal alike; for a refusal `s` is ok and inMove
        // recognises it by the reply.
        if (Status s = takeFromRow(db, globals, d.kind, input, row, quantity, reply);
            !s || !reply.done)
            return s;
        auto record = insertRecord(db, globals, d, *row, quantity, input);
        if (!record)
            return Status::failure(record.error());
        reply =
            StockMoveReply::succeeded(QStringLiteral("配件报损成功，请注意库存变化！"), *record);
        return {};
    });
}

Result<StockMoveReply> stock_transfer(const QSqlDatabase &db, const Globals &globals,
                                      const StockMoveInput &input)
{
    const StockMoveDescription &d = stock_move_description(StockMoveKind::Transfer);
    return inMove(db, [&](StockMoveReply &reply) -> Status {
        // Transfers into one warehouse take turns on PostgreSQL (SQLite's write lock already
        // does this), so that two at once cannot both make a new row for the same part.
        if (engineOf(db) == Engine::Postgres) {
            // The lock is keyed by shop and receiving warehouse and is released by PostgreSQL when
            // the transaction ends. Two different keys with the same hash would only make
            // unrelated transfers wait for each other.
            if (Status s = Status::from(
                    sql::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                              {QString(QStringLiteral("Stock_pjtc:") + globals.ShopCode + u':' +
                                       input.target)}));
                !s)
                return s;
        }
        // The target row is looked for first, so that both rows are locked in id order.
        auto first = loadRow(db, globals, input.stockId, false);
        // This first read is unlocked on purpose: locking the source now and a target with a lower
        // id afterwards would break the id order.
        if (!first)
            return Status::failure(first.error());
        if (!*first) {
            reply = StockMoveReply::refused(kRowGone);
            return {};
        }
        QVariantList matchValues;
        const QString match = targetCondition(**first, input.target, globals, matchValues);
        // The source row itself is excluded, and among several matches the lowest id is taken. No
        // match gives an invalid QVariant, which is tested later with isValid().
        auto candidate = sql::scalar(db,
                                     QStringLiteral("SELECT id FROM Stock WHERE ") + match +
                                         QStringLiteral(" AND id <> ? ORDER BY id LIMIT 1"),
                                     QVariantList(matchValues) << input.stockId);
        if (!candidate)
            return Status::failure(candidate.error());
        QList<qint64> rows{input.stockId};
        if (candidate->isValid())
            rows << candidate->toLongLong();
        if (Status s = lockRows(db, globals, rows); !s)
            return s;

        std::optional<StoredRow> row;
        double quantity = 0;
        // Reads the source again, now under the lock, so the checks and the copied values do not
        // depend on the earlier unlocked read.
        if (Status s = takeFromRow(db, globals, d.kind, input, row, quantity, reply);
            !s || !reply.done)
            return s;
        auto known = isDictionaryWarehouse(db, globals, input.target);
        if (!known)
            return Status::failure(known.error());
        // The quantity has already been taken off the source here; the refusal makes inMove roll
        // that back.
        if (!*known) {
            reply = StockMoveReply::refused(QStringLiteral("仓库【") + input.target +
                                                QStringLiteral("】不在仓库列表中，请从列表中选择"
                                                               "【调入仓库】！"),
                                            StockMoveField::Target);
            return {};
        }
        // Has to precede the receiving row, since a newly made row stores this record's id in
        // glid_tc.
        auto record = insertRecord(db, globals, d, *row, quantity, input);
        if (!record)
            return Status::failure(record.error());

        // The candidate takes the quantity in while it still matches the row as locked;
        // otherwise a new row is made.
        qint64 target = 0;
        // The candidate was chosen before the locks, so the UPDATE repeats the whole condition
        // with the freshly read source values. If either row's part code or cost has changed
        // meanwhile, no row is updated and `target` stays 0. Moving 3 onto a matching row that
        // holds 4 leaves it with 7.
        if (candidate->isValid()) {
            QVariantList values{quantity, candidate->toLongLong()};
            const QString condition = targetCondition(*row, input.target, globals, values);
            auto n = sql::affected(db,
                                   QStringLiteral("UPDATE Stock SET sl = COALESCE(sl, 0) + ? "
                                                  "WHERE id = ? AND ") +
                                       condition,
                                   values);
            if (!n)
                return Status::failure(n.error());
            if (*n == 1)
                target = candidate->toLongLong();
        }
        // Zero stands for "no row has taken the quantity in yet".
        if (target == 0) {
            auto made = insertTargetRow(db, globals, *row, input.target, quantity, *record);
            if (!made)
                return Status::failure(made.error());
            target = *made;
        }
        // Done as a separate step because the receiving row is known only after the record exists.
        // undoTransfer reads this id first, and needs it when an existing row was topped up, as
        // such a row carries no glid_tc of this transfer.
        auto kept =
            sql::affected(db, QStringLiteral("UPDATE Stock_pjtc SET glid_kc_tr = ? WHERE id = ?"),
                          {target, *record});
        if (!kept)
            return Status::failure(kept.error());
        reply =
            StockMoveReply::succeeded(QStringLiteral("配件调仓成功，请注意库存变化！"), *record);
        return {};
    });
}

Result<StockMoveReply> stock_move_undo(const QSqlDatabase &db, const Globals &globals,
                                       StockMoveKind kind, qint64 recordId)
{
    const StockMoveDescription &d = stock_move_description(kind);
    return inMove(db, [&](StockMoveReply &reply) -> Status {
        auto record = loadRecord(db, globals, d, recordId);
        if (!record)
            return Status::failure(record.error());
        if (!*record) {
            reply = StockMoveReply::refused(kRecordGone);
            return {};
        }
        // Set to success in advance, because the undo helpers and deleteRecord write to the reply
        // only to refuse.
        reply = StockMoveReply::succeeded(kind == StockMoveKind::Damage
                                              ? QStringLiteral("配件归库成功，请注意库存变化！")
                                              : QStringLiteral("还原仓库成功，请注意库存变化！"));
        Status s = kind == StockMoveKind::Damage ? undoDamage(db, globals, **record, reply)
                                                 : undoTransfer(db, globals, **record, reply);
        if (!s || !reply.done)
            return s;
        // Deleted last, as a refused undo must leave the record in place.
        return deleteRecord(db, globals, d, recordId, reply);
    });
}

Result<StockMoveReply> stock_move_delete(const QSqlDatabase &db, const Globals &globals,
                                         StockMoveKind kind, qint64 recordId)
{
    const StockMoveDescription &d = stock_move_description(kind);
    return inMove(db, [&](StockMoveReply &reply) -> Status {
        // Must come before the delete: deleteRecord does not set success itself, and inMove would
        // roll back a reply that is not done. No stock quantity changes here, so afterwards the
        // movement can no longer be undone through its record.
        reply = StockMoveReply::succeeded(QString());
        return deleteRecord(db, globals, d, recordId, reply);
    });
}

Result<QStringList> stock_move_approvers(const QSqlDatabase &db, const Globals &globals)
{
    return login_user_names(db, globals);
}

Result<QStringList> stock_transfer_targets(const QSqlDatabase &db, const Globals &globals,
                                           const QString &ownWarehouse)
{
    // Leaves out the part's own warehouse, which stock_move_check would refuse as a target anyway.
    // The names come from the same dictionary entries that isDictionaryWarehouse checks when the
    // transfer is made.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT mc FROM DataDictionary WHERE lb = ? AND oper_zv = ? "
                                      "AND COALESCE(mc, '') <> '' AND mc <> ? ORDER BY id"),
                       {QStringLiteral("仓库"), globals.ShopCode, ownWarehouse});
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList names;
    // A name entered more than once is listed once, at the place of its lowest id.
    while (q->next())
        if (const QString name = q->value(0).toString(); !names.contains(name))
            names << name;
    return names;
}
