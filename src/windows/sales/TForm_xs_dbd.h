#pragma once

#include "SalesDocumentWindow.h"

// Transfer-out window ("销售调拨单"): a sale to another shop or branch in its own number series.
class TForm_xs_dbd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    TForm_xs_dbd(Session &session, const BillingClerk &clerk, QWidget *parent = nullptr);
};
