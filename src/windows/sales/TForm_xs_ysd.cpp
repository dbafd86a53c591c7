/*
 * Runs the shared sales document window with the setup from pre_sale_window().
 */
#include "TForm_xs_ysd.h"

TForm_xs_ysd::TForm_xs_ysd(Session &session, const BillingClerk &clerk, QWidget *parent)
    : SalesDocumentWindow(session, pre_sale_window(), clerk, parent)
{
}
