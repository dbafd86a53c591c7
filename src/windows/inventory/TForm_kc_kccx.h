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

private:
    // The current row's part code and name for the history windows ("pjbm", "pjmc", and
    // "search" true: search at once); blank when the result has no row.
    std::optional<QVariant> historyPayload() const;
    // The reservation's start values from the current row (see the .cpp); nothing without one.
    std::optional<QVariant> reservationPayload() const;
};
