#pragma once

#include "IncomeExpense.h"
#include "ShopDialog.h"

class IncomeExpenseWindow;
class MoneyEdit;
class PinyinComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class Session;

// The entry dialog of the income and expense register ("收支登记(新增)"): item, income or
// expense, date, amount, clerk, account, payment method and remark. A new entry leaves the
// dialog open with its contents for the next one; an edit closes it.
class TForm_zw_szdj_ae : public ShopDialog
{
    Q_OBJECT
public:
    TForm_zw_szdj_ae(Session &session, IncomeExpenseWindow &window, const IncomeExpenseEntry &entry,
                     QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void choiceMade();
    void save();

    Session &m_session;
    IncomeExpenseWindow &m_window;
    IncomeExpenseEntry m_entry;
    PinyinComboBox *m_item;
    QRadioButton *m_income;
    QRadioButton *m_expense;
    QDateEdit *m_date;
    MoneyEdit *m_amount;
    PinyinComboBox *m_clerk;
    PinyinComboBox *m_account;
    PinyinComboBox *m_method;
    QLineEdit *m_remark;
};
