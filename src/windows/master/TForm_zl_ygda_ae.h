/*
 * Declares a dialog over one staff record. The record goes into the boxes through fill() and comes
 * back out through collect(), while saveRecord() is the public way to store it. The session and
 * the list window are handed in by the caller, and the widgets are reached through the members
 * below.
 */
#pragma once

#include "ShopDialog.h"
#include "Staff.h"

class MoneyEdit;
class PinyinComboBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class Session;
class TForm_zl_ygda;

// Staff dialog: a person's details, roles, billing password and price rules.
class TForm_zl_ygda_ae : public ShopDialog
{
    Q_OBJECT
public:
    // id 0: a new record.
    TForm_zl_ygda_ae(Session &session, TForm_zl_ygda *list, int id, QWidget *parent = nullptr);

    // "保存(F1)".
    void saveRecord();

protected:
    void firstShow() override;

private:
    QLineEdit *text(const QString &name);
    void fill(const StaffRecord &r);
    // Counterpart of fill(). Being const, it cannot change the dialog's own members, so a field
    // added to one of the two belongs in the other as well.
    StaffRecord collect() const;
    QWidget *fieldWidget(StaffField field) const;

    Session &m_session;
    TForm_zl_ygda *m_list;
    int m_id;
    QList<QLineEdit *> m_texts;
    QRadioButton *m_male;
    QRadioButton *m_female;
    QComboBox *m_zw;
    QComboBox *m_ssbm;
    MoneyEdit *m_dx;
    MoneyEdit *m_jt;
    QCheckBox *m_biller;
    QCheckBox *m_salesman;
    QCheckBox *m_cashier;
    QCheckBox *m_valid;
    QWidget *m_passwordPanel;
    QLineEdit *m_password;
    QLineEdit *m_codeCopy;
    QLineEdit *m_nameCopy;
    PinyinComboBox *m_highBase;
    QLineEdit *m_highCopy;
    QDoubleSpinBox *m_highPercent;
    PinyinComboBox *m_lowBase;
    QLineEdit *m_lowCopy;
    QDoubleSpinBox *m_lowPercent;
    QList<QCheckBox *> m_rights;
};
