#pragma once

#include "ShopDialog.h"

class QLineEdit;
class Session;

// First start of a new installation: asks for the first user (name and password) and the
// maintenance password, and creates them.
class FirstStartDialog : public ShopDialog
{
    Q_OBJECT
public:
    explicit FirstStartDialog(Session &session, QWidget *parent = nullptr);

private:
    void But_okClick();

    Session &m_session;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_passwordAgain;
    QLineEdit *m_maintenance;
    QLineEdit *m_maintenanceAgain;
};
