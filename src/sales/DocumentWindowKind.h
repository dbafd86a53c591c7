#pragma once

#include "CounterSearches.h"
#include "Documents.h"
#include "Settlement.h"

#include <QList>
#include <QString>

// What tells one document window apart from the others of its family: its names, captions,
// rights and the few steps that differ. The sales-side windows are one frame over such a
// description; a new kind is a new description (a row of the table below) and a constructor.

// Which payment methods the settlement dialog offers.
enum class PaymentMethods
{
    All,
    OnAccountOnly, // only dictionary entries whose flag `bs` is "0" (not paid on the spot)
};

// A column a kind adds in front of the line grid's columns (the return's disposal).
struct ExtraLineColumn
{
    QString field;
    QString title;
};

struct DocumentWindowKind
{
    DocumentKind kind; // prefix, tables, party columns, stock effect
    QString className; // the window's class and objectName: "TForm_xs_xsd"
    QString caption;   // "销售单"
    PartySide party = PartySide::Customer;

    // The dialogs the window opens, by class name (their objectName).
    QString addDialog;             // "TForm_xs_xsd_add"
    QString editDialog;            // "TForm_xs_xsd_edit"
    QString urgentDialog;          // "TForm_xs_xsd_jj"; "" when the kind has no urgent parts
    QString settleDialog;          // "TForm_xs_xsd_js"
    QString openDialog;            // "TForm_xs_xsd_open"
    QString quotationImportDialog; // "TForm_xs_xsd_open_bjzr"; "" when quotations are not imported

    // The settlement dialog.
    QString settleCaption;     // "销售"
    QString settleButton;      // "结算(F1)"
    QString packingLabel;      // "包 装:"
    bool repaymentDate = true; // the "设置[还款日期]" button
    PaymentMethods paymentMethods = PaymentMethods::All;

    // Right codes of "旧单(&O)", "作废(&Z)", "急件(&J)" and of the open-old dialog's state buttons
    // "未审核" and "己结算".
    QString oldRight, voidRight, urgentRight;
    QString openAwaitingRight, openSettledRight;

    QString searchKind;           // the advanced search's kind of window: "XSD"
    QString reportName;           // zv_codename of the printed document: "销售单"
    QString reportTemplate;       // "xsd"
    QString urgentQuantityNotice; // the urgent dialog's refusal when less is fetched than sold
    QString partNameKind;         // the kind the urgent dialog hands to the part-name picker: "XS"

    bool creditCheck = true; // choosing a customer checks the credit limit
    // The part's sales history opened from the window lists quotations too.
    bool historyQuotations = false;
    QList<ExtraLineColumn> extraLineColumns;
    // The line grid's price and amount titles, and whether it shows the billing price columns.
    QString priceTitle = QStringLiteral("销售单价");
    QString amountTitle = QStringLiteral("销售金额");
    bool billingColumns = true;
};

// The sales order window ("销售单").
const DocumentWindowKind &sales_order_window();
// The pre-sale ("预售单"): settled on account only.
const DocumentWindowKind &pre_sale_window();
// The quotation ("报价单"): an offer that moves no stock and books no money.
const DocumentWindowKind &quotation_window();
// The transfer out ("销售调拨单"): a sale in its own number series.
const DocumentWindowKind &transfer_out_window();
// The sales return ("销售退货单"): negative quantities with a disposal per line.
const DocumentWindowKind &sales_return_window();

// The payment methods the settlement dialog of a kind offers, in dictionary order.
QList<DictionaryChoice> offered_payment_methods(const QList<DictionaryChoice> &methods,
                                                PaymentMethods offered);

// The settlement dialog's start (settlement_start) for a document of this kind: a kind that
// offers only some payment methods starts a new settlement on the default of those.
Result<SettlementStart> settlement_start_for(const QSqlDatabase &db, const Globals &globals,
                                             const DocumentWindowKind &kind,
                                             const DocumentMemory &memory, double pjje);
