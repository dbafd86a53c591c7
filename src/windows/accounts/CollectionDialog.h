#pragma once

#include "Collections.h"
#include "ShopDialog.h"

class CollectionWindow;
class MoneyEdit;
class PinyinComboBox;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class Session;

// The automatic and manual collection dialogs of the receivables and payables windows: the
// payment fields they share, and the manual one's discount, amount paid now and deposit.
class CollectionDialog : public ShopDialog
{
    Q_OBJECT
public:
    CollectionDialog(Session &session, CollectionWindow &window, bool manual,
                     QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void methodChosen(const QString &method);
    void rateChanged();
    void discountChanged();
    void depositToggled(bool used);
    void collect();
    bool collectManually(CollectionInput base);

    Session &m_session;
    CollectionWindow &m_window;
    bool m_manual;
    CollectionInput m_input;
    double m_deposit = 0.0;
    MoneyEdit *m_total;
    MoneyEdit *m_rate = nullptr;
    MoneyEdit *m_discount = nullptr;
    MoneyEdit *m_due = nullptr;
    MoneyEdit *m_paid = nullptr;
    QCheckBox *m_useDeposit = nullptr;
    PinyinComboBox *m_account;
    PinyinComboBox *m_method;
    QDateEdit *m_date;
    PinyinComboBox *m_receiver;
    QLineEdit *m_remark;
};
