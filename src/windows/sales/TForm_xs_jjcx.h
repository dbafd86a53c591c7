#pragma once

#include "ListWindow.h"

class DateRange;
class DropDownSearch;
class PinyinComboBox;
class QRadioButton;

// Urgent part list ("急件查询"): the register of parts fetched from outside suppliers; deletes
// entries and puts a surplus into stock.
class TForm_xs_jjcx : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_xs_jjcx(Session &session, QWidget *parent = nullptr);

    DateRange *dates() const { return m_dates; }

    void But_jjrkClick(); // "急件入库": checks the current row, then the stock-in dialog
    void But_scjjClick(); // "删除急件"
    // The list again, on the same row.
    void refresh();
    void printList() override;

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    DropDownSearch *m_part;
    DropDownSearch *m_supplier;
    PinyinComboBox *m_fetcher;
    DateRange *m_dates;
    QRadioButton *m_all, *m_in, *m_open;
};
