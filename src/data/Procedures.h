#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// The database's procedures: the document lock, money-account postings, damage and transfer
// stock moves, recording customers and suppliers met on documents, and the sales-price
// look-ups. Each is one portable implementation over bound values and behaves the same on
// SQLite and PostgreSQL. Names and argument order follow the calls the windows make.
namespace procedures {

// Rows returned by a look-up, in the order of the statement's columns.
using Rows = QList<QSqlRecord>;

// The shop and user written into the audit columns of the rows a procedure adds.
struct Writer
{
    QString oper_zv;   // shop code
    QString oper_no;   // user code
    QString oper_name; // user name
};

// --- document lock ------------------------------------------------------------------------

// The client claiming a document: the running program (its instance token tells two programs
// on one computer apart), the computer's address and the user, kept for the refusal notice.
struct LockClaimant
{
    QString token;
    QString myip;
    QString oper_no;
    QString oper_name;
};

struct LockClaim
{
    int i_out = 0; // 1: another client holds the document; 0: this client now holds it
    // Who holds it when refused.
    QString holderIp;
    QString holderUserCode;
    QString holderUserName;

    bool refused() const { return i_out == 1; }
};

// The lock expiry of the installation, in minutes: the system parameter `lock_expiry_minutes`
// of the parameter row in force (720 when it is not set, at least 5). Every computer reads the
// same value, so all agree on when a lock was left behind.
Result<int> lockExpiryMinutes(const QSqlDatabase &db);

// Claims the lock of document `zvcode` of shop `oper_zv`. Refused (i_out 1) while another
// program holds it and renewed its claim within the installation's lock expiry. Otherwise this
// program holds it afterwards: a free document is taken, the program's own lock is claimed
// again (its age starts anew), and a lock its program stopped renewing longer than the expiry
// ago is taken over.
// The claim never fails on a taken key, so it is safe inside a caller's transaction on every
// engine (the transaction then also decides whether the claim stays).
Result<LockClaim> PR_TempTable_Zvne(const QSqlDatabase &db, const QString &zvcode,
                                    const QString &oper_zv, const LockClaimant &claimant);

// Renews the claim of the program with `token` on the lock of `zvcode` (its age starts anew)
// and tells whether that program still holds it: i_out 0 when it does; 1 when it does not, with
// the holder filled in when another program holds it now (empty when nobody does). Inside a
// caller's transaction the renewed row stays locked until the end of the transaction, so that
// nobody can take the lock over between this check and the caller's writes.
Result<LockClaim> renewLock(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                            const QString &token);

// SQL condition on a document header (`header`: its table name or alias) that a running
// program other than the one whose token is bound at the placeholder holds its lock: that
// program renewed its claim within the expiry.
QString lockHeldElsewhereSql(const QSqlDatabase &db, const QString &header);

// Removes the lock of `zvcode` when it was left behind: it names the program with `token` (whose
// earlier run ended abnormally) or its claim is older than the expiry. A live lock stays.
Status dropLeftLock(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                    const QString &token);

// Releases the lock of `zvcode` of shop `oper_zv` when the program with `token` holds it. A lock
// held by another program is left alone; releasing a document that is not locked is no error.
Status PR_TempTable_Delete(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                           const QString &token);

// --- money accounts -----------------------------------------------------------------------

// Adds the signed amount `je` (rounded to cents) to the book balance `zmje` of the money
// account named `mc` of the shop (`DataDictionary` row of kind "收支帐户"), and journals the
// posting in `MoneyJournal` with the balance it left and `bz`, a note of what booked it. Both
// happen in one transaction, joining the caller's when one is open.
// A blank account name means no account was chosen: nothing is booked and the call succeeds.
// A name that names no account of the shop, or more than one, fails and changes nothing.
Status PR_Money_ZMJE(const QSqlDatabase &db, double je, const QString &mc, const Writer &writer,
                     const QString &bz = {});

// --- damage and warehouse transfer --------------------------------------------------------

// Lowers the quantity `sl` of stock row `id` by `sl_bs` and raises its damaged total `sl_hjs`
// by the same quantity. A negative quantity undoes a damage. Fails when the row does not exist.
Status PR_Stock_Pjbs(const QSqlDatabase &db, double sl_bs, qint64 id);

// Lowers `sl` of stock row `id` by `sl_tc` and raises its moved-out total `sl_tcs` by the same
// quantity. A negative quantity undoes a transfer. Fails when the row does not exist.
Status PR_Stock_Pjtc(const QSqlDatabase &db, double sl_tc, qint64 id);

// The same two moves, taken only while the row still holds at least the quantity as stored at
// that moment (the check and the change are one statement, so a sale from another computer in
// between is seen). False, changing nothing, when the row holds less; fails when it is gone.
Result<bool> PR_Stock_Pjbs_WhileHeld(const QSqlDatabase &db, double sl_bs, qint64 id);
Result<bool> PR_Stock_Pjtc_WhileHeld(const QSqlDatabase &db, double sl_tc, qint64 id);

// --- customers and suppliers met on documents ---------------------------------------------

// A trading party as a settled document names it.
struct Party
{
    QString P_oper_zv;
    QString P_khmc;
    QString P_khmc_jm;
    QString P_khmc_wbjm;
    QString P_lxr;
    QString P_lxdh;
    QString P_oper_no;
    QString P_oper_name;
};

// Makes sure the customer exists in `Customer` for the shop: a new name is added with its
// initials, contact and phone; an existing record keeps what it holds and only gains the
// initials, contact or phone it lacked (the record itself is edited in the customer window).
// Safe when two clients record the same new name at once: there is still one row. A blank
// name is refused.
Status PR_Customer(const QSqlDatabase &db, const Party &party);
// The same for `Supplier`.
Status PR_Supplier(const QSqlDatabase &db, const Party &party);

// --- sales-price look-ups -----------------------------------------------------------------

// The unit price of the latest sale of stock row `glid_kc` to customer `khmc`: the newest line
// (by document date, then entry order) of a settled sales order, pre-sale or transfer out.
// 0 when the part was never sold to the customer.
Result<double> PR_SalesList_XSDJ(const QSqlDatabase &db, const QString &oper_zv,
                                 const QString &khmc, qint64 glid_kc);

// The prices the customer was given for stock row `glid_kc` on settled documents, newest
// first: columns `jgms` (the kind of document: "销售单", "预售单", "报价单", "销售调拨单"),
// `xsdj`, `zvcode`, `zvdate`.
Result<Rows> PR_SalesList_CJG(const QSqlDatabase &db, const QString &oper_zv, const QString &khmc,
                              qint64 glid_kc);

// The part filter of the customer's sales history. A blank text adds no condition; the name
// matches `pjmc` or its pinyin or Wubi initials; `exact` asks for equality instead of
// "contains". Latin letters match in either case.
struct PartFilter
{
    QString pjmc;
    QString pjbm;
    bool exact = false;
};

// The customer's sales history: every line of the customer's settled sales orders, pre-sales,
// transfers out and returns, newest line first, with the columns `id`, `zvdate`, `zvcode`,
// `khmc`, `lxdh`, `pjbm`, `pjmc`, `cx`, `cd`, `sl`, `jhdj`, `jhje`, `xsdj`, `xsje`, `kddj`,
// `kdje`, `dw`, `ck`, `hw`, `pjgg`, `pjbz`.
Result<Rows> PR_SalesList_LSCX(const QSqlDatabase &db, const QString &oper_zv, const QString &khmc,
                               const PartFilter &pjbmmc);

} // namespace procedures
