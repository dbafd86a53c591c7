#pragma once

#include "TForm_jh_rkd_open_dhzr.h"

// Order-lines dialog of the transfer in ("订单转入"): chosen quantities of a settled order's
// lines go into the transfer in.
class TForm_jh_dbd_open_dhzr : public TForm_jh_rkd_open_dhzr
{
    Q_OBJECT
public:
    TForm_jh_dbd_open_dhzr(Session &session, PurchaseDocumentHost &window, const QString &order,
                           bool readOnly, QWidget *parent = nullptr);
};
