#pragma once

#include "SalesDocumentWindow.h"

// Sales return window ("销售退货单"): parts picked from the stock grid come back from a customer
// with negative quantities; each line says whether the part goes back into stock or out to the
// supplier, as broken or as defective (kept in the returned-parts register).
class TForm_xs_thd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    TForm_xs_thd(Session &session, const BillingClerk &clerk, QWidget *parent = nullptr);

protected:
    QDialog *createAddDialog(qint64 stockId) override;
    QDialog *createEditDialog(qint64 lineId) override;
};
