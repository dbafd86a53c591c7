#pragma once

#include "ListWindow.h"

class DateRange;
class DropDownSearch;

// Debt chase list ("销售追款查询"): settled sales-side documents with a balance, with their
// chase dates, which it sets and clears.
class TForm_xs_xszkcx : public ListWindow
{
    Q_OBJECT
public:
    // `fromReminder`: the reminders panel's opening (call flag "1"): only documents with a chase
    // date, whatever the date, listed at once.
    TForm_xs_xszkcx(Session &session, bool fromReminder, QWidget *parent = nullptr);

    bool fromReminder() const { return m_fromReminder; }
    DateRange *dates() const { return m_dates; }

    void But_zkszClick(); // "追款设置": the chase date dialog for the current document
    void But_qxzkClick(); // "取消追款"
    // The list again by its last search, on the same row.
    void refresh();
    void printList() override;
    // The print's title by the current document's kind.
    QString listTitle() const;

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    bool m_fromReminder;
    DropDownSearch *m_customer;
    DateRange *m_dates;
};
