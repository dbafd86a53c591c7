/*
 * Takes the user from the first window to the main one, or ends the program. The constructor
 * builds the boxes and creates the main window hidden, so a login only has to refresh and start
 * it. On first showing, the user list is filled and the built-in account set is copied into the
 * session's globals; without that set the program ends. A login is checked by login_boxes, written
 * to the globals by apply_login, and only then handed to the main window.
 */
#include "TForm_user.h"

#include "FocusChain.h"
#include "LoginBoxes.h"
#include "Messages.h"
#include "Modal.h"
#include "ProgramExit.h"
#include "Session.h"
#include "TForm_account.h"
#include "TForm_zorvane.h"
#include "UserAccounts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TForm_user::TForm_user(Session &session, const WindowTable &windows, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_user"));
    setCaption(QStringLiteral("Zorvane软件(用户登录)"));

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_username = new QComboBox(this);
    m_username->setObjectName(QStringLiteral("zv_username"));
    m_username->setEditable(true);
    // Typed names stay out of the list; by default Enter in an editable combo box adds its text as
    // a new item.
    m_username->setInsertPolicy(QComboBox::NoInsert);
    m_username->setMinimumWidth(200);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("zv_password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户:"), m_username);
    form->addRow(QStringLiteral("密码:"), m_password);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_settings = new QToolButton(this);
    m_settings->setObjectName(QStringLiteral("zv_settings"));
    m_settings->setText(QStringLiteral("设置"));
    m_settings->setToolTip(QStringLiteral("数据库连接设置"));
    m_settings->setFocusPolicy(Qt::NoFocus);
    m_ok = new QPushButton(QStringLiteral("登 录"), this);
    m_ok->setObjectName(QStringLiteral("zv_ok"));
    m_account = new QPushButton(QStringLiteral("帐 套"), this);
    m_account->setObjectName(QStringLiteral("zv_account"));
    m_exit = new QPushButton(QStringLiteral("取 消"), this);
    m_exit->setObjectName(QStringLiteral("zv_exit"));
    // Auto-default buttons would react to Enter pressed in an edit box; with this off, Enter
    // belongs to the focus chain and to returnPressed.
    for (QPushButton *b : {m_ok, m_account, m_exit})
        b->setAutoDefault(false);
    buttons->addWidget(m_settings);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_account);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);

    // Enter moves on, Left moves back; Enter in the password box logs in.
    FocusChain *chain = enableFocusChain();
    chain->exemptEnter(m_password);
    connect(m_password, &QLineEdit::returnPressed, this, &TForm_user::zv_okClick);
    connect(m_ok, &QPushButton::clicked, this, &TForm_user::zv_okClick);
    connect(m_account, &QPushButton::clicked, this, &TForm_user::zv_accountClick);
    connect(m_exit, &QPushButton::clicked, this, &TForm_user::zv_exitClick);
    connect(m_settings, &QToolButton::clicked, this, &TForm_user::connectionSettingsRequested);

    // The main window exists hidden from the start; a login shows it.
    m_main = new TForm_zorvane(m_session, windows);
}

TForm_user::~TForm_user()
{
    // The main window is created without a parent, so it is deleted here. If it is already gone
    // the QPointer reads null, and deleting null does nothing.
    delete m_main.data();
}

TForm_zorvane *TForm_user::mainWindow() const
{
    return m_main.data();
}

QString TForm_user::applicationTitle()
{
    return QStringLiteral("Zorvane软件(V10.1)");
}

void TForm_user::firstShow()
{
    reloadUsers();
    auto builtIn = built_in_account_set(m_session.db());
    if (!builtIn) {
        msg::error(QStringLiteral("数据库参数配置错误,不能正常登录系统？"));
        end_program();
        return;
    }
    Globals &g = m_session.globals();
    g.AccountSetDb = builtIn->sjkmc;
    g.AccountSetName = builtIn->ztmc;
    g.AccountSetConn = builtIn->ztconn;
    m_username->setFocus();
}

void TForm_user::reloadUsers()
{
    login_boxes::fill(m_session, m_username);
}

void TForm_user::clearBoxes()
{
    login_boxes::clear(m_username, m_password);
}

void TForm_user::zv_okClick()
{
    const auto user = login_boxes::check(m_session, m_username, m_password);
    if (!user)
        return;
    // Hidden rather than closed, because closing goes through canClose, which ends the program.
    hide();
    // The user must be in the globals before the main window writes its status bar and starts its
    // session.
    apply_login(m_session.globals(), *user);
    m_main->writeStatusBar();
    m_main->startSession();
}

void TForm_user::zv_accountClick()
{
    // The chooser gets a callback. Clearing comes after the refill, so both boxes end up empty
    // whatever the refill left in them.
    auto *chooser = new TForm_account(m_session, TForm_account::Opener::Login, this, [this] {
        reloadUsers();
        clearBoxes();
    });
    openModal(chooser);
}

void TForm_user::zv_exitClick()
{
    end_program();
}

bool TForm_user::canClose()
{
    // Closing the login window in any way ends the program.
    end_program();
    return true;
}
