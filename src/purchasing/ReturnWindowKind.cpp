/*
 * Describes the purchase return window as data: its captions, dialogs, rights, search kind, report
 * and optional features. The code here only fills in a DocumentWindowKind and hands it out; it
 * opens no window and reads no table.
 */
#include "ReturnWindowKind.h"

const DocumentWindowKind &purchase_return_window()
{
    // The lambda runs once, on the first call. Later calls get the same constant object, so the
    // reference stays valid for the rest of the program and callers can't alter it.
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k;
        k.kind = DocumentKind::PurchaseReturn;
        k.className = QStringLiteral("TForm_jh_thd");
        k.caption = QStringLiteral("入库退货单");
        k.party = PartySide::Supplier;
        k.addDialog = QStringLiteral("TForm_jh_thd_add");
        k.editDialog = QStringLiteral("TForm_jh_thd_edit");
        k.settleDialog = QStringLiteral("TForm_jh_thd_js");
        k.openDialog = QStringLiteral("TForm_jh_thd_open");
        k.settleCaption = QStringLiteral("入库退货");
        k.settleButton = QStringLiteral("结算(F1)");
        k.packingLabel = QStringLiteral("包  装:");
        k.repaymentDate = false;
        k.oldRight = QStringLiteral("zv57");
        k.voidRight = QStringLiteral("zv59");
        k.openAwaitingRight = QStringLiteral("zv58");
        k.openSettledRight = QStringLiteral("zv18");
        k.searchKind = QStringLiteral("RTD");
        k.reportName = QStringLiteral("入库退货单");
        k.reportTemplate = QStringLiteral("rkd");
        k.creditCheck = false;
        k.extraLineColumns = {{QStringLiteral("th_bs"), QString()}};
        k.priceTitle = QStringLiteral("退货单价");
        k.amountTitle = QStringLiteral("退货金额");
        k.billingColumns = false;
        return k;
    }();
    return kind;
}
