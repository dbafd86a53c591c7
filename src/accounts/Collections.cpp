/*
 * Settles what customers owe and what suppliers are owed, and takes such a settlement back. A
 * MoneySide supplies the tables, columns and sign, so one set of functions serves both directions.
 * A collection locks the chosen documents, compares their total with the one the user saw, credits
 * them, books the money account and writes a history row. collection_delete reads that row and
 * reverses the recorded steps. Each operation is one transaction that may be retried, and amounts
 * are compared in whole cents.
 */
#include "Collections.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

// The fields are filled by position and most are strings, so two swapped entries would still
// compile and send statements to the wrong table or column. The static object is built once, and
// callers share the reference.
const MoneySide &receivables()
{
    static const MoneySide s{PartySide::Customer,
                             QStringLiteral("Sales"),
                             QStringLiteral("khmc"),
                             QStringLiteral("C_sfje"),
                             QStringLiteral("C_ysje"),
                             QStringLiteral("C_sq"),
                             QStringLiteral("BJ"),
                             QStringLiteral("Sale_M_History"),
                             1,
                             QStringLiteral("支出"),
                             QStringLiteral("zcje")};
    return s;
}

// The -1 turns a payment into a decrease of the account: paying 100.00 books -100.00, and deleting
// that payment books +100.00.
const MoneySide &payables()
{
    static const MoneySide s{PartySide::Supplier,
                             QStringLiteral("Storage"),
                             QStringLiteral("gysmc"),
                             QStringLiteral("yfje"),
                             QStringLiteral("yifuje"),
                             QStringLiteral("sqje"),
                             QStringLiteral("DH"),
                             QStringLiteral("Storage_M_History"),
                             -1,
                             QStringLiteral("收入"),
                             QStringLiteral("srje")};
    return s;
}

// The condition holds exactly one placeholder, for the shop code, and lockRows binds exactly that
// one value. The excluded kind is matched anywhere in the number. Documents with a negative amount
// owed count as open too, because the test is for non-zero.
QString open_documents_condition(const MoneySide &side)
{
    return QStringLiteral("oper_zv = ? AND kd_bs IN ('3', '4') AND zvcode NOT LIKE '%") +
           side.excludedKind + QStringLiteral("%' AND ") +
           dialect::moneyNonZeroSql(side.owedColumn);
}

namespace collectnotice {
QString mixedParties(const MoneySide &side)
{
    return side.side == PartySide::Customer ? QStringLiteral("不同客户不能在一起手工结款！")
                                            : QStringLiteral("不同供应商不能在一起手工付款！");
}
QString depositShort()
{
    return QStringLiteral("【预存款】小于【本次收款】，预存款金额不足，不能结款！");
}
QString changed()
{
    return QStringLiteral("所选单据的尚欠金额已被其他用户修改,本次未结款,请重新查询后再操作！");
}
QString oppositeSigns()
{
    return QStringLiteral("【本次收款】与【尚欠金额】的正负不同,不能结款！");
}
} // namespace collectnotice

Result<double> customer_deposit(const QSqlDatabase &db, const Globals &g, const QString &khmc)
{
    // When several customers of the shop share the name, the one with the lowest id counts. A
    // missing customer or an empty deposit gives 0.0.
    auto q = sql::scalar(db,
                         QStringLiteral("SELECT yck FROM Customer WHERE khmc = ? AND oper_zv = ? "
                                        "ORDER BY id"),
                         {khmc, g.ShopCode});
    if (!q)
        return Result<double>::failure(q.error());
    return q->isValid() ? dialect::round2(q->toDouble()) : 0.0;
}

// --- allocation -------------------------------------------------------------------------------

Result<Allocation> allocate_payment(const QList<OwedDocument> &documents, double bcfk,
                                    double discount)
{
    // The sums are made in whole cents, so that adding many doubles cannot make a payment that
    // covers the total exactly look short by a fraction.
    qint64 total = 0;
    for (const OwedDocument &d : documents)
        total += dialect::toCents(d.owed);
    const qint64 paid = dialect::toCents(bcfk);
    const qint64 off = dialect::toCents(discount);
    if ((paid > 0 && total < 0) || (paid < 0 && total > 0))
        return Result<Allocation>::failure(collectnotice::oppositeSigns());
    Allocation a;
    // The payment only has to reach the total less the discount: with 150.00 owed and a discount
    // of 10.00, paying 140.00 credits every document in full. An overpayment credits no more than
    // what is owed; the excess is the caller's to handle.
    if (std::llabs(paid) >= std::llabs(total - off)) {
        a.fullCover = true;
        for (const OwedDocument &d : documents)
            a.credits.append({d.id, dialect::round2(d.owed)});
        return a;
    }
    // `s` is the direction of the payment, or of the total when nothing is paid. Multiplying both
    // sides of a comparison by it lets the same loop serve negative totals: paying -120.00 on
    // -100.00 and -50.00 credits -100.00 and -20.00.
    const int s = paid != 0 ? (paid > 0 ? 1 : -1) : (total >= 0 ? 1 : -1);
    qint64 r = paid;
    // Walks the documents in the given order until the money runs out; the first one also takes
    // the whole discount. With 100.00, 50.00 and 80.00 owed, a discount of 10.00 and a payment of
    // 120.00, the first needs 90.00 and is credited 100.00, the second gets the remaining 30.00,
    // and the third gets nothing. The credits add up to 130.00, the payment plus the discount.
    for (int i = 0; i < documents.size(); ++i) {
        const qint64 owed = dialect::toCents(documents.at(i).owed);
        const qint64 e = i == 0 ? off : 0;
        // A discount without a payment must still reach the first document, so an empty remainder
        // alone does not stop the loop there: paying 0.00 with a discount of 10.00 on 100.00
        // credits 10.00.
        if (s * r <= 0 && e == 0)
            break;
        const qint64 share = owed - e;
        const qint64 credit = s * r >= s * share ? owed : r + e;
        if (credit != 0)
            a.credits.append({documents.at(i).id, double(credit) / 100.0});
        // Subtracting a negative share adds money. With -30.00 and 100.00 owed, a payment of 50.00
        // credits -30.00, leaves 80.00 and credits that to the second document. After a partly
        // paid document the remainder passes zero, which ends the loop.
        r -= share;
    }
    return a;
}

// --- collections ---------------------------------------------------------------------------

namespace {

// The state of the documents as read under the lock. `parties` keeps each name once, so its size
// tells whether the documents belong to one party. `paid` also shows which ids were found, which
// collection_delete relies on.
struct Locked
{
    QList<OwedDocument> documents; // id order
    QHash<qint64, double> paid;    // what each has received or paid so far
    QSet<QString> parties;
    qint64 total = 0; // cents
};

// Statements name at most this many document ids at once.
constexpr int kIdsPerStatement = 5000;

// The ids as a list of numbers for "id IN (...)". They are the program's own integers, so they
// go into the statement as text: binding thousands of values one by one costs more than the
// statement's whole work.
QString idList(const QList<qint64> &ids)
{
    QString list;
    list.reserve(ids.size() * 8);
    for (qint64 id : ids) {
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += QString::number(id);
    }
    return list;
}

// Locks and reads the documents `ids` of the shop that meet `condition` (oper_zv bound first;
// empty: every one), in id order, a bounded number of ids per statement.
Result<Locked> lockRows(const QSqlDatabase &db, const Globals &g, const MoneySide &side,
                        QList<qint64> ids, const QString &condition)
{
    Locked l;
    // The ascending order makes concurrent collections lock shared documents in the same sequence,
    // so they wait for each other instead of deadlocking. Removing duplicates matters because an
    // id repeated across two batches would be read twice and counted twice in the total. `ids` is
    // a copy, so the caller's list keeps its order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // SQLite has no FOR UPDATE clause, so the row locks are requested on PostgreSQL only.
    const bool pg = engineOf(db) == Engine::Postgres;
    const QString lock = pg ? QStringLiteral(" FOR UPDATE") : QString();
    // SQLite would otherwise walk an index by shop, which holds every document of the shop,
    // in place of looking the ids up.
    const QString table = side.headerTable + (pg ? QString() : QStringLiteral(" NOT INDEXED"));
    const QString where = condition.isEmpty() ? QStringLiteral(" WHERE oper_zv = ?")
                                              : QStringLiteral(" WHERE ") + condition;
    // 12000 ids take three statements. An empty list runs none and gives an empty result, and ids
    // that do not match the condition are simply absent from it; detecting that is left to the
    // callers.
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<qint64> part = ids.mid(from, kIdsPerStatement);
        auto q = sql::exec(db,
                           QStringLiteral("SELECT id, ") + side.owedColumn + QStringLiteral(", ") +
                               side.partyColumn + QStringLiteral(", ") + side.paidColumn +
                               QStringLiteral(" FROM ") + table + where +
                               QStringLiteral(" AND id IN (") + idList(part) +
                               QStringLiteral(") ORDER BY id") + lock,
                           {g.ShopCode});
        if (!q)
            return Result<Locked>::failure(q.error());
        while (q->next()) {
            const qint64 id = q->value(0).toLongLong();
            l.documents.append({id, q->value(1).toDouble()});
            l.total += dialect::toCents(q->value(1).toDouble());
            l.parties.insert(q->value(2).toString());
            l.paid.insert(id, q->value(3).toDouble());
        }
    }
    return l;
}

// Locks and reads the selected documents that are still open, in id order.
Result<Locked> lockDocuments(const QSqlDatabase &db, const Globals &g, const MoneySide &side,
                             const QList<qint64> &ids)
{
    // A document paid off since it was shown no longer meets the condition and drops out here. The
    // callers notice this by the total, which then differs from the one on the screen.
    return lockRows(db, g, side, ids, open_documents_condition(side));
}

// Adds each credit to what its document (locked and read into `locked`) received or paid, in
// cents. The documents paid off, the usual case, take one statement per batch of ids.
Status creditAll(const QSqlDatabase &db, const MoneySide &side, const Locked &locked,
                 const QList<std::pair<qint64, double>> &credits)
{
    // Splits the credits into those that equal the amount owed and the rest. With 20.00 paid and
    // 80.00 owed, a credit of 80.00 joins a batch, while one of 30.00 gets its own statement
    // setting 50.00. An id may occur only once in `credits`: the new amount starts from the one
    // read under the lock, so a second entry would overwrite the first.
    QHash<qint64, qint64> owed;
    for (const OwedDocument &d : locked.documents)
        owed.insert(d.id, dialect::toCents(d.owed));
    QList<qint64> paidOff;
    for (const auto &[id, amount] : credits) {
        if (owed.contains(id) && owed.value(id) == dialect::toCents(amount)) {
            paidOff << id;
            continue;
        }
        if (Status s = Status::from(
                sql::exec(db,
                          QStringLiteral("UPDATE ") + side.headerTable + QStringLiteral(" SET ") +
                              side.paidColumn + QStringLiteral(" = ? WHERE id = ?"),
                          {dialect::round2(locked.paid.value(id) + amount), id}));
            !s)
            return s;
    }
    // The database computes the new amount from each row's own columns, so one statement text fits
    // a whole batch. The result agrees with what was read only because the rows are still locked,
    // so the documents must be locked in the same transaction.
    const QString settled =
        dialect::round2Sql(engineOf(db), side.paidColumn + QStringLiteral(" + ") + side.owedColumn);
    for (qsizetype from = 0; from < paidOff.size(); from += kIdsPerStatement) {
        const QList<qint64> part = paidOff.mid(from, kIdsPerStatement);
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("UPDATE ") + side.headerTable + QStringLiteral(" SET ") +
                        side.paidColumn + QStringLiteral(" = ") + settled +
                        QStringLiteral(" WHERE id IN (") + idList(part) + u')'));
            !s)
            return s;
    }
    return {};
}

// What a collection did, kept on its history row.
struct Record
{
    // What collection_delete needs for the way back: the credit of each document, the signed
    // change of the deposit (new minus old) and the id of the discount entry, with 0 for none.
    QList<std::pair<qint64, double>> credits;
    double depositChange = 0.0;
    qint64 discountId = 0;

    // Gives "12:100.00;15:30.00" for two documents. collection_delete splits this text at the
    // semicolons and colons, so both places must change together, and rows already stored keep the
    // old form.
    QString creditsText() const
    {
        QStringList parts;
        for (const auto &[id, amount] : credits)
            parts << QString::number(id) + u':' + QString::number(dialect::round2(amount), 'f', 2);
        return parts.join(u';');
    }
};

// The amount is stored without the account sign, which collection_delete applies again. The
// deposit change is written even when it is 0.00, because a NULL there tells collection_delete
// that the row has nothing it can reverse. A missing discount entry is stored as NULL and reads
// back as 0.
Status writeHistory(const QSqlDatabase &db, const Globals &g, const MoneySide &side,
                    const CollectionInput &in, const QString &parties, double amount,
                    const Record &record)
{
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO ") + side.historyTable + QStringLiteral(" (zvcode, ") +
            side.partyColumn + QStringLiteral(", ") + side.partyColumn +
            QStringLiteral("_jm, C_bcjk_hj, skr, jsfs, szzh, jkrq, jksj, bz, credits, "
                           "yck_change, discount_id, oper_zv, oper_no, oper_name) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {in.numbers.join(u','), parties, parties, dialect::round2(amount), in.skr, in.fkfs, in.szzh,
         in.jkrq, dialect::timeText(QTime::currentTime()), in.bz, record.creditsText(),
         dialect::round2(record.depositChange),
         record.discountId ? QVariant(record.discountId) : QVariant(QMetaType(QMetaType::LongLong)),
         g.ShopCode, g.CurrentUserCode, g.CurrentUserName}));
}

// Without an account name nothing is booked, yet the collection goes on and its history row is
// still written. `amount` comes without the account sign, which is applied here.
Status book(const QSqlDatabase &db, const Globals &g, const MoneySide &side,
            const CollectionInput &in, double amount)
{
    if (in.szzh.trimmed().isEmpty())
        return {};
    return procedures::PR_Money_ZMJE(
        db, dialect::round2(side.accountSign * amount), in.szzh,
        {g.ShopCode, g.CurrentUserCode, g.CurrentUserName},
        (side.side == PartySide::Customer ? QStringLiteral("收款 ") : QStringLiteral("付款 ")) +
            in.numbers.join(u','));
}

Status validInput(const CollectionInput &in)
{
    if (!dialect::withinBounds(in.shownTotal))
        return Status::failure(dialect::outOfBoundsMessage());
    return {};
}

} // namespace

Result<CollectionOutcome> collect_automatically(const QSqlDatabase &db, const Globals &g,
                                                const MoneySide &side, const CollectionInput &in)
{
    using R = Result<CollectionOutcome>;
    if (Status s = validInput(in); !s)
        return R::failure(s.error());
    CollectionOutcome out;
    const Status done = inTransactionRetried(db, [&]() -> Status {
        // A retried attempt must not inherit the outcome of the one before.
        out = CollectionOutcome{};
        auto locked = lockDocuments(db, g, side, in.ids);
        if (!locked)
            return Status::failure(locked.error());
        // The user agreed to a particular total. If 150.00 was shown and another user has
        // meanwhile collected 50.00 of it, the locked total is 100.00 and the call ends as
        // Changed. This is returned as success because nothing has been written and the caller
        // should show a message, not a database error.
        if (locked->documents.isEmpty() || locked->total != dialect::toCents(in.shownTotal)) {
            out.kind = CollectionOutcome::Kind::Changed;
            return {};
        }
        Record record;
        // Each credit is the full amount owed, so creditAll handles all the documents in batches.
        // Several parties are allowed here, unlike in collect_manually.
        for (const OwedDocument &d : locked->documents)
            record.credits.append({d.id, dialect::round2(d.owed)});
        if (Status s = creditAll(db, side, *locked, record.credits); !s)
            return s;
        out.credited = double(locked->total) / 100.0;
        out.booked = side.accountSign * out.credited;
        if (Status s = book(db, g, side, in, out.credited); !s)
            return s;
        return writeHistory(db, g, side, in, in.parties.join(u','), out.credited, record);
    });
    if (!done)
        return R::failure(done.error());
    if (out.kind != CollectionOutcome::Kind::Done)
        out.booked = out.credited = 0.0;
    return out;
}

Result<CollectionOutcome> collect_manually(const QSqlDatabase &db, const Globals &g,
                                           const MoneySide &side, const ManualInput &in)
{
    using R = Result<CollectionOutcome>;
    if (Status s = validInput(in); !s)
        return R::failure(s.error());
    // Checked before the transaction starts, since the later arithmetic converts both amounts to
    // cents.
    if (!dialect::withinBounds(in.bcfk) || !dialect::withinBounds(in.discount))
        return R::failure(dialect::outOfBoundsMessage());
    const bool deposits = side.side == PartySide::Customer;
    const bool useDeposit = deposits && in.useDeposit;
    CollectionOutcome out;
    const Status done = inTransactionRetried(db, [&]() -> Status {
        out = CollectionOutcome{};
        auto locked = lockDocuments(db, g, side, in.ids);
        if (!locked)
            return Status::failure(locked.error());
        if (locked->documents.isEmpty() || locked->total != dialect::toCents(in.shownTotal)) {
            out.kind = CollectionOutcome::Kind::Changed;
            return {};
        }
        // One party is required because the deposit and the discount entry are both recorded under
        // a single name.
        if (locked->parties.size() != 1)
            return Status::failure(collectnotice::mixedParties(side));
        const QString party = *locked->parties.cbegin();

        // The customer's deposit, on its locked row.
        double deposit = 0.0;
        bool customerFound = false;
        // Suppliers have no deposit here, so this step is skipped for them. If no customer row is
        // found, the deposit counts as 0.00 and is not written later.
        if (deposits) {
            const QString lock =
                engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
            auto q = sql::exec(db,
                               QStringLiteral("SELECT yck FROM Customer WHERE khmc = ? AND "
                                              "oper_zv = ? ORDER BY id") +
                                   lock,
                               {party, g.ShopCode});
            if (!q)
                return Status::failure(q.error());
            if (q->next()) {
                customerFound = true;
                deposit = dialect::round2(q->value(0).toDouble());
            }
        }
        // This comes before the first write, so returning success with DepositShort leaves the
        // database as it was.
        if (useDeposit && dialect::toCents(in.bcfk) > dialect::toCents(deposit)) {
            out.kind = CollectionOutcome::Kind::DepositShort;
            return {};
        }

        auto allocation = allocate_payment(locked->documents, in.bcfk, in.discount);
        if (!allocation)
            return Status::failure(allocation.error());
        if (Status s = creditAll(db, side, *locked, allocation->credits); !s)
            return s;
        // The credits include the discount, so `credited` can exceed what goes to the account:
        // paying 120.00 with a discount of 10.00 can credit 130.00 but books 120.00.
        for (const auto &[id, amount] : allocation->credits)
            out.credited += amount;

        // What is due after the discount; the account takes at most that much.
        const qint64 due = locked->total - dialect::toCents(in.discount);
        const qint64 paid = dialect::toCents(in.bcfk);
        // Limits the payment to what is due and keeps its sign. With 220.00 due, 300.00 tendered
        // applies 220.00 and leaves an excess of 80.00, while 120.00 is applied whole.
        const qint64 applied = (paid < 0 ? -1 : 1) * std::min(std::llabs(paid), std::llabs(due));
        out.booked = side.accountSign * double(applied) / 100.0;
        if (Status s = book(db, g, side, in, double(applied) / 100.0); !s)
            return s;
        Record record;
        record.credits = allocation->credits;

        // The deposit: used up, or the excess kept.
        if (deposits && customerFound) {
            const qint64 tendered = std::llabs(useDeposit ? dialect::toCents(deposit) : paid);
            // Left empty when the deposit is not affected; the customer row is then not written
            // and `depositAfter` reports the current value. For money kept without using the
            // deposit, 30.00 on deposit, 300.00 tendered and 220.00 due give 110.00.
            std::optional<double> after;
            if (tendered <= std::llabs(due)) {
                if (useDeposit)
                    after = 0.0;
            } else if (in.keepExcess) {
                after = useDeposit ? deposit - in.bcfk : deposit + in.bcfk - double(due) / 100.0;
            } else if (useDeposit) {
                // The excess of the deposit is handed out as change.
                after = 0.0;
            }
            out.depositAfter = after ? dialect::round2(*after) : deposit;
            // Stored as a difference, +80.00 for 80.00 kept, so that a later deletion can take
            // back just this collection's part.
            record.depositChange = out.depositAfter - deposit;
            if (after) {
                if (Status s = Status::from(
                        sql::exec(db,
                                  QStringLiteral(
                                      "UPDATE Customer SET yck = ? WHERE khmc = ? AND oper_zv = ?"),
                                  {out.depositAfter, party, g.ShopCode}));
                    !s)
                    return s;
            }
        }

        // The discount, registered as an audited expense (income on the purchase side).
        if (dialect::toCents(in.discount) != 0) {
            const QString name = party + QStringLiteral("(优惠)");
            // RETURNING gives the id of the new entry in the same statement. It goes into the
            // history row, so that deleting the collection removes exactly this entry.
            auto entry = sql::exec(
                db,
                QStringLiteral("INSERT INTO IncomeExpend (lb, zt, xmmc, xmmc_jm, ") +
                    side.discountColumn +
                    QStringLiteral(", rq, jsr, zffs, bz, oper_zv, oper_no, oper_name) VALUES "
                                   "(?, '√', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                {side.discountKind, name, QString(pinyin_initials(party) + QStringLiteral("(YH)")),
                 dialect::round2(in.discount), in.jkrq, in.skr, in.fkfs, in.numbers.join(u','),
                 g.ShopCode, g.CurrentUserCode, g.CurrentUserName});
            if (!entry)
                return Status::failure(entry.error());
            if (entry->next())
                record.discountId = entry->value(0).toLongLong();
        }
        // Written last because the row records the credits, the deposit change and the discount id
        // gathered above. Its amount is the one booked to the account, without the discount and
        // any excess.
        return writeHistory(db, g, side, in, party, double(applied) / 100.0, record);
    });
    if (!done)
        return R::failure(done.error());
    if (out.kind != CollectionOutcome::Kind::Done)
        out.booked = out.credited = 0.0;
    return out;
}

// Returns true when the effects of the collection were reversed, and false when the record held
// nothing to reverse and only the history row was removed.
Result<bool> collection_delete(const QSqlDatabase &db, const Globals &g, const MoneySide &side,
                               qint64 id)
{
    bool undone = false;
    const QString lock =
        engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    const Status done = inTransactionRetried(db, [&]() -> Status {
        undone = false;
        auto q =
            sql::exec(db,
                      QStringLiteral("SELECT C_bcjk_hj, szzh, credits, yck_change, "
                                     "discount_id, ") +
                          side.partyColumn + QStringLiteral(", zvcode FROM ") + side.historyTable +
                          QStringLiteral(" WHERE id = ? AND oper_zv = ?") + lock,
                      {id, g.ShopCode});
        if (!q)
            return Status::failure(q.error());
        // The history row is locked while it is read, so of two users deleting the same record on
        // PostgreSQL the second finds no row and stops here, and the money goes back once.
        if (!q->next())
            return Status::failure(QStringLiteral("这条记录已不存在,可能已被删除！"));
        const double amount = q->value(0).toDouble();
        const QString account = q->value(1).toString();
        const QString credits = q->value(2).toString();
        const QVariant depositChange = q->value(3);
        const qint64 discountId = q->value(4).toLongLong();
        const QString party = q->value(5).toString();
        const QString numbers = q->value(6).toString();
        // A row without a recorded deposit change carries no usable details, so the whole reversal
        // is skipped.
        if (!depositChange.isNull()) {
            undone = true;
            QList<std::pair<qint64, double>> back;
            QList<qint64> ids;
            for (const QString &part : credits.split(u';', Qt::SkipEmptyParts)) {
                const qint64 doc = part.section(u':', 0, 0).toLongLong();
                back.append({doc, part.section(u':', 1, 1).toDouble()});
                ids << doc;
            }
            // The documents are locked in id order, as collections lock them.
            auto held = lockRows(db, g, side, ids, QString());
            // The lock uses an empty condition because documents paid off by this collection are
            // no longer open and lockDocuments would leave them out.
            if (!held)
                return Status::failure(held.error());
            // All documents are checked before the first write; one that is gone makes the whole
            // deletion fail instead of returning only part of the money.
            for (qint64 doc : ids)
                if (!held->paid.contains(doc))
                    return Status::failure(
                        QStringLiteral("单据(编号%1)已不存在,不能退回这次结款！").arg(doc));
            // A negative credit lowers the amount paid: a document with 100.00 paid, of which this
            // collection gave 80.00, goes back to 20.00.
            QList<std::pair<qint64, double>> taken;
            for (const auto &[doc, credited] : back)
                taken.append({doc, -credited});
            if (Status s = creditAll(db, side, *held, taken); !s)
                return s;
            if (!account.trimmed().isEmpty()) {
                // The opposite sign of book(): a customer's 120.00 was booked as +120.00 and is
                // now booked as -120.00. The condition on the account name matches the one there,
                // so an amount that was never booked is not taken back.
                if (Status s = procedures::PR_Money_ZMJE(
                        db, dialect::round2(-side.accountSign * amount), account,
                        {g.ShopCode, g.CurrentUserCode, g.CurrentUserName},
                        QStringLiteral("删除结款记录 ") + numbers);
                    !s)
                    return s;
            }
            if (dialect::toCents(depositChange.toDouble()) != 0) {
                // Subtracts the recorded change from the present deposit instead of restoring the
                // old value, because other collections may have changed it since. With a change of
                // +80.00 and 150.00 on deposit now, 70.00 remains.
                if (Status s = Status::from(sql::exec(
                        db,
                        QStringLiteral("UPDATE Customer SET yck = COALESCE(yck, 0) - ? WHERE "
                                       "khmc = ? AND oper_zv = ?"),
                        {dialect::round2(depositChange.toDouble()), party, g.ShopCode}));
                    !s)
                    return s;
            }
            if (discountId != 0) {
                // An entry that has already been removed by other means matches no row, which does
                // not count as an error.
                if (Status s = Status::from(
                        sql::exec(db,
                                  QStringLiteral("DELETE FROM IncomeExpend WHERE id = ? AND "
                                                 "oper_zv = ?"),
                                  {discountId, g.ShopCode}));
                    !s)
                    return s;
            }
        }
        // Runs for both sorts of record and in the same transaction as the reversal, so the
        // history row cannot remain and be reversed a second time.
        return Status::from(sql::exec(db,
                                      QStringLiteral("DELETE FROM ") + side.historyTable +
                                          QStringLiteral(" WHERE id = ? AND oper_zv = ?"),
                                      {id, g.ShopCode}));
    });
    if (!done)
        return Result<bool>::failure(done.error());
    return undone;
}
