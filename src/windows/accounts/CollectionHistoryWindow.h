#pragma once

#include "Collections.h"
#include "DocumentListWindow.h"

// The collection history ("收款历史") and the payment history ("付款历史"): the rows every
// collection or payment wrote; deleting one undoes what its collection did.
class CollectionHistoryWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    CollectionHistoryWindow(Session &session, const MoneySide &side, QWidget *parent = nullptr);

    // "删除记录": asks, then deletes the current row and undoes its collection.
    void deleteRow();

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    const MoneySide &m_side;
    QString m_right; // zv165 / zv166
    DropDownSearch *m_party;
};
