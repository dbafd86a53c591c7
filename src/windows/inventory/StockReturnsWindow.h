#pragma once

#include "ListWindow.h"

class DateRange;
class QCheckBox;

// "库存退货跟踪" (TForm_kc_kcthgz): the returned parts kept out of stock (StockBack), by the
// disposal kinds ticked ("三包", "坏件", "残次"), newest first, each record deletable.
class StockReturnsWindow : public ListWindow
{
    Q_OBJECT
public:
    explicit StockReturnsWindow(Session &session, QWidget *parent = nullptr);

    // "删除记录": asks, then deletes the current record; stock and documents stay.
    void deleteRecord();

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    DateRange *m_dates;
    QList<QPair<QString, QCheckBox *>> m_kinds; // th_bs value, its box
};
