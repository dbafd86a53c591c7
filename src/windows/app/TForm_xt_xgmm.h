#pragma once

#include "ShopDialog.h"

class QLineEdit;
class QPushButton;
class Session;

// Change-password window: the logged-in user changes his own password.
class TForm_xt_xgmm : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_xt_xgmm(Session &session, QWidget *parent = nullptr);

    // "修改(&S)".
    void But_saveClick();

protected:
    void firstShow() override;

private:
    Session &m_session;
    QLineEdit *m_username;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
};
