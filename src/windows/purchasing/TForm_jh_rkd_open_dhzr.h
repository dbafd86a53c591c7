#pragma once

#include "ImportLinesDialog.h"

class PurchaseDocumentHost;

// Order-lines dialog ("订单转入"): the lines of a settled purchase order with what is left of
// each; the quantities to transfer now (本次转入) go into the receipt with "转入入库单"
// ("部分转入"). Read-only it only shows every line ("订单明细").
class TForm_jh_rkd_open_dhzr : public ImportLinesDialog
{
    Q_OBJECT
public:
    TForm_jh_rkd_open_dhzr(Session &session, PurchaseDocumentHost &window, const QString &order,
                           bool readOnly, QWidget *parent = nullptr);
};
