/*
 * Forwards to the shared open dialog, where the window's kind picks the pages.
 */
#include "TForm_jh_dhd_open.h"

TForm_jh_dhd_open::TForm_jh_dhd_open(Session &session, PurchaseDocumentHost &window,
                                     QWidget *parent)
    : TForm_jh_rkd_open(session, window, parent)
{
}
