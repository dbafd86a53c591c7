#pragma once

#include "ListWindow.h"
#include "StockMoves.h"

class DateRange;

// The damage query "配件报损查询" (TForm_kc_pjbscx) and the warehouse-transfer query
// "配件调仓查询" (TForm_kc_pjtccx): the records of one kind, with undo, delete, export and print.
class StockMoveListWindow : public ListWindow
{
    Q_OBJECT
public:
    StockMoveListWindow(Session &session, StockMoveKind kind, QWidget *parent = nullptr);

    // "还原归库" / "还原仓库": asks, then undoes the current record.
    void undoRecord();
    // "删除报损" / "删除调仓": asks, then deletes the current record; stock stays.
    void deleteRecord();

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    // The current record's id, when the right is held and the list has a current row.
    std::optional<qint64> currentRecord(const QString &right) const;
    // Searches again, staying near the row that was current.
    void refresh();

    StockMoveKind m_kind;
    DateRange *m_dates;
};
