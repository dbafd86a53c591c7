#pragma once

#include "SalesDocumentWindow.h"

// Quotation window ("报价单"): a priced offer that moves no stock and books no money; settled
// quotations are imported, whole or in part, into sales, pre-sales and transfers out.
class TForm_xs_bjd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    TForm_xs_bjd(Session &session, const BillingClerk &clerk, QWidget *parent = nullptr);
};
