#pragma once

#include "TForm_zl_pjform.h"

class DropDownSearch;
class QLineEdit;
class PinyinComboBox;

// Opening stock list ("期初库存登记"): the shop's opening-stock rows, with add, edit and delete.
class TForm_zl_qckc : public RecordListWindow
{
    Q_OBJECT
public:
    explicit TForm_zl_qckc(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *recordDialog(int id) override;
    Status removeRecord(int id) override;

private:
    std::optional<ListQuery> query();

    DropDownSearch *m_name;
    QLineEdit *m_code;
    PinyinComboBox *m_brand;
    PinyinComboBox *m_model;
    PinyinComboBox *m_class;
    QLineEdit *m_barcode;
    PinyinComboBox *m_origin;
    QLineEdit *m_spec;
};
