#pragma once

#include "ListWindow.h"

// The stock journal's two lists: "库存修改跟踪" (TForm_kc_kcxggz, the modifications of stock
// rows as the journal texts show them) and "库存删除跟踪" (TForm_kc_kcscgz, the deleted rows,
// their quantity, prices and amount read as numbers), newest first, each record deletable.
class StockJournalWindow : public ListWindow
{
    Q_OBJECT
public:
    StockJournalWindow(Session &session, bool deletions, QWidget *parent = nullptr);

    // "删除记录": asks, then deletes the current record; the stock row stays.
    void deleteRecord();

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    bool m_deletions;
};
