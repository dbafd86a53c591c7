#pragma once

#include "ListWindow.h"
#include "PartyRecords.h"

class DropDownSearch;
class PinyinComboBox;
class QLineEdit;

// The customer records ("客户档案") or supplier records ("供应商档案") list.
class TForm_kh_da : public ListWindow
{
    Q_OBJECT
public:
    TForm_kh_da(Session &session, parties::Kind kind, QWidget *parent = nullptr);

    parties::Kind kind() const { return m_kind; }
    // Re-reads the list after the dialog saved; goes to the row `id` (or the last row).
    void refreshAfterSave(qint64 id, bool toLastRow);

protected:
    std::optional<ListQuery> buildQuery() override;
    void printList() override;

private:
    void openDialog(bool modify);
    void removeRow();

    parties::Kind m_kind;
    DropDownSearch *m_name;
    QLineEdit *m_code, *m_contact, *m_phone, *m_mobile, *m_remark;
    PinyinComboBox *m_category, *m_region;
};
