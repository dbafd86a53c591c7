#pragma once

#include "ShopDialog.h"

class MoneyEdit;
class PinyinComboBox;
class QDateEdit;
class QLineEdit;
class Session;
class TForm_zw_bank;

// Transfer dialog ("转帐"): from the window's current account to one picked from the list.
class TForm_zw_bank_zz : public ShopDialog
{
    Q_OBJECT
public:
    TForm_zw_bank_zz(Session &session, TForm_zw_bank &window, const QString &from,
                     QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void transfer();

    Session &m_session;
    TForm_zw_bank &m_window;
    QLineEdit *m_from;
    PinyinComboBox *m_to;
    MoneyEdit *m_amount;
    QDateEdit *m_date;
    QLineEdit *m_remark;
};
