#include "PurchaseWindowKind.h"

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
        return k;
    }();
    return kind;
}

namespace purchasenotice {

QString confirmNew(const PurchaseWindowKind &kind)
{
    return QStringLiteral("您是否确认新建一个【") + kind.word + QStringLiteral("】单据！");
}

QString confirmSave(const PurchaseWindowKind &kind)
{
    return QStringLiteral("您是否确认保存【") + kind.word +
           QStringLiteral("】单据,此单据配件还未") + kind.word + QStringLiteral("！");
}

} // namespace purchasenotice
