#pragma once

#include "PurchaseDocumentWindow.h"

// Transfer-in window ("入库调拨单"): goods received by transfer, entered, imported from orders
// or spreadsheets and settled into stock exactly like a receipt.
class TForm_jh_dbd : public PurchaseDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_jh_dbd(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *makeSettlementDialog() override;
    QDialog *makeOpenDialog() override;
};
