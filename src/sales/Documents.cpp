/*
 * Takes one numbered business document from reserving its number through saving, reopening and
 * voiding to recovery after an unsaved exit. A reserved number starts as a header row with kd_bs
 * '0' and is then claimed by a lock row in TempTable that carries the program's token. saveHeader
 * lifts a header that has lines out of state '0', and release drops the lock along with a header
 * still at '0', so saving has to come before releasing. DocumentModel keeps the current number in
 * m_memory.zvcode and the lock in m_locked, which is mirrored in a table shared by the whole
 * process. The writes renew the lock inside their own transaction, so a document taken over by
 * another program is refused rather than overwritten.
 */
#include "Documents.h"

#include "Dialect.h"
#include "DocNumber.h"
#include "Globals.h"
#include "Messages.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Procedures.h"
#include "Session.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QTime>

namespace {

// Picks one of two sets of table and column names in kindOf. The stocktake fits neither set, so
// its row in the table is written out in full.
enum class Side
{
    Sales,
    Purchase,
};

// Fills the description by position, so the order here has to match the members of
// DocumentKindInfo. "XS" with Side::Sales gets Sales, SalesList, khmc, lxdh and C_jkje; "RK" with
// Side::Purchase gets Storage, StorageList, gysmc, dh and bcfk.
DocumentKindInfo kindOf(DocumentKind kind, const char *prefix, const QString &name, Side side,
                        StockEffect effect)
{
    const bool sales = side == Side::Sales;
    return {kind,
            QString::fromLatin1(prefix),
            name,
            sales ? QStringLiteral("Sales") : QStringLiteral("Storage"),
            sales ? QStringLiteral("SalesList") : QStringLiteral("StorageList"),
            QStringLiteral("TempTable"),
            sales ? QStringLiteral("khmc") : QStringLiteral("gysmc"),
            sales ? QStringLiteral("lxdh") : QStringLiteral("dh"),
            sales ? QStringLiteral("客户名称:") : QStringLiteral("供应商名称:"),
            sales ? QStringLiteral("C_jkje") : QStringLiteral("bcfk"),
            effect};
}

// The token is the same one that renewals and deletions of the lock pass later, so a claim and
// what follows it name the same program.
procedures::LockClaimant claimant(const Globals &g)
{
    return {g.InstanceToken, g.ComputerIP, g.CurrentUserCode, g.CurrentUserName};
}

void notice(const QString &text)
{
    msg::notice(text);
}

// The documents whose locks the running program holds, by database, shop and number: a lock
// row with this program's token names a document of this program only while it is listed here
// (otherwise it was left by the program's previous run).
QHash<QString, int> &heldHere()
{
    // One table for the whole process: the value counts the models that hold the key, so two
    // models on one document keep it listed until both have let go.
    static QHash<QString, int> held;
    return held;
}

// The line breaks keep the parts apart; without them shop "A1" with number "2" and shop "A" with
// number "12" would give the same key.
QString heldKey(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    return db.databaseName() + u'\n' + shop + u'\n' + number;
}

Status lockLostStatus(const QString &number, const procedures::LockClaim &now)
{
    return Status::failure(docnotice::lockLost(number, now.holderUserName, now.holderIp));
}

} // namespace

// Built on the first call and kept to the end of the run, so references into it stay valid.
// document_kind_of_number relies on the prefixes being distinct and two characters long. A sales
// return counts as an issue because its quantities are negative: issuing a negative quantity
// brings stock in.
const QList<DocumentKindInfo> &document_kinds()
{
    static const QList<DocumentKindInfo> kinds = {
        kindOf(DocumentKind::SalesOrder, "XS", QStringLiteral("销售单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::PreSale, "YS", QStringLiteral("预售单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::Quotation, "BJ", QStringLiteral("报价单"), Side::Sales,
               StockEffect::None),
        kindOf(DocumentKind::TransferOut, "DB", QStringLiteral("销售调拨单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::SalesReturn, "XT", QStringLiteral("销售退货单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::PurchaseReceipt, "RK", QStringLiteral("入库单"), Side::Purchase,
               StockEffect::Receive),
        kindOf(DocumentKind::PurchaseOrder, "DH", QStringLiteral("订货单"), Side::Purchase,
               StockEffect::None),
        kindOf(DocumentKind::TransferIn, "RD", QStringLiteral("入库调拨单"), Side::Purchase,
               StockEffect::Receive),
        kindOf(DocumentKind::PurchaseReturn, "RT", QStringLiteral("入库退货单"), Side::Purchase,
               StockEffect::Issue),
        {DocumentKind::Stocktake, QStringLiteral("PD"), QStringLiteral("盘点单"),
         QStringLiteral("Stocktaking"), QStringLiteral("StocktakingList"),
         QStringLiteral("TempTable"), QString(), QString(), QString(), QString(),
         StockEffect::Count},
    };
    return kinds;
}

const DocumentKindInfo &document_kind(DocumentKind kind)
{
    for (const DocumentKindInfo &k : document_kinds())
        if (k.kind == kind)
            return k;
    return document_kinds().front(); // every enumerator is in the table
}

// Decides by the first two characters alone, with case respected: a number starting "XT" is a
// sales return. An unknown prefix, or a text shorter than two characters, gives nullopt, which the
// void functions turn into a refusal.
std::optional<DocumentKind> document_kind_of_number(const QString &number)
{
    const QString prefix = number.left(2);
    for (const DocumentKindInfo &k : document_kinds())
        if (k.prefix == prefix)
            return k.kind;
    return std::nullopt;
}

namespace docstate {

// Awaiting counts as settled although its caption says it is not yet audited: the settlement has
// been made and only the audit is open. openOld uses this to decide whether the booked amount
// applies.
bool settled(const QString &kd_bs)
{
    return kd_bs == Awaiting || kd_bs == Audited || kd_bs == Posted;
}

// Saving does not take a settled document back to Saved; any other state becomes Saved. saveHeader
// makes the same choice in SQL with its own literals, so the two have to change together.
QString afterSave(const QString &kd_bs)
{
    return settled(kd_bs) ? kd_bs : Saved;
}

// Audited and Posted share one caption. A state outside the four tested here gives an empty
// string, so a caller has to cope with a blank label.
QString label(const QString &kd_bs)
{
    if (kd_bs == Saved)
        return QStringLiteral("未结算");
    if (kd_bs == Awaiting)
        return QStringLiteral("未审核");
    if (kd_bs == Audited || kd_bs == Posted)
        return QStringLiteral("己结算");
    return QString();
}

} // namespace docstate

namespace docnotice {

// partyLabel already ends in a colon, so the party follows it directly. For a stocktake the label
// is empty and the text starts with the party as given.
QString lockRefused(const DocumentKindInfo &kind, const QString &party, const QString &number)
{
    return kind.partyLabel + party + QStringLiteral("\r\r业务单号为:") + number +
           QStringLiteral("\r\r的单据己经被用户打开,您不能再打开此单据!");
}

QString willBeSaved(const QString &number)
{
    return QStringLiteral("单据【") + number + QStringLiteral("】将被保存！");
}

QString saved(const QString &number)
{
    return QStringLiteral("单据【") + number + QStringLiteral("】保存成功！");
}

QString confirmVoid(const QString &number)
{
    return QStringLiteral("您是否确认作废单号为【") + number + QStringLiteral("】的业务单据？");
}

QString confirmOpen(const QString &number)
{
    return QStringLiteral("是否确定转入业务单号为【") + number + QStringLiteral("】的单据？");
}

// With neither name nor address known there is no holder to report, so the text only says that the
// lock has lapsed. If just one is known the second text is used and the other stays blank. The
// three-argument arg() replaces its places in one pass, so a "%1" inside a user name is not
// expanded.
QString lockLost(const QString &number, const QString &holderName, const QString &holderIp)
{
    if (holderName.isEmpty() && holderIp.isEmpty())
        return QStringLiteral("单据【%1】的锁定已经失效,本次操作没有执行！\r\r"
                              "请关闭后重新打开此单据。")
            .arg(number);
    return QStringLiteral("单据【%1】现在由用户【%2】(%3)打开,您对此单据的锁定已经失效,"
                          "本次操作没有执行！")
        .arg(number, holderName, holderIp);
}

// Answering no does not discard the document: recoverUnsaved then sets it to '1', as the text
// promises.
QString offerUnsaved(const QString &number, const QString &party, int lines)
{
    return QStringLiteral("单据【%1】(客户:%2,%3条配件)上次没有保存,程序就已关闭。\r\r"
                          "是否继续编辑此单据？(选“否”则保存为未结算单据)")
        .arg(number, party)
        .arg(lines);
}

} // namespace docnotice

// Renews the lock and turns a refusal into a failure that names the holder. Callers run it as the
// first step of their transaction, so a lost lock stops them before they change the document.
Status document_lock_hold(const QSqlDatabase &db, const Globals &globals, const QString &number)
{
    auto held = procedures::renewLock(db, number, globals.ShopCode, globals.InstanceToken);
    if (!held)
        return Status::failure(held.error());
    if (held->refused())
        return lockLostStatus(number, *held);
    return {};
}

// Only stores its inputs; no number is reserved and no lock is claimed until reserve or openOld is
// called.
DocumentModel::DocumentModel(QSqlDatabase db, const Globals &globals, DocumentKind kind)
    : m_db(std::move(db)), m_globals(globals), m_kind(document_kind(kind))
{
}

DocumentModel::DocumentModel(Session &session, DocumentKind kind)
    : DocumentModel(session.db(), session.globals(), kind)
{
}

// Removes only the entry in the process table. The lock row and the header stay in the database
// unless release ran before, and that is how recoverUnsaved can find a document that was not
// closed properly.
DocumentModel::~DocumentModel()
{
    setLocked(false);
}

// The key is built from the current m_memory.zvcode, so an old number has to be unlocked before
// zvcode changes and a new one locked after it. Repeating the same state does nothing, which keeps
// the count right: one model adds at most one.
void DocumentModel::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    const QString key = heldKey(m_db, m_globals.ShopCode, m_memory.zvcode);
    QHash<QString, int> &held = heldHere();
    if (locked) {
        ++held[key];
    } else if (--held[key] <= 0) {
        held.remove(key);
    }
    m_locked = locked;
}

// Called after a failed write to find out whether the lost lock was the cause. Only a definite
// refusal clears m_locked; if the renewal itself fails, the model goes on as holder, since nothing
// is known about the lock.
void DocumentModel::noteLockState()
{
    if (!m_locked)
        return;
    auto held =
        procedures::renewLock(m_db, m_memory.zvcode, m_globals.ShopCode, m_globals.InstanceToken);
    if (held && held->refused())
        setLocked(false);
}

// Reports a lost lock once: the refusal clears m_locked, so the next call returns at the first
// test.
Status DocumentModel::refreshLock()
{
    if (!m_locked || m_memory.zvcode.isEmpty())
        return {};
    auto held =
        procedures::renewLock(m_db, m_memory.zvcode, m_globals.ShopCode, m_globals.InstanceToken);
    // A server out of reach is not reported here, once a minute, but by the next operation.
    if (!held || !held->refused())
        return {};
    setLocked(false);
    return lockLostStatus(m_memory.zvcode, *held);
}

// Gets a number and then claims its lock, as two separate steps. The previous document is not
// saved or released here; callers do that first. NumberTaken and LockRefused are ordinary results,
// while a failure means that a database call went wrong.
Result<DocumentModel::Reserved> DocumentModel::reserve(const QString &partyBox)
{
    using R = Result<Reserved>;
    auto number =
        doc_number_new(m_db, m_globals, m_kind.headerTable, m_kind.prefix, QStringLiteral("0"));
    if (!number)
        return R::failure(number.error());
    setLocked(false);
    m_memory.clearOld();
    // Without a number the model is left with no document: hasLines then answers false and release
    // does nothing.
    if (!number->has_value()) {
        m_memory.zvcode.clear();
        return Reserved::NumberTaken;
    }
    m_memory.zvcode = **number;
    auto claim = procedures::PR_TempTable_Zvne(m_db, m_memory.zvcode, m_globals.ShopCode,
                                               claimant(m_globals));
    if (!claim)
        return R::failure(claim.error());
    // zvcode keeps the refused number but m_locked stays false, so a later release does not delete
    // the other holder's lock row.
    if (claim->refused()) {
        notice(docnotice::lockRefused(m_kind, partyBox, m_memory.zvcode));
        return Reserved::LockRefused;
    }
    setLocked(true);
    return Reserved::Ready;
}

// Gives up the lock and removes the header if it is still a placeholder; a header in any other
// state stays. zvcode is kept, so save can still name the document afterwards, and a second
// release does no harm.
Status DocumentModel::release()
{
    if (m_memory.zvcode.isEmpty())
        return {};
    const QString number = m_memory.zvcode;
    Status s = inTransaction(m_db, [&]() -> Status {
        // The lock row has to go first: the header's DELETE requires that no TempTable row exists
        // for the number, and this program's own row would otherwise keep the placeholder alive.
        if (m_locked) {
            if (Status d = procedures::PR_TempTable_Delete(m_db, number, m_globals.ShopCode,
                                                           m_globals.InstanceToken);
                !d)
                return d;
        }
        // A placeholder whose lock another program holds (it took the document over) is theirs.
        return Status::from(
            sql::exec(m_db,
                      QStringLiteral("DELETE FROM ") + m_kind.headerTable +
                          QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? AND kd_bs = '0' AND "
                                         "NOT EXISTS (SELECT 1 FROM TempTable t WHERE "
                                         "t.zvcode = ? AND t.oper_zv = ?)"),
                      {number, m_globals.ShopCode, number, m_globals.ShopCode}));
    });
    // Cleared only once the transaction has succeeded. After a failure the lock row is still
    // there, and the model has to go on counting as its holder.
    if (s)
        setLocked(false);
    return s;
}

// Asks for one row only, since the number of lines does not matter. No row comes back as an
// invalid value, which is the answer false and not an error.
Result<bool> DocumentModel::hasLines() const
{
    if (m_memory.zvcode.isEmpty())
        return false;
    auto found = sql::scalar(m_db,
                             QStringLiteral("SELECT 1 FROM ") + m_kind.lineTable +
                                 QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? LIMIT 1"),
                             {m_memory.zvcode, m_globals.ShopCode});
    if (!found)
        return Result<bool>::failure(found.error());
    return found->isValid();
}

// Answers false, with nothing written, when the document has no lines; callers use this to tell an
// empty document from a saved one. Party names are stored with their pinyin and wubi initials, so
// those are renewed with each save.
Result<bool> DocumentModel::saveHeader(const DocumentParty &party)
{
    auto lines = hasLines();
    if (!lines || !*lines)
        return lines;
    // The CASE keeps a settled document settled: '3' stays '3', while '0' and '1' end as '1'.
    // Leaving '0' is what saves the header from the DELETE in release.
    QString statement = QStringLiteral("UPDATE ") + m_kind.headerTable +
                        QStringLiteral(" SET kd_bs = CASE WHEN kd_bs IN ('2', '3', '4') THEN kd_bs "
                                       "ELSE '1' END, zvdate = ?, zvtime = ?, zdy = ?");
    // The values have to follow the order of the question marks. With a party that is three here,
    // five for the party and two for the WHERE, ten in all; a stocktake has no party columns and
    // passes five.
    QVariantList values = {dialect::dateText(m_globals.today()),
                           dialect::timeText(QTime::currentTime()), party.clerk};
    if (const QString p = m_kind.partyColumn; !p.isEmpty()) {
        auto wubi = wubi_initials(m_db, party.name);
        if (!wubi)
            return Result<bool>::failure(wubi.error());
        statement += QStringLiteral(", ") + p + QStringLiteral(" = ?, ") + p +
                     QStringLiteral("_jm = ?, ") + p + QStringLiteral("_wbjm = ?, ") +
                     m_kind.phoneColumn + QStringLiteral(" = ?, lxr = ?");
        values << party.name << pinyin_initials(party.name) << *wubi << party.phone
               << party.contact;
    }
    values << m_globals.ShopCode << m_memory.zvcode;
    // Renewing the lock and updating share one transaction, so a refusal leaves the header as it
    // was.
    const Status saved = inTransaction(m_db, [&]() -> Status {
        if (Status held = document_lock_hold(m_db, m_globals, m_memory.zvcode); !held)
            return held;
        auto changed = sql::affected(
            m_db, statement + QStringLiteral(" WHERE oper_zv = ? AND zvcode = ?"), values);
        if (!changed)
            return Status::failure(changed.error());
        // An UPDATE that meets no row is not an SQL error, so a header that has disappeared has to
        // be caught here or the save would look successful.
        if (*changed == 0)
            return Status::failure(
                QStringLiteral("单据【%1】的表头不存在,不能保存！").arg(m_memory.zvcode));
        return {};
    });
    if (!saved) {
        noteLockState();
        return Result<bool>::failure(saved.error());
    }
    return true;
}

// A document without lines is no obstacle: saveHeader answers false, and release then removes its
// placeholder, so closing an unused window leaves no header behind.
Status DocumentModel::close(const DocumentParty &party)
{
    if (auto saved = saveHeader(party); !saved)
        return Status::failure(saved.error());
    return release();
}

// An empty optional means that the current document has no lines and stays in use with its number,
// so repeated calls do not use up numbers. Otherwise the document is saved and released, and the
// result tells how the new reservation went.
Result<std::optional<DocumentModel::Reserved>>
DocumentModel::newDocument(const DocumentParty &party)
{
    using R = Result<std::optional<Reserved>>;
    auto saved = saveHeader(party);
    if (!saved)
        return R::failure(saved.error());
    if (!*saved)
        return std::optional<Reserved>();
    notice(docnotice::willBeSaved(m_memory.zvcode));
    if (Status s = release(); !s)
        return R::failure(s.error());
    auto r = reserve(party.name);
    if (!r)
        return R::failure(r.error());
    return std::optional<Reserved>(*r);
}

// Leaves the model without a lock and without a new number: zvcode still names the saved document.
// The caller goes on with next, whose release then finds nothing left to remove.
Result<bool> DocumentModel::save(const DocumentParty &party)
{
    auto saved = saveHeader(party);
    if (!saved || !*saved)
        return saved;
    if (Status s = release(); !s)
        return Result<bool>::failure(s.error());
    notice(docnotice::saved(m_memory.zvcode));
    return true;
}

// Unlike newDocument, this moves on to a new number even when the document has no lines.
Result<DocumentModel::Reserved> DocumentModel::leaveOld(const DocumentParty &party)
{
    if (auto saved = saveHeader(party); !saved)
        return Result<Reserved>::failure(saved.error());
    return next(party.name);
}

Result<DocumentModel::Reserved> DocumentModel::next(const QString &partyBox)
{
    if (Status s = release(); !s)
        return Result<Reserved>::failure(s.error());
    return reserve(partyBox);
}

// Reads the header and claims the requested document before touching the current one, so a missing
// number or a refused lock leaves the user where they were. An empty optional means refused, and
// the notice has already been shown.
Result<std::optional<OpenedDocument>> DocumentModel::openOld(const QString &number,
                                                             const DocumentParty &current)
{
    using R = Result<std::optional<OpenedDocument>>;
    // A stocktake names no party and books no money.
    const bool party = !m_kind.partyColumn.isEmpty();
    // Puts a literal in place of a column the stocktake lacks, so the result has seven columns for
    // each kind and the positions read below stay fixed.
    const auto column = [&](const QString &name, const char *none) {
        return party ? name : QString::fromLatin1(none);
    };
    const QStringList columns = {QStringLiteral("kd_bs"),
                                 column(m_kind.partyColumn, "''"),
                                 column(m_kind.phoneColumn, "''"),
                                 column(QStringLiteral("lxr"), "''"),
                                 QStringLiteral("zdy"),
                                 column(QStringLiteral("szzh"), "''"),
                                 column(m_kind.bookedColumn, "0")};
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + m_kind.headerTable +
                           QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                       {number, m_globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return R::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number));
    OpenedDocument opened;
    opened.zvcode = number;
    opened.kd_bs = q->value(0).toString();
    opened.party = {q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                    q->value(4).toString()};
    const QString szzh = q->value(5).toString();
    // What the last settlement booked (later collections and payments raise C_ysje or yifuje,
    // not this column).
    const double booked = q->value(6).toDouble();

    auto claim =
        procedures::PR_TempTable_Zvne(m_db, number, m_globals.ShopCode, claimant(m_globals));
    if (!claim)
        return R::failure(claim.error());
    if (claim->refused()) {
        notice(docnotice::lockRefused(m_kind, opened.party.name, number));
        return std::optional<OpenedDocument>();
    }
    // Reopening the document already at hand skips saving and releasing, because release would
    // delete the lock that was just claimed for it.
    if (number != m_memory.zvcode) {
        auto saved = saveHeader(current);
        Status s = saved ? release() : Status::failure(saved.error());
        if (!s) {
            // Gives back the lock claimed above, since the model stays on its current document.
            // The result is ignored so that the first error is the one reported.
            procedures::PR_TempTable_Delete(m_db, number, m_globals.ShopCode,
                                            m_globals.InstanceToken);
            return R::failure(s.error());
        }
    }
    // Unlocks under the old number, switches, then locks under the new one. If release ran just
    // before, the first call does nothing.
    setLocked(false);
    m_memory.zvcode = number;
    setLocked(true);
    m_memory.old_kd_bs = opened.kd_bs;
    // Only a settled document has a booked amount to set off: with 120 in the column, a posted
    // document gives 120 and one merely saved gives 0.
    m_memory.old_ysje = docstate::settled(opened.kd_bs) ? booked : 0.0;
    m_memory.old_szzh = szzh;
    return std::optional<OpenedDocument>(opened);
}

// Accepts any sales-side prefix and refuses others before the database is touched. All steps share
// one transaction, so if one fails, stock, lines, header and lock stay as they were.
Status DocumentModel::voidSalesDocument(const QSqlDatabase &db, const Globals &globals,
                                        const QString &number)
{
    const auto kind = document_kind_of_number(number);
    if (!kind || !document_kind(*kind).salesSide())
        return Status::failure(QStringLiteral("“%1”不是销售方的业务单号！").arg(number));
    const QString shop = globals.ShopCode;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, globals, number); !held)
            return held;
        // Has to run while the lines still exist, as they are deleted next. A quotation moves no
        // stock and skips it.
        if (document_kind(*kind).effect == StockEffect::Issue) {
            if (Status s = sales_posting::putBackPosted(db, shop, number); !s)
                return s;
        }
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("DELETE FROM SalesList WHERE zvcode = ? AND oper_zv = ?"),
                {number, shop}));
            !s)
            return s;
        if (Status s = Status::from(
                sql::exec(db, QStringLiteral("DELETE FROM Sales WHERE zvcode = ? AND oper_zv = ?"),
                          {number, shop}));
            !s)
            return s;
        return procedures::PR_TempTable_Delete(db, number, shop, globals.InstanceToken);
    });
}

// Tests the header table, so a stocktake number is refused here as well as a sales number. There
// is no test of the stock effect: a purchase order takes the same path as a receipt.
Status DocumentModel::voidPurchaseDocument(const QSqlDatabase &db, const Globals &globals,
                                           const QString &number)
{
    const auto kind = document_kind_of_number(number);
    if (!kind || document_kind(*kind).headerTable != u"Storage")
        return Status::failure(QStringLiteral("“%1”不是进货方的业务单号！").arg(number));
    const QString shop = globals.ShopCode;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, globals, number); !held)
            return held;
        // The header goes first: an audit posting the document at this moment holds its row,
        // and the lines are read once it has finished.
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("DELETE FROM Storage WHERE zvcode = ? AND oper_zv = ?"),
                {number, shop}));
            !s)
            return s;
        // What the posted lines moved (`sl_s`) goes back: a receipt's lines brought it in, a
        // return's took it out (negative), lines kept out of stock moved nothing.
        if (Status s = sales_posting::takeBackReceived(db, shop, number); !s)
            return s;
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("DELETE FROM StorageList WHERE zvcode = ? AND oper_zv = ?"),
                {number, shop}));
            !s)
            return s;
        return procedures::PR_TempTable_Delete(db, number, shop, globals.InstanceToken);
    });
}

// Deletes the stocktake only while its state is Writing. In another state, or with the header
// gone, the rows stay, only the lock is dropped, and the result is still success.
Status DocumentModel::voidStocktake(const QSqlDatabase &db, const Globals &globals,
                                    const QString &number)
{
    const QString shop = globals.ShopCode;
    return inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, globals, number); !held)
            return held;
        auto state = sql::scalar(
            db, QStringLiteral("SELECT kd_bs FROM Stocktaking WHERE zvcode = ? AND oper_zv = ?"),
            {number, shop});
        if (!state)
            return Status::failure(state.error());
        if (state->isValid() && state->toString() == docstate::Writing) {
            for (const char *table : {"StocktakingList", "Stocktaking"})
                if (Status s = Status::from(
                        sql::exec(db,
                                  QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                                      QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                                  {number, shop}));
                    !s)
                    return s;
        }
        return procedures::PR_TempTable_Delete(db, number, shop, globals.InstanceToken);
    });
}

// Voids the current document and reserves the next number. The lock row is deleted inside the
// void's transaction, so only the process entry is left to clear before reserve.
Result<DocumentModel::Reserved> DocumentModel::voidDocument()
{
    using R = Result<Reserved>;
    // The release and the void go together: when the void fails the document keeps its lock.
    const QString &number = m_memory.zvcode;
    const auto voidBatch = [&]() {
        // The stocktake is taken out first because it has its own tables and neither of the other
        // two functions accepts its number.
        if (m_kind.effect == StockEffect::Count)
            return voidStocktake(m_db, m_globals, number);
        return m_kind.salesSide() ? voidSalesDocument(m_db, m_globals, number)
                                  : voidPurchaseDocument(m_db, m_globals, number);
    };
    if (Status s = voidBatch(); !s) {
        noteLockState();
        return R::failure(s.error());
    }
    setLocked(false);
    return reserve();
}

// Goes through the headers left at '0' twice: first it removes those without lines, then it offers
// the current user those with lines, highest number first. The first yes opens that document and
// ends the search, so the remaining ones keep state '0' and are found next time. An empty optional
// means that nothing was opened.
Result<std::optional<OpenedDocument>> DocumentModel::recoverUnsaved(const DocumentParty &current)
{
    using R = Result<std::optional<OpenedDocument>>;
    const QString shop = m_globals.ShopCode;
    const QString h = m_kind.headerTable;
    // Documents another running program holds are left alone.
    const QString token = m_globals.InstanceToken;
    const QString lineCount = QStringLiteral("(SELECT count(*) FROM ") + m_kind.lineTable +
                              QStringLiteral(" l WHERE l.zvcode = h.zvcode AND "
                                             "l.oper_zv = h.oper_zv)");
    const QString party = m_kind.partyColumn.isEmpty() ? QStringLiteral("''")
                                                       : QStringLiteral("h.") + m_kind.partyColumn;
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT h.zvcode, ") + party + QStringLiteral(", ") +
                           lineCount + QStringLiteral(", h.oper_no FROM ") + h +
                           QStringLiteral(" h WHERE h.oper_zv = ? AND h.kd_bs = '0' AND "
                                          "substr(h.zvcode, 1, 2) = ? AND NOT ") +
                           procedures::lockHeldElsewhereSql(m_db, QStringLiteral("h")) +
                           QStringLiteral(" ORDER BY h.zvcode DESC"),
                       {shop, m_kind.prefix, token});
    if (!q)
        return R::failure(q.error());
    struct Unsaved
    {
        QString number, party;
        int lines = 0;
        // Set when the header's oper_no is the current user. It matters only for documents with
        // lines; empty placeholders are cleared whoever reserved them.
        bool mine = false;
    };
    QList<Unsaved> found;
    while (q->next()) {
        Unsaved u{q->value(0).toString(), q->value(1).toString(), q->value(2).toInt(),
                  q->value(3).toString() == m_globals.CurrentUserCode};
        // The query excludes only locks of other programs, so a document open in another window of
        // this one still comes back. The process table tells it apart from one left by an earlier
        // run.
        if (u.number == m_memory.zvcode || heldHere().contains(heldKey(m_db, shop, u.number)))
            continue; // held by this program now
        found << u;
    }

    // The checks are repeated in each statement: another program may have taken a document
    // up since it was read.
    const QString stillUnsaved =
        QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? AND kd_bs = '0' AND NOT ") +
        procedures::lockHeldElsewhereSql(m_db, h);
    const auto dropLeftLock = [&](const QString &number) {
        return procedures::dropLeftLock(m_db, number, shop, token);
    };
    for (const Unsaved &u : found) {
        if (u.lines > 0)
            continue;
        // Only a placeholder whose lock was left behind: one without a lock row may belong to a
        // program between reserving the number and claiming its lock.
        const QString ofThis =
            h + QStringLiteral(".zvcode AND x.oper_zv = ") + h + QStringLiteral(".oper_zv)");
        Status s = inTransaction(m_db, [&]() -> Status {
            // The three values serve the conditions in stillUnsaved; the two subqueries add no
            // places of their own. If the document has been taken up or has gained lines since the
            // read, no row is deleted, its lock is left alone and the loop goes on.
            auto gone = sql::affected(
                m_db,
                QStringLiteral("DELETE FROM ") + h + stillUnsaved +
                    QStringLiteral(" AND EXISTS (SELECT 1 FROM TempTable x WHERE x.zvcode = ") +
                    ofThis + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + m_kind.lineTable +
                    QStringLiteral(" x WHERE x.zvcode = ") + ofThis,
                QVariantList{u.number, shop, token});
            if (!gone)
                return Status::failure(gone.error());
            return *gone > 0 ? dropLeftLock(u.number) : Status();
        });
        if (!s)
            return R::failure(s.error());
    }
    // Works from the list read at the start, so the user may be asked about several documents in
    // turn.
    for (const Unsaved &u : found) {
        if (u.lines == 0 || !u.mine)
            continue;
        if (msg::confirm(docnotice::offerUnsaved(u.number, u.party, u.lines)))
            return openOld(u.number, current);
        // After a no, the document becomes '1' and its old lock is dropped in the same
        // transaction, so it is not offered again. No matching row means that another program has
        // it now, and then nothing is changed.
        Status s = inTransaction(m_db, [&]() -> Status {
            auto kept = sql::affected(m_db,
                                      QStringLiteral("UPDATE ") + h +
                                          QStringLiteral(" SET kd_bs = '1'") + stillUnsaved,
                                      QVariantList{u.number, shop, token});
            if (!kept)
                return Status::failure(kept.error());
            return *kept > 0 ? dropLeftLock(u.number) : Status();
        });
        if (!s)
            return R::failure(s.error());
    }
    return std::optional<OpenedDocument>();
}
