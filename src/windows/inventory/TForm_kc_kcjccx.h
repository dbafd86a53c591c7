#pragma once

#include "ListWindow.h"
#include "WindowOpener.h"

class CostColumns;
class DateRange;

// Stock balance ("库存结存查询"): the snapshots of the stock the daily carry-forward keeps, by
// carry-forward date, with the cost columns behind the cost-price check; it leads to the
// purchase and sales history of a snapshot's part, the shortage and overstock lists and a
// reservation, like the stock query.
class TForm_kc_kcjccx : public ListWindow
{
    Q_OBJECT
public:
    TForm_kc_kcjccx(Session &session, Shell &shell, const WindowTable &windows,
                    QWidget *parent = nullptr);

    CostColumns *costColumns() const { return m_cost; }

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    WindowOpener m_opener;
    CostColumns *m_cost;
    DateRange *m_dates;
};
