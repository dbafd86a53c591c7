#pragma once

#include "ShopDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class Session;
class Shell;

// Change-user window: another user logs in without leaving the main window.
class TForm_xt_ghyh : public ShopDialog
{
    Q_OBJECT
public:
    TForm_xt_ghyh(Session &session, Shell &shell, QWidget *parent = nullptr);

    // Fills the user list from the current account set, as the login window does.
    void reloadUsers();
    // Empties the user and password boxes and focuses the user box.
    void clearBoxes();

    // "登 录", "帐 套".
    void zv_okClick();
    void zv_accountClick();

protected:
    void firstShow() override;

private:
    Session &m_session;
    Shell &m_shell;
    QComboBox *m_username;
    QLineEdit *m_password;
};
