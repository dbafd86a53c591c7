#pragma once

#include "ShopDialog.h"

class OldDocumentsPage;
class Session;
class TForm_kc_pdd;

// Open dialog of the stocktake window ("打开", page "修改旧单"): stocktakes by remark, number and
// date in the chosen state; the chosen one is opened in the window.
class TForm_kc_pdd_open : public ShopDialog
{
    Q_OBJECT
public:
    TForm_kc_pdd_open(Session &session, TForm_kc_pdd &window, QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    OldDocumentsPage *m_page;
};
