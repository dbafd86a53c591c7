/*
 * Sets up the shared import dialog to take lines of a purchase order into the window's document.
 * Object name and target come from the window's kind, so the receipt and the transfer in can share
 * it.
 */
#include "TForm_jh_rkd_open_dhzr.h"

#include "PurchaseDocumentHost.h"

namespace {

ImportLinesDialog::Setup setupOf(PurchaseDocumentHost &window)
{
    ImportLinesDialog::Setup s;
    s.source = &purchase_order_source();
    s.className = window.windowKind().orderLinesDialog;
    s.caption = QStringLiteral("订单转入");
    s.gridName = QStringLiteral("GridEh");
    s.price = GridColumn("jhdj", "进货单价").money();
    s.showAll = QStringLiteral("显示全部订货配件");
    s.showAllName = QStringLiteral("qbpj");
    s.target = window.windowKind().orderTarget;
    s.button = QStringLiteral("转入入库单");
    s.buttonName = QStringLiteral("But_zr");
    s.number = window.documentNumber();
    // The callback keeps a reference to the window, which therefore has to outlive the dialog.
    s.imported = [&window](const DocumentParty &supplier) { window.showOrderImported(supplier); };
    return s;
}

} // namespace

TForm_jh_rkd_open_dhzr::TForm_jh_rkd_open_dhzr(Session &session, PurchaseDocumentHost &window,
                                               const QString &order, bool readOnly, QWidget *parent)
    : ImportLinesDialog(session, setupOf(window), order, readOnly, parent)
{
}
