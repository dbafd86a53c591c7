#pragma once

#include "TForm_jh_rkd_js.h"

// Settlement dialog of the transfer in ("调拨"): settles and posts like the receipt's.
class TForm_jh_dbd_js : public TForm_jh_rkd_js
{
    Q_OBJECT
public:
    TForm_jh_dbd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);
};
