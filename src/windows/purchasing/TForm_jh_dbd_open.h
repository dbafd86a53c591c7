#pragma once

#include "TForm_jh_rkd_open.h"

// Open dialog of the transfer-in window ("打开"): saved transfers in, settled orders to transfer
// in ("订单转入") and spreadsheet lines ("EXCEL导入").
class TForm_jh_dbd_open : public TForm_jh_rkd_open
{
    Q_OBJECT
public:
    TForm_jh_dbd_open(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);

protected:
    QDialog *makeOrderLinesDialog(const QString &order, bool readOnly) override;
};
