#include "Startup.h"

#include "ConnectionSettingsDialog.h"
#include "DatabaseError.h"
#include "ErrorLog.h"
#include "FirstStartDialog.h"
#include "Installation.h"
#include "Messages.h"
#include "Modal.h"
#include "ProgramExit.h"
#include "Session.h"
#include "TForm_user.h"
#include "TForm_zorvane.h"
#include "UserAccounts.h"
#include "WindowTable.h"

#include <QApplication>
#include <QTimer>

Startup::Startup(QString settingsPath, const WindowTable &windows, QObject *parent)
    : QObject(parent), m_settingsPath(std::move(settingsPath)), m_windows(windows)
{
}

Startup::~Startup()
{
    tearDown();
}

void Startup::tearDown()
{
    // The windows go before the data module they use.
    delete m_login.data();
    m_session.reset();
    m_globals.reset();
    m_data.reset();
}

void Startup::start()
{
    connectDatabase();
}

void Startup::connectDatabase()
{
    auto settings = ConnectionSettings::load(m_settingsPath);
    if (!settings) {
        askForSettings(settings.error());
        return;
    }
    // What goes wrong in the database is kept in the working folder for support.
    error_log::setFile(error_log::fileIn(settings->workFolder));
    // Every start brings the installation up to this program: a new one is set up (the first
    // start needs no preparation), existing databases are upgraded in place, and shipped print
    // templates the user has not got are put into Print/.
    if (auto installed = installation::initialise(*settings); !installed) {
        askForSettings(installed.error());
        return;
    }
    auto data = std::make_unique<TData>(*settings);
    if (Status opened = data->open(); !opened) {
        askForSettings(opened.error());
        return;
    }
    m_data = std::move(data);
    m_globals = std::make_unique<Globals>(Globals::forThisComputer());
    if (!m_instanceToken.isEmpty())
        m_globals->InstanceToken = m_instanceToken;
    m_session = std::make_unique<Session>(*m_data, *m_globals);
    checkFirstStart();
}

void Startup::askForSettings(const QString &problem)
{
    msg::error(QStringLiteral("无法连接数据库：%1\n请检查数据库连接设置。").arg(problem));
    auto current = ConnectionSettings::load(m_settingsPath);
    ConnectionSettings shown;
    if (current)
        shown = *current;
    else
        shown.workFolder = ConnectionSettings::defaultWorkFolder();
    auto *dialog = new ConnectionSettingsDialog(shown, m_settingsPath);
    openModal(dialog, [this](int result) {
        if (result != QDialog::Accepted) {
            end_program();
            return;
        }
        // Tried again once the dialog is gone.
        QTimer::singleShot(0, this, &Startup::connectDatabase);
    });
}

void Startup::checkFirstStart()
{
    auto any = has_users(m_session->db(), *m_globals);
    if (!database_ok(any)) {
        end_program();
        return;
    }
    if (*any) {
        showLogin();
        return;
    }
    auto *dialog = new FirstStartDialog(*m_session);
    openModal(dialog, [this](int result) {
        if (result != QDialog::Accepted) {
            end_program();
            return;
        }
        QTimer::singleShot(0, this, &Startup::showLogin);
    });
}

void Startup::showLogin()
{
    m_login = new TForm_user(*m_session, m_windows);
    connect(m_login, &TForm_user::connectionSettingsRequested, this,
            &Startup::editSettingsFromLogin);
    m_login->show();
    m_login->raise();
    m_login->activateWindow();
    Q_EMIT loginShown();
}

void Startup::editSettingsFromLogin()
{
    auto *dialog = new ConnectionSettingsDialog(m_data->settings(), m_settingsPath, m_login);
    openModal(dialog, [this](int result) {
        if (result != QDialog::Accepted)
            return;
        // Start over on the new settings once the dialog has gone (it belongs to the login window).
        QTimer::singleShot(0, this, [this] {
            if (m_login)
                m_login->hide();
            tearDown();
            connectDatabase();
        });
    });
}

void Startup::bringToFront()
{
    QWidget *target = nullptr;
    if (m_login && m_login->mainWindow() && m_login->mainWindow()->isVisible())
        target = m_login->mainWindow();
    else if (m_login && m_login->isVisible())
        target = m_login;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->isVisible() && w->isMinimized())
            w->showNormal();
    if (QWidget *modal = QApplication::activeModalWidget())
        target = modal;
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}
