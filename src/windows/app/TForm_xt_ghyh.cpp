/*
 * Switches the session to another user while the main window stays open. The user list is filled
 * on first showing, and again when the account-set chooser calls back. A successful check writes
 * the user to the session's globals, tells the shell and closes the window; a failed one changes
 * nothing and leaves the window open for another try.
 */
#include "TForm_xt_ghyh.h"

#include "FocusChain.h"
#include "LoginBoxes.h"
#include "Modal.h"
#include "Session.h"
#include "Shell.h"
#include "TForm_account.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_xt_ghyh::TForm_xt_ghyh(Session &session, Shell &shell, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_shell(shell)
{
    setObjectName(QStringLiteral("TForm_xt_ghyh"));
    setCaption(QStringLiteral("更换用户"));

    m_username = new QComboBox(this);
    m_username->setObjectName(QStringLiteral("zv_username"));
    m_username->setEditable(true);
    m_username->setInsertPolicy(QComboBox::NoInsert);
    m_username->setMinimumWidth(200);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("zv_password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户:"), m_username);
    form->addRow(QStringLiteral("密码:"), m_password);

    auto *ok = new QPushButton(QStringLiteral("登 录"), this);
    ok->setObjectName(QStringLiteral("zv_ok"));
    auto *account = new QPushButton(QStringLiteral("帐 套"), this);
    account->setObjectName(QStringLiteral("zv_account"));
    auto *exit = new QPushButton(QStringLiteral("取 消"), this);
    exit->setObjectName(QStringLiteral("zv_exit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {ok, account, exit}) {
        // Without this, Enter in a box could press one of the buttons as well as moving the focus
        // or logging in.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Enter moves on, Left moves back; Enter in the password box logs in.
    FocusChain *chain = enableFocusChain();
    chain->exemptEnter(m_password);
    connect(m_password, &QLineEdit::returnPressed, this, &TForm_xt_ghyh::zv_okClick);
    connect(ok, &QPushButton::clicked, this, &TForm_xt_ghyh::zv_okClick);
    connect(account, &QPushButton::clicked, this, &TForm_xt_ghyh::zv_accountClick);
    // Cancelling only closes this window: the globals are untouched, so the present user stays
    // logged in.
    connect(exit, &QPushButton::clicked, this, &TForm_xt_ghyh::reject);
}

void TForm_xt_ghyh::firstShow()
{
    reloadUsers();
    m_username->setFocus();
}

void TForm_xt_ghyh::reloadUsers()
{
    login_boxes::fill(m_session, m_username);
}

void TForm_xt_ghyh::clearBoxes()
{
    login_boxes::clear(m_username, m_password);
}

void TForm_xt_ghyh::zv_okClick()
{
    const std::optional<LoginUser> user = login_boxes::check(m_session, m_username, m_password);
    if (!user)
        return;
    // The globals come first, since the shell is told about the change without being handed the
    // user.
    apply_login(m_session.globals(), *user);
    // Rights, system parameters, reminders and the status bar follow the new user.
    m_shell.userChanged();
    accept();
}

void TForm_xt_ghyh::zv_accountClick()
{
    // The Opener value tells the chooser that it was opened from here and not from the login
    // window; the callback refills the list before emptying the boxes.
    auto *chooser = new TForm_account(m_session, TForm_account::Opener::ChangeUser, this, [this] {
        reloadUsers();
        clearBoxes();
    });
    openModal(chooser);
}
