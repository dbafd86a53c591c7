/*
 * Builds a SalesDocumentWindow from quotation_window() and adds no behaviour.
 */
#include "TForm_xs_bjd.h"

TForm_xs_bjd::TForm_xs_bjd(Session &session, const BillingClerk &clerk, QWidget *parent)
    : SalesDocumentWindow(session, quotation_window(), clerk, parent)
{
}
