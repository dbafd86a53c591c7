/*
 * Forwards to the receipt's settlement dialog, whose texts follow the window's kind.
 */
#include "TForm_jh_dhd_js.h"

TForm_jh_dhd_js::TForm_jh_dhd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent)
    : TForm_jh_rkd_js(session, window, parent)
{
}
