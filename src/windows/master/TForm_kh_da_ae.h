#pragma once

#include "PartyRecords.h"
#include "ShopDialog.h"

#include <QMap>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class MoneyEdit;
class PinyinComboBox;
class QPushButton;
class Session;
class TForm_kh_da;

// The add/edit dialog of a customer or supplier record.
class TForm_kh_da_ae : public ShopDialog
{
    Q_OBJECT
public:
    // `id` 0: add mode; otherwise modify mode, filled from the list's current row.
    TForm_kh_da_ae(Session &session, TForm_kh_da &list, qint64 id, QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void fillFromList();
    void save();
    parties::Record record() const;

    Session &m_session;
    TForm_kh_da &m_list;
    parties::Kind m_kind;
    qint64 m_id;
    QMap<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_remark;
    PinyinComboBox *m_category, *m_region;
    MoneyEdit *m_credit = nullptr, *m_deposit = nullptr;
    QPushButton *m_depositButton = nullptr;
    QButtonGroup *m_levels = nullptr;
    QCheckBox *m_creditOn = nullptr, *m_stop, *m_other;
};
