#pragma once

#include "ShopDialog.h"

#include "WindowTable.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class Session;
class TForm_zorvane;

// Login window: the program's first window; checks the user and shows the main window.
class TForm_user : public ShopDialog
{
    Q_OBJECT
public:
    // `windows` is what the main window opens its items with.
    explicit TForm_user(Session &session, const WindowTable &windows = WindowTable::all(),
                        QWidget *parent = nullptr);
    ~TForm_user() override;

    // The application title: the caption of the login window's own notices.
    static QString applicationTitle();

    // The main window (created hidden with the login window; shown after a successful login).
    TForm_zorvane *mainWindow() const;

    // Fills the user list from the current account set.
    void reloadUsers();
    // Empties the user and password boxes and focuses the user box.
    void clearBoxes();

Q_SIGNALS:
    // The user asked to edit the connection settings (the program reconnects with them).
    void connectionSettingsRequested();

protected:
    void firstShow() override;
    bool canClose() override;

private:
    void zv_okClick();
    void zv_accountClick();
    void zv_exitClick();

    Session &m_session;
    QPointer<TForm_zorvane> m_main;
    QComboBox *m_username;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_account;
    QPushButton *m_exit;
    QToolButton *m_settings;
};
