/*
 * Runs the shared purchase window with the receipt kind and overrides nothing.
 */
#include "TForm_jh_rkd.h"

TForm_jh_rkd::TForm_jh_rkd(Session &session, QWidget *parent)
    : PurchaseDocumentWindow(session, purchase_receipt_window(), parent)
{
}
