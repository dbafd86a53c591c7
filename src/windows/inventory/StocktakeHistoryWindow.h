#pragma once

#include "DocumentListWindow.h"

// Which stocktake history a window is.
enum class StocktakeHistory
{
    ByNumber, // "盘点历史(单号)查询" (TForm_kc_pdd_ls_dh): posted stocktakes with their lines
    ByLine,   // "盘点历史(明细)查询" (TForm_kc_pdd_ls_mx): the lines of posted stocktakes
};

// The histories of posted stocktakes: the stocktakes with the current one's lines in a second
// grid and its print, or the counted lines themselves, filtered also by the maker and counter of
// their stocktake.
class StocktakeHistoryWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    StocktakeHistoryWindow(Session &session, StocktakeHistory history, QWidget *parent = nullptr);

    // "打印单据": the current stocktake's lines with its variables, template "pdd".
    void printStocktake();

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    StocktakeHistory m_history;
};
