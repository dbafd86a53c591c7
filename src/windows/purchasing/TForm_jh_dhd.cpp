/*
 * Runs the shared purchase window with the purchase order kind and supplies its two dialogs, each
 * given this window both as host and as parent.
 */
#include "TForm_jh_dhd.h"

#include "TForm_jh_dhd_js.h"
#include "TForm_jh_dhd_open.h"

TForm_jh_dhd::TForm_jh_dhd(Session &session, QWidget *parent)
    : PurchaseDocumentWindow(session, purchase_order_window(), parent)
{
}

QDialog *TForm_jh_dhd::makeSettlementDialog()
{
    return new TForm_jh_dhd_js(session(), *this, this);
}

QDialog *TForm_jh_dhd::makeOpenDialog()
{
    return new TForm_jh_dhd_open(session(), *this, this);
}
