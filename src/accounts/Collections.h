#pragma once

#include "CounterSearches.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

struct Globals;

// Collecting what customers owe on their settled documents (receivables) and paying what the
// shop owes its suppliers (payables): one set of operations, parameterised by side.

// The tables and columns of a side. Program constants that go into statements.
struct MoneySide
{
    PartySide side;
    QString headerTable;  // "Sales" / "Storage"
    QString partyColumn;  // "khmc" / "gysmc"
    QString dueColumn;    // what was settled: "C_sfje" / "yfje"
    QString paidColumn;   // received or paid so far: "C_ysje" / "yifuje"
    QString owedColumn;   // outstanding: "C_sq" / "sqje"
    QString excludedKind; // documents of this prefix never carry money: "BJ" / "DH"
    QString historyTable; // "Sale_M_History" / "Storage_M_History"
    int accountSign;      // +1: money comes in, −1: it goes out
    // The discount's entry in the income and expense register: "支出" with zcje (a discount given
    // to a customer) or "收入" with srje (one received from a supplier).
    QString discountKind, discountColumn;
};

const MoneySide &receivables();
const MoneySide &payables();

// The condition of an open document of the side (oper_zv bound first): settled ("3", "4"), not of
// the excluded kind, outstanding not 0 in cents.
QString open_documents_condition(const MoneySide &side);

// --- allocation -------------------------------------------------------------------------------

// A document with what it still owes, as re-read for the allocation.
struct OwedDocument
{
    qint64 id = 0;
    double owed = 0.0;
};

struct Allocation
{
    bool fullCover = false;
    // What each document is credited (added to its received or paid amount), in id order;
    // documents not named are left untouched.
    QList<std::pair<qint64, double>> credits;
};

// Spreads a payment `bcfk` with a discount `discount` over the documents, oldest (lowest id)
// first. With s the sign of the payment (of the total owed when the payment is 0) and R the
// payment: the first document also takes the discount; the walk stops once s·R ≤ 0 (the
// discount on the first document still applies); a document is paid in full when s·R ≥ s·D (D
// its share: what it owes, less the discount on the first), otherwise it is credited R plus its
// discount; then R −= D. A payment that covers everything due after the discount pays every
// document in full. A payment of the opposite sign to the total owed is refused. The credits
// add up to the payment plus the discount, or to the total owed on full cover; no document's
// outstanding amount grows or changes its sign.
Result<Allocation> allocate_payment(const QList<OwedDocument> &documents, double bcfk,
                                    double discount);

// --- collections ---------------------------------------------------------------------------

// What the user chose in the collection dialogs.
struct CollectionInput
{
    QList<qint64> ids;       // the selected documents, in selection order
    QStringList numbers;     // their numbers, in the same order
    QStringList parties;     // each party once, in order of first appearance
    double shownTotal = 0.0; // the outstanding total the window showed for the selection
    QString szzh;            // money account; blank books nothing
    QString fkfs;            // payment method
    QString jkrq;            // date, yyyy-MM-dd
    QString skr;             // who received or paid
    QString bz;              // remark
};

struct ManualInput : CollectionInput
{
    double discount = 0.0;   // yh_je
    double bcfk = 0.0;       // paid now
    bool useDeposit = false; // "使用预存款" (receivables only)
    // When more is tendered than is due: keep the excess as the customer's deposit (true) or
    // hand it out as change (false).
    bool keepExcess = false;
};

struct CollectionOutcome
{
    enum class Kind
    {
        Done,
        Changed, // the documents' outstanding total is no longer what was shown: nothing written
        DepositShort, // the deposit is smaller than the payment: nothing written
    };
    Kind kind = Kind::Done;
    double booked = 0.0;       // what the money account was booked (signed as the account moves)
    double credited = 0.0;     // what the documents were credited in all
    double depositAfter = 0.0; // the customer's deposit afterwards (manual, receivables)
};

// "自动收款" / "自动付款": every selected document is paid in full; the account is booked the
// total; one history row. One transaction that locks and re-reads the documents first.
Result<CollectionOutcome> collect_automatically(const QSqlDatabase &db, const Globals &globals,
                                                const MoneySide &side,
                                                const CollectionInput &input);

// "手工收款" / "手工付款": one party's documents share the payment and the discount
// (allocate_payment); the account is booked at most the magnitude due; one history row; the
// customer's deposit used or increased; the discount registered as an audited expense (or
// income on the purchase side). One transaction that locks and re-reads documents and customer.
Result<CollectionOutcome> collect_manually(const QSqlDatabase &db, const Globals &globals,
                                           const MoneySide &side, const ManualInput &input);

// Deletes history row `id` of the side and undoes what its collection did, in one transaction:
// each document loses what it was credited, the money account gives back what was booked, the
// customer's deposit and the discount entry are put back. A row written before these were kept
// is only deleted (returns false then; true when the collection was undone).
Result<bool> collection_delete(const QSqlDatabase &db, const Globals &globals,
                               const MoneySide &side, qint64 id);

// The deposit (yck) of customer `khmc`; 0 when there is no such customer.
Result<double> customer_deposit(const QSqlDatabase &db, const Globals &globals,
                                const QString &khmc);

namespace collectnotice {
// "不同客户不能在一起手工结款！" / "不同供应商不能在一起手工付款！"
QString mixedParties(const MoneySide &side);
// "【预存款】小于【本次收款】，预存款金额不足，不能结款！"
QString depositShort();
// The selected documents changed meanwhile: nothing was written.
QString changed();
// A payment opposite in sign to what is owed.
QString oppositeSigns();
} // namespace collectnotice
