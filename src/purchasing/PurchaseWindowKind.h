#pragma once

#include "Documents.h"

#include <QString>

// What tells one purchase-side document window apart from the others of its family (receipt,
// purchase order, transfer in): names, captions, rights and the words of its questions. The
// purchase windows are one frame over such a description; a new kind is a row (a function
// below) and a constructor.
struct PurchaseWindowKind
{
    DocumentKind kind; // prefix, tables, supplier columns
    QString className; // the window's class and objectName: "TForm_jh_rkd"
    QString caption;   // "入库单"
    QString word; // what the questions call the document: "入库" (新建一个【入库】单据)

    // The dialogs the window opens, by class name (their objectName).
    QString settleDialog;     // "TForm_jh_rkd_js"
    QString lineDialog;       // "TForm_jh_rkd_pjxg" (the same for every purchase kind)
    QString openDialog;       // "TForm_jh_rkd_open"
    QString orderLinesDialog; // "TForm_jh_rkd_open_dhzr"

    // The settlement dialog's caption and button.
    QString settleCaption; // "入库"
    QString settleButton;  // "入库(F1)"

    // Right codes of "旧单(&O)", "作废(&Z)" and of the open dialog's state button "未审核".
    QString oldRight, voidRight, openAwaitingRight;

    QString partNameTag;    // the tag the part-name picker is opened with: "RK"
    QString reportTemplate; // "rkd"
    QString historyKind;    // the kind box "入库历史(&R)" ticks in the history window ("" none)

    // What the open dialog's second page takes into the document: the lines of settled purchase
    // orders ("订单转入"), or the parts customers reserved at the sales counter ("预订配件转入").
    enum class Intake
    {
        Orders,
        Reservations,
    };
    Intake intake = Intake::Orders;
    // What the order-lines dialog's questions call the document lines go to: "入库单".
    QString orderTarget;
};

// The purchase receipt window ("入库单").
const PurchaseWindowKind &purchase_receipt_window();
// The purchase order window ("订货单"): settling it moves no stock and books no money.
const PurchaseWindowKind &purchase_order_window();
// The transfer-in window ("入库调拨单"): a receipt under its own names, prefix and rights.
const PurchaseWindowKind &transfer_in_window();

namespace purchasenotice {
// "1.新建单据": "您是否确认新建一个【入库】单据！"
QString confirmNew(const PurchaseWindowKind &kind);
// "2.保存(未入库)": "您是否确认保存【入库】单据,此单据配件还未入库！"
QString confirmSave(const PurchaseWindowKind &kind);
} // namespace purchasenotice
