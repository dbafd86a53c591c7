#pragma once

#include "StockListWindow.h"

// Stock query ("库存配件查询"): looks parts up, prints and exports the stock list, and leads to
// the purchase and sales history of a part, the shortage and overstock lists and reservations.
class TForm_kc_kccx : public StockListWindow
{
    Q_OBJECT
public:
    TForm_kc_kccx(Session &session, Shell &shell, const WindowTable &windows,
                  QWidget *parent = nullptr);
};
