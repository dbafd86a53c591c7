#pragma once

#include "Documents.h"
#include "Result.h"
#include "SettlementMoney.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// Settling a sales-side document: the money fields of the settlement dialog, the customer's
// credit check, and the settlement itself (posting, header, customer, money account) in one
// transaction.

// An entry of a settlement pick list from the data dictionary: a payment method (`bs` its
// paid-on-the-spot flag, `szzh` its money account) or an invoice type (`bs` its tax rate).
struct DictionaryChoice
{
    QString name;
    QString bs;
    QString szzh;
    bool isDefault = false; // mr "1"
};

// The shop's entries of dictionary kind `lb` in entry order.
Result<QList<DictionaryChoice>> dictionary_choices(const QSqlDatabase &db, const Globals &globals,
                                                   const QString &lb);
// The default of a pick list: the entry marked default, else the first; nothing when empty.
std::optional<DictionaryChoice> default_choice(const QList<DictionaryChoice> &choices);
// The payment method `name` as chosen in the dialog; nothing when there is no such entry (the
// dialog then empties the account and takes the flag "0").
Result<std::optional<DictionaryChoice>> payment_method(const QSqlDatabase &db,
                                                       const Globals &globals, const QString &name);

// What the settlement dialog shows when it opens.
struct SettlementStart
{
    SettlementMoney money;
    QString zvdate;
    QString fkfs, fplx, szzh, ywy, fhfs, dbfs, djbz;
    double fplx_sl = 0.0;
};

// The dictionary defaults of a settlement dialog: today, the default payment method (with its
// flag and money account) and invoice type; freight, discount rate and discount at 0, 1 and 0;
// the money fields computed. The purchase payment dialogs start here.
Result<SettlementStart> settlement_defaults(const QSqlDatabase &db, const Globals &globals,
                                            double pjje);

// The dialog's start: the dictionary defaults, today and the default payment method's
// account; for a document settled before (memory.old_kd_bs "2", "3" or "4") the date, payment,
// invoice, account, salesman, shipping, packing and remark stored on its header. Freight,
// discount rate and discount start at 0, 1 and 0; the money fields are then recomputed.
Result<SettlementStart> settlement_start(const QSqlDatabase &db, const Globals &globals,
                                         const DocumentMemory &memory, double pjje);

// The customer checks made when a customer is chosen on a sales window.
struct CustomerCredit
{
    bool found = false;
    bool stoppedTrading = false; // tzwl "1"
    bool limited = false;        // xyed_bs "1"
    double limit = 0.0;          // xyed
    std::optional<double> debt;  // outstanding debt; nothing when the customer has no document

    // The debt is over the limit (equal passes), counted in cents.
    bool overLimit() const;
};

// The outstanding debt of customer `khmc`: the sum of `C_sq` over the shop's settled
// ("2" or "4") sales-side headers of that customer that are not quotations.
Result<std::optional<double>> customer_debt(const QSqlDatabase &db, const Globals &globals,
                                            const QString &khmc);
Result<CustomerCredit> customer_credit(const QSqlDatabase &db, const Globals &globals,
                                       const QString &khmc);
bool credit_limit_exceeded(double debt, bool limited, double limit);

namespace settlenotice {
QString stoppedTrading(); // "此客户己停止住来,不能销售配件给此客户！"
QString overCreditLimit(); // "此客户欠款金额大于信用额度,不能销售配件给此客户！"
QString noPaymentMethod(); // "【付款方式】不能为空！"
QString noInvoiceType();   // "【发票类型】不能为空！"
QString noCustomer();      // "【客户名称】不能为空！"
} // namespace settlenotice

// What the settlement writes: the dialog's fields and the sales window's boxes.
struct SettlementInput
{
    QString zvcode;
    bool auditFirst = false; // "审核出库": leave the stock for the audit (state "2")
    QString zvdate;          // yyyy-MM-dd
    SettlementMoney money;
    QString fkfs;         // payment method
    QString fplx;         // invoice type
    double fplx_sl = 0.0; // its tax rate
    QString szzh;         // money account; blank books nothing
    QString ywy, fhfs, dbfs, djbz;
    DocumentParty party; // customer, phone, contact, clerk from the sales window
};

struct SettlementResult
{
    QString kd_bs; // "2" or "4"
    // What was booked on money accounts (account → amount), in order.
    QList<std::pair<QString, double>> bookings;
};

// Settles the document in one transaction, provided this program still holds its lock
// (document_lock_hold): posts it (or leaves the stock for the audit),
// writes every header column, records the customer and books the money account, correcting an
// earlier settlement of the same document by what that settlement booked (C_jkje). Money later
// collected on the document (the part of C_ysje above C_jkje) is kept. Any failure leaves
// stock, lines, header, customers and accounts as they were.
Result<SettlementResult> sales_settle(const QSqlDatabase &db, const Globals &globals,
                                      const SettlementInput &input);
