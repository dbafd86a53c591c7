/*
 * Passes everything on to the receipt's order-lines dialog, which takes its names and target from
 * the window's kind.
 */
#include "TForm_jh_dbd_open_dhzr.h"

TForm_jh_dbd_open_dhzr::TForm_jh_dbd_open_dhzr(Session &session, PurchaseDocumentHost &window,
                                               const QString &order, bool readOnly, QWidget *parent)
    : TForm_jh_rkd_open_dhzr(session, window, order, readOnly, parent)
{
}
