#pragma once

#include "TForm_jh_rkd_js.h"

// Settlement dialog of the purchase order ("订货"): the receipt's money panel; settling marks
// the order's lines settled and writes its header and supplier, with no stock and no money
// account moved.
class TForm_jh_dhd_js : public TForm_jh_rkd_js
{
    Q_OBJECT
public:
    TForm_jh_dhd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);
};
