#pragma once

#include "StockRowLookup.h"

// Check stock dialog ("查库存"): the same part in the shop's other warehouses.
class TForm_xs_xsd_ckc : public StockRowLookup
{
    Q_OBJECT
public:
    // The part of stock row `stockId`.
    TForm_xs_xsd_ckc(Session &session, qint64 stockId, QWidget *parent = nullptr);

protected:
    void fill(const LineStock &stock) override;
};
