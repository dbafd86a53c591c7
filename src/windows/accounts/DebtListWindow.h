#pragma once

#include "Collections.h"
#include "DocumentListWindow.h"

// The debt lists: "欠款清单(应收款)" of the documents customers still owe, and
// "付款清单(应付款)" of what the shop still owes its suppliers, by the kinds ticked.
class DebtListWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    DebtListWindow(Session &session, const MoneySide &side, QWidget *parent = nullptr);

    void printList() override;

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    void openDetail();

    const MoneySide &m_side;
    DropDownSearch *m_party;
};
