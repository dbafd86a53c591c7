/*
 * Supplies what the shared document window needs for returns: the return window kind and the two
 * line dialogs, which receive this window as both line host and parent.
 */
#include "TForm_xs_thd.h"

#include "TForm_xs_thd_add.h"
#include "TForm_xs_thd_edit.h"

TForm_xs_thd::TForm_xs_thd(Session &session, const BillingClerk &clerk, QWidget *parent)
    : SalesDocumentWindow(session, sales_return_window(), clerk, parent)
{
}

QDialog *TForm_xs_thd::createAddDialog(qint64 stockId)
{
    return new TForm_xs_thd_add(session(), *this, stockId, this);
}

QDialog *TForm_xs_thd::createEditDialog(qint64 lineId)
{
    return new TForm_xs_thd_edit(session(), *this, lineId, this);
}
