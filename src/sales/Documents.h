#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Globals;
class Session;

// The business documents every document window works on: a header row and line rows, a number
// with the kind's two-letter prefix, the header's life-cycle state `kd_bs`, and one lock per
// open document so that two clients never edit the same document.

enum class DocumentKind
{
    SalesOrder,      // XS 销售单
    PreSale,         // YS 预售单
    Quotation,       // BJ 报价单
    TransferOut,     // DB 销售调拨单
    SalesReturn,     // XT 销售退货单
    PurchaseReceipt, // RK
    PurchaseOrder,   // DH
    TransferIn,      // RD
    PurchaseReturn,  // RT
    Stocktake,       // PD
};

// What posting a document does to stock.
enum class StockEffect
{
    Issue,   // the lines' quantities leave stock (returns carry negative quantities: stock rises)
    None,    // quotations and purchase orders move nothing
    Receive, // purchase receipts and transfers in (their own posting)
    Count,   // stocktakes set the counted quantity (their own posting)
};

// One document kind. Table and column names are program constants that go into statements.
struct DocumentKindInfo
{
    DocumentKind kind;
    QString prefix;      // "XS"
    QString name;        // "销售单"
    QString headerTable; // "Sales" / "Storage"
    QString lineTable;   // "SalesList" / "StorageList"
    QString lockTable;   // where the document lock procedures keep the locks: "TempTable"
    QString partyColumn; // "khmc" / "gysmc" (with its "_jm" and "_wbjm" companions); "" for
                         // stocktakes, which name no party
    QString phoneColumn; // "lxdh" / "dh"
    QString partyLabel;  // "客户名称:" / "供应商名称:", as the lock notice names the party
    QString bookedColumn; // what the settlement received or paid: "C_jkje" / "bcfk"; "" for
                          // stocktakes
    StockEffect effect;

    bool salesSide() const { return headerTable == u"Sales"; }
};

// Every kind, in menu order.
const QList<DocumentKindInfo> &document_kinds();
const DocumentKindInfo &document_kind(DocumentKind kind);
// The kind a number belongs to, by its prefix.
std::optional<DocumentKind> document_kind_of_number(const QString &number);

// Header states (`kd_bs`).
namespace docstate {
inline const QString Writing = QStringLiteral("0");  // number reserved, never saved
inline const QString Saved = QStringLiteral("1");    // saved, not settled
inline const QString Awaiting = QStringLiteral("2"); // settled, waiting for audit, stock not moved
inline const QString Audited = QStringLiteral("3"); // settled and audited, stock moved by the audit
inline const QString Posted = QStringLiteral("4");  // settled and posted at once

// "2", "3" or "4".
bool settled(const QString &kd_bs);
// The state a header gets when it is saved: "0" (and anything unknown) becomes "1"; settled
// states stay.
QString afterSave(const QString &kd_bs);
// How the open-old dialog shows a state: "未结算", "未审核", "己结算"; "" for "0".
QString label(const QString &kd_bs);
} // namespace docstate

// What a document window remembers of its document: the number, and for a document opened
// again with "旧单" the state, amount received and money account it had when it was loaded.
struct DocumentMemory
{
    QString zvcode;
    QString old_kd_bs; // "" for a new document
    double old_ysje = 0.0;
    QString old_szzh;

    bool isOld() const { return !old_kd_bs.isEmpty(); }
    void clearOld()
    {
        old_kd_bs.clear();
        old_ysje = 0.0;
        old_szzh.clear();
    }
};

// The party and clerk boxes of a document window, as the header stores them.
struct DocumentParty
{
    QString name; // customer (sales side) or supplier (purchase side)
    QString phone;
    QString contact;
    QString clerk; // zdy
};

// The header of a document as opened with "旧单".
struct OpenedDocument
{
    QString zvcode;
    QString kd_bs;
    DocumentParty party;
};

// Notices of the document model.
namespace docnotice {
// Another client holds the lock: "客户名称:" + party + CR CR + "业务单号为:" + number + CR CR + ...
QString lockRefused(const DocumentKindInfo &kind, const QString &party, const QString &number);
// Ctrl+N: "单据【number】将被保存！"
QString willBeSaved(const QString &number);
// Ctrl+S: "单据【number】保存成功！"
QString saved(const QString &number);
// Void question: "您是否确认作废单号为【number】的业务单据？"
QString confirmVoid(const QString &number);
// Open-old question: "是否确定转入业务单号为【number】的单据？"
QString confirmOpen(const QString &number);
// This program no longer holds the lock of `number`: who holds it now (user and address; both
// empty when nobody does), and that nothing was done.
QString lockLost(const QString &number, const QString &holderName, const QString &holderIp);
// A document this user began and never saved, left in "being written" by a program that ended
// abnormally: whether to go on with it.
QString offerUnsaved(const QString &number, const QString &party, int lines);
} // namespace docnotice

// Checks, inside the caller's transaction, that this program (`globals.InstanceToken`) still
// holds the lock of document `number`, and renews its claim; fails with docnotice::lockLost
// otherwise. Every save, settlement, void and line change of a document runs it first, so that
// a program whose lock was taken over writes nothing.
Status document_lock_hold(const QSqlDatabase &db, const Globals &globals, const QString &number);

// The document a window holds from creation to close: reserve, release, save header, new,
// save, open old, leave old and void. Every statement binds the number and the shop. Notices
// go through the message hook. The window owns one model and reads `memory()` for its number
// and the old_ values.
class DocumentModel
{
public:
    DocumentModel(QSqlDatabase db, const Globals &globals, DocumentKind kind);
    DocumentModel(Session &session, DocumentKind kind);
    ~DocumentModel();
    DocumentModel(const DocumentModel &) = delete;
    DocumentModel &operator=(const DocumentModel &) = delete;

    // How often a window renews the lock of its open document: well inside the least lock
    // expiry (5 minutes), so that a live program never loses its lock to another one.
    static constexpr int heartbeatSeconds = 60;

    const DocumentKindInfo &kind() const { return m_kind; }
    const DocumentMemory &memory() const { return m_memory; }
    const QString &number() const { return m_memory.zvcode; }
    // Whether the window has a number (without one it accepts no lines).
    bool hasNumber() const { return !m_memory.zvcode.isEmpty(); }
    // Whether this client holds the lock of its number.
    bool holdsLock() const { return m_locked; }

    enum class Reserved
    {
        Ready,       // new number, placeholder header and lock: the window resets itself
        NumberTaken, // the number was taken meanwhile (notice shown); the window has no number
        LockRefused, // another client holds the new number (notice shown); nothing is reset
    };
    // Reserves a new number with its placeholder header and claims its lock. `partyBox` is what
    // the party box shows, for the lock notice. Clears the old_ values when Ready.
    // Call it outside a transaction (a taken number ends the insert with an error).
    Result<Reserved> reserve(const QString &partyBox = QString());

    // Releases the lock and deletes the header when it is still a placeholder ("0") and no
    // other program holds its lock. Lines are not touched.
    Status release();

    // The heartbeat of an open document: renews the claim on its lock. Fails only when another
    // program has taken the lock over meanwhile (this one was cut off longer than the expiry):
    // the model then stops holding it, the message names the holder, and later heartbeats do
    // nothing. A database error is left for the next operation to report.
    Status refreshLock();

    // Documents of this kind that this user began and never saved ("0" with lines) and that no
    // running program holds, left by a program that ended abnormally: each is offered back
    // (docnotice::offerUnsaved); the first one accepted is opened like an old document
    // (`current` as for openOld) and returned; one declined is kept as a saved document ("1").
    // Placeholders of this kind without lines that no running program holds are removed.
    Result<std::optional<OpenedDocument>> recoverUnsaved(const DocumentParty &current);

    // Whether the document has at least one line.
    Result<bool> hasLines() const;

    // Writes the header's state (by docstate::afterSave), date, time, party and clerk (a
    // stocktake only its clerk), when the document has lines; returns whether it did.
    Result<bool> saveHeader(const DocumentParty &party);

    // Window close: save header, release.
    Status close(const DocumentParty &party);
    // Ctrl+N: with lines, save header, notice "将被保存", release, reserve. Without lines nothing
    // happens (returns nothing).
    Result<std::optional<Reserved>> newDocument(const DocumentParty &party);
    // Ctrl+S: with lines, save header, release, notice "保存成功". Returns whether it saved.
    Result<bool> save(const DocumentParty &party);
    // "取消(&O)", F8: save header, release, reserve.
    Result<Reserved> leaveOld(const DocumentParty &party);

    // Opens the document `number` of this kind (after the window's confirmation): claims its
    // lock; when refused shows the lock notice with that document's party and keeps the
    // current document and its lock (returns nothing); otherwise saves the current document's
    // header when it has lines (so that its lines never lose their header; `current` are the
    // window's boxes) and releases it, remembers the opened one's state, the amount its last
    // settlement booked and its account, and returns its header.
    Result<std::optional<OpenedDocument>> openOld(const QString &number,
                                                  const DocumentParty &current);

    // After a settlement: release the settled document and reserve a new one.
    Result<Reserved> next(const QString &partyBox = QString());

    // Void (after the window's confirmation): in one transaction put back the stock of the
    // posted lines, delete header and lines and release the lock, then reserve a new document.
    // Sales-side kinds, the purchase-side kinds that receive or order, and stocktakes
    // (voidStocktake).
    Result<Reserved> voidDocument();

    // The void batch alone, for the number given, in one transaction: checks that this program
    // holds the lock (document_lock_hold), puts back the stock of the posted lines, deletes
    // header and lines, and releases the lock.
    static Status voidSalesDocument(const QSqlDatabase &db, const Globals &globals,
                                    const QString &number);

    // The same for purchase-side document `number` (receipt, order, transfer in): what its posted
    // lines brought into stock is taken back out (a receipt audited while it was open in its
    // window), then header and lines are deleted and the lock released.
    static Status voidPurchaseDocument(const QSqlDatabase &db, const Globals &globals,
                                       const QString &number);

    // The void of stocktake `number`, in one transaction: checks the lock; a stocktake never
    // saved ("0") goes with its lines (they would otherwise wait under a number the next
    // stocktake may get); a saved one keeps header and lines. Then the lock is released.
    static Status voidStocktake(const QSqlDatabase &db, const Globals &globals,
                                const QString &number);

private:
    // Whether this program holds the lock of the current number; kept in a list of the
    // documents the running program holds, which recoverUnsaved() leaves alone.
    void setLocked(bool locked);
    // After a write failed: whether it failed because the lock was taken over.
    void noteLockState();

    QSqlDatabase m_db;
    const Globals &m_globals;
    DocumentKindInfo m_kind;
    DocumentMemory m_memory;
    bool m_locked = false;
};
