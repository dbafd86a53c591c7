#pragma once

#include "StockRowLookup.h"

class SalesLineHost;

// Check price dialog ("查价格"): the prices the customer in the sales window was given for the
// current stock row's part on earlier settled documents.
class TForm_xs_xsd_cjg : public StockRowLookup
{
    Q_OBJECT
public:
    TForm_xs_xsd_cjg(Session &session, SalesLineHost &host, QWidget *parent = nullptr);

protected:
    void fill(const LineStock &stock) override;

private:
    SalesLineHost &m_host;
};
