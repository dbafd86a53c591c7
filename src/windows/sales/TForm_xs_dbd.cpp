/*
 * Builds a SalesDocumentWindow from transfer_out_window() and adds no behaviour.
 */
#include "TForm_xs_dbd.h"

TForm_xs_dbd::TForm_xs_dbd(Session &session, const BillingClerk &clerk, QWidget *parent)
    : SalesDocumentWindow(session, transfer_out_window(), clerk, parent)
{
}
