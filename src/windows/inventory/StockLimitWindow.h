#pragma once

#include "ListWindow.h"

// Which stock limit a list watches.
enum class StockLimit
{
    Shortage,  // below the lower limit kcxx: "库存缺货查询" (TForm_kc_kcqhcx)
    Overstock, // above the upper limit kcsx: "库存积压查询" (TForm_kc_kcjycx)
};

// The shortage and overstock lists: the shop's stock rows beyond a limit, with how far beyond
// ("缺货差值" kcxx − sl, "积压差值" sl − kcsx), by part name. Opened from the reminders panel
// (`searchAtOnce`) they search as soon as they show.
class StockLimitWindow : public ListWindow
{
    Q_OBJECT
public:
    StockLimitWindow(Session &session, StockLimit limit, bool searchAtOnce,
                     QWidget *parent = nullptr);

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    StockLimit m_limit;
    bool m_searchAtOnce;
};
