/*
 * Describes the three purchase windows as data: captions, dialog names, rights and words that
 * differ between the receipt, the order and the transfer in. The receipt is filled in first, and
 * the other two start as copies of it and override what differs. A field changed or added on the
 * receipt therefore reaches both others unless they set it themselves.
 */
#include "PurchaseWindowKind.h"

// Built once, on the first call, and kept until the program ends, so callers may hold the
// reference; the same goes for the two below.
const PurchaseWindowKind &purchase_receipt_window()
{
    static const PurchaseWindowKind kind = [] {
        PurchaseWindowKind k;
        k.kind = DocumentKind::PurchaseReceipt;
        k.className = QStringLiteral("TForm_jh_rkd");
        k.caption = QStringLiteral("入库单");
        k.word = QStringLiteral("入库");
        k.settleDialog = QStringLiteral("TForm_jh_rkd_js");
        k.lineDialog = QStringLiteral("TForm_jh_rkd_pjxg");
        k.openDialog = QStringLiteral("TForm_jh_rkd_open");
        k.orderLinesDialog = QStringLiteral("TForm_jh_rkd_open_dhzr");
        k.settleCaption = QStringLiteral("入库");
        k.settleButton = QStringLiteral("入库(F1)");
        k.oldRight = QStringLiteral("zv45");
        k.voidRight = QStringLiteral("zv47");
        k.openAwaitingRight = QStringLiteral("zv46");
        k.partNameTag = QStringLiteral("RK");
        k.reportTemplate = QStringLiteral("rkd");
        k.orderTarget = QStringLiteral("入库单");
        return k;
    }();
    return kind;
}

// Keeps the receipt's line dialog and report template "rkd"; the empty order dialog and target
// must be set here, or the receipt's would remain.
const PurchaseWindowKind &purchase_order_window()
{
    static const PurchaseWindowKind kind = [] {
        PurchaseWindowKind k = purchase_receipt_window();
        k.kind = DocumentKind::PurchaseOrder;
        k.className = QStringLiteral("TForm_jh_dhd");
        k.caption = QStringLiteral("订货单");
        k.word = QStringLiteral("订货");
        k.settleDialog = QStringLiteral("TForm_jh_dhd_js");
        k.openDialog = QStringLiteral("TForm_jh_dhd_open");
        k.orderLinesDialog = QString(); // an order takes in reservations, not orders
        k.settleCaption = QStringLiteral("订货");
        k.settleButton = QStringLiteral("订货(F1)");
        k.oldRight = QStringLiteral("zv49");
        k.voidRight = QStringLiteral("zv51");
        k.openAwaitingRight = QStringLiteral("zv50");
        k.partNameTag = QStringLiteral("DH");
        k.historyKind = QStringLiteral("订货");
        k.intake = PurchaseWindowKind::Intake::Reservations;
        k.orderTarget = QString();
        return k;
    }();
    return kind;
}

// Also keeps the receipt's `word`, so the confirmations below say 入库 for a transfer in, while its
// settle caption and button say 调拨.
const PurchaseWindowKind &transfer_in_window()
{
    static const PurchaseWindowKind kind = [] {
        PurchaseWindowKind k = purchase_receipt_window();
        k.kind = DocumentKind::TransferIn;
        k.className = QStringLiteral("TForm_jh_dbd");
        k.caption = QStringLiteral("入库调拨单");
        k.settleDialog = QStringLiteral("TForm_jh_dbd_js");
        k.openDialog = QStringLiteral("TForm_jh_dbd_open");
        k.orderLinesDialog = QStringLiteral("TForm_jh_dbd_open_dhzr");
        k.settleCaption = QStringLiteral("调拨");
        k.settleButton = QStringLiteral("调拨(F1)");
        k.oldRight = QStringLiteral("zv53");
        k.voidRight = QStringLiteral("zv55");
        k.openAwaitingRight = QStringLiteral("zv54");
        k.partNameTag = QStringLiteral("RD");
        k.orderTarget = QStringLiteral("调拨单");
        return k;
    }();
    return kind;
}

namespace purchasenotice {

QString confirmNew(const PurchaseWindowKind &kind)
{
    return QStringLiteral("您是否确认新建一个【") + kind.word + QStringLiteral("】单据！");
}

// `word` goes in twice, as document name and as the step still to be done: for an order, 【订货】 and
// then 还未订货.
QString confirmSave(const PurchaseWindowKind &kind)
{
    return QStringLiteral("您是否确认保存【") + kind.word +
           QStringLiteral("】单据,此单据配件还未") + kind.word + QStringLiteral("！");
}

} // namespace purchasenotice
