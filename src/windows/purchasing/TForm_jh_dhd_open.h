#pragma once

#include "TForm_jh_rkd_open.h"

// Open dialog of the purchase order window ("打开"): saved orders to change again ("修改旧单"),
// the parts customers reserved ("预订配件转入") and spreadsheet lines ("EXCEL导入").
class TForm_jh_dhd_open : public TForm_jh_rkd_open
{
    Q_OBJECT
public:
    TForm_jh_dhd_open(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);
};
