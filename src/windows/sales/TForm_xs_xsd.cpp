/*
 * Builds the shared sales document window with the sales order's window kind.
 */
#include "TForm_xs_xsd.h"

TForm_xs_xsd::TForm_xs_xsd(Session &session, const BillingClerk &clerk, QWidget *parent)
    : SalesDocumentWindow(session, sales_order_window(), clerk, parent)
{
}
