#pragma once

#include "SalesDocumentWindow.h"

// Sales order window ("销售单"): the counter workspace where the clerk picks the customer,
// searches the stock, builds the document's lines through the line dialogs and settles it.
class TForm_xs_xsd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    TForm_xs_xsd(Session &session, const BillingClerk &clerk, QWidget *parent = nullptr);
};
