#pragma once

#include "StockRowLookup.h"

// Check stock dialog ("查库存"): the same part in the shop's other warehouses.
class TForm_xs_xsd_ckc : public StockRowLookup
{
    Q_OBJECT
public:
    TForm_xs_xsd_ckc(Session &session, SalesLineHost &host, QWidget *parent = nullptr);

protected:
    void fill(const LineStock &stock) override;
};
