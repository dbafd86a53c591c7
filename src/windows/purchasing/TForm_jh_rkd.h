#pragma once

#include "PurchaseDocumentWindow.h"

// Purchase receipt window ("入库单"): goods arriving from a supplier are entered line by line,
// looked up in stock or in the part catalogue, or imported from an order or a spreadsheet, and
// settled into stock.
class TForm_jh_rkd : public PurchaseDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_jh_rkd(Session &session, QWidget *parent = nullptr);
};
