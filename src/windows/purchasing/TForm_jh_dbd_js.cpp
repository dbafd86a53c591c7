/*
 * Hands its arguments to the receipt's settlement dialog and changes nothing.
 */
#include "TForm_jh_dbd_js.h"

TForm_jh_dbd_js::TForm_jh_dbd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent)
    : TForm_jh_rkd_js(session, window, parent)
{
}
