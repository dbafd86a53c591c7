#pragma once

#include "ShopDialog.h"

class DateRange;
class FooterGrid;
class QLineEdit;
class QRadioButton;
class SalesDocumentWindow;
class Session;

// Open dialog of the purchase return window ("打开", page "修改旧单"): returns by supplier,
// number and date in the chosen state ("未结算", "未审核", "己结算"; the last two need their
// rights); "选择(&A)" opens the chosen return in the window.
class TForm_jh_thd_open : public ShopDialog
{
    Q_OBJECT
public:
    TForm_jh_thd_open(Session &session, SalesDocumentWindow &window, QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void search();
    void choose();

    Session &m_session;
    SalesDocumentWindow &m_window;
    QLineEdit *m_supplier;
    QLineEdit *m_number;
    DateRange *m_dates;
    QRadioButton *m_saved;    // 未结算
    QRadioButton *m_awaiting; // 未审核
    QRadioButton *m_settled;  // 己结算
    FooterGrid *m_list;
};
