#pragma once

#include "Result.h"
#include "ShopDialog.h"

#include <functional>

class QPushButton;
class Session;

// Exit dialog: every closing of the main window passes through it; it offers a backup of the
// current account set before the program ends.
class ExitDialog : public ShopDialog
{
    Q_OBJECT
public:
    // Backs up the current account set; nothing while this installation cannot back up (the
    // button is then not offered).
    using Backup = std::function<Status()>;

    ExitDialog(Session &session, Backup backup, QWidget *parent = nullptr);

private:
    void But_backupClick();
    void But_laterClick();

    Backup m_backup;
    QPushButton *m_backupButton;
    QPushButton *m_laterButton;
};
