/*
 * Works as the receipt's open dialog, except that order lines open in the transfer-in's own
 * dialog, created as its child.
 */
#include "TForm_jh_dbd_open.h"

#include "TForm_jh_dbd_open_dhzr.h"

TForm_jh_dbd_open::TForm_jh_dbd_open(Session &session, PurchaseDocumentHost &window,
                                     QWidget *parent)
    : TForm_jh_rkd_open(session, window, parent)
{
}

QDialog *TForm_jh_dbd_open::makeOrderLinesDialog(const QString &order, bool readOnly)
{
    return new TForm_jh_dbd_open_dhzr(session(), host(), order, readOnly, this);
}
