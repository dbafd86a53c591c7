#pragma once

#include "ListWindow.h"

class QRadioButton;

// The income and expense register ("收支登记": new, edit, delete) and its audit window
// ("收支审核": audit, cancel, delete), one frame.
class IncomeExpenseWindow : public ListWindow
{
    Q_OBJECT
public:
    IncomeExpenseWindow(Session &session, bool auditing, QWidget *parent = nullptr);

    // The list again, on entry `id` when it is listed.
    void reload(qint64 id);

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    qint64 currentId() const;
    void openEntry(bool edit);
    void deleteEntry();
    void audit(bool audit);
    void updateButtons();

    bool m_auditing;
    QLineEdit *m_item;
    QRadioButton *m_income, *m_expense;
    QRadioButton *m_open = nullptr, *m_audited = nullptr;
    DateRange *m_dates;
    QPushButton *m_auditButton = nullptr, *m_cancelButton = nullptr;
};
