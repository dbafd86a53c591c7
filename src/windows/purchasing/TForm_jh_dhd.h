#pragma once

#include "PurchaseDocumentWindow.h"

// Purchase order window ("订货单"): what is ordered from a supplier, entered like a receipt or
// taken from the parts customers reserved; settling it moves no stock and books no money, and
// settled orders are later transferred into receipts and transfers in.
class TForm_jh_dhd : public PurchaseDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_jh_dhd(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *makeSettlementDialog() override;
    QDialog *makeOpenDialog() override;
};
