/*
 * Runs the purchase document window with the transfer-in description and supplies the
 * transfer-in's own settlement and open dialogs.
 */
#include "TForm_jh_dbd.h"

#include "TForm_jh_dbd_js.h"
#include "TForm_jh_dbd_open.h"

TForm_jh_dbd::TForm_jh_dbd(Session &session, QWidget *parent)
    : PurchaseDocumentWindow(session, transfer_in_window(), parent)
{
}

QDialog *TForm_jh_dbd::makeSettlementDialog()
{
    return new TForm_jh_dbd_js(session(), *this, this);
}

QDialog *TForm_jh_dbd::makeOpenDialog()
{
    return new TForm_jh_dbd_open(session(), *this, this);
}
