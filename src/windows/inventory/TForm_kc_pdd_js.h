#pragma once

#include "ShopDialog.h"
#include "Stocktake.h"

class QCheckBox;
class QLineEdit;
class Session;
class TForm_kc_pdd;

// The posting dialog of the stocktake window ("盘点"): the number, the date and the four sums,
// "更新库存" (off) and "打印单据" (on); "盘点(F1)" posts the stocktake.
class TForm_kc_pdd_js : public ShopDialog
{
    Q_OBJECT
public:
    TForm_kc_pdd_js(Session &session, TForm_kc_pdd &window, QWidget *parent = nullptr);

    // "盘点(F1)".
    void post();

protected:
    void firstShow() override;

private:
    Session &m_session;
    TForm_kc_pdd &m_window;
    QLineEdit *m_number;
    QLineEdit *m_date;
    QLineEdit *m_zms;
    QLineEdit *m_zmje;
    QLineEdit *m_pds;
    QLineEdit *m_pdje;
    QCheckBox *m_update;
    QCheckBox *m_print;
};
