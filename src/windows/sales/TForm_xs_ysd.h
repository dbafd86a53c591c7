#pragma once

#include "SalesDocumentWindow.h"

// Pre-sale window ("预售单"): a sale settled on account only; the customer pays later.
class TForm_xs_ysd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    TForm_xs_ysd(Session &session, const BillingClerk &clerk, QWidget *parent = nullptr);
};
