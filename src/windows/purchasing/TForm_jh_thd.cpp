#include "TForm_jh_thd.h"

#include "ReturnWindowKind.h"
#include "TForm_jh_thd_add.h"
#include "TForm_jh_thd_edit.h"
#include "TForm_jh_thd_js.h"
#include "TForm_jh_thd_open.h"

TForm_jh_thd::TForm_jh_thd(Session &session, QWidget *parent)
    : SalesDocumentWindow(session, purchase_return_window(), BillingClerk{}, parent)
{
}

QDialog *TForm_jh_thd::createAddDialog(qint64 stockId)
{
    return new TForm_jh_thd_add(session(), *this, stockId, this);
}

QDialog *TForm_jh_thd::createEditDialog(qint64 lineId)
{
    return new TForm_jh_thd_edit(session(), *this, lineId, this);
}

QDialog *TForm_jh_thd::createSettlementDialog()
{
    return new TForm_jh_thd_js(session(), *this, this);
}

QDialog *TForm_jh_thd::createOpenDialog()
{
    return new TForm_jh_thd_open(session(), *this, this);
}
