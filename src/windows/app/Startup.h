#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ConnectionSettingsDialog;
class Session;
class TData;
class TForm_user;
class WindowTable;
struct ConnectionSettings;
struct Globals;

// The way from process start to the login window: read the connection settings, set up a new
// installation on first start, open the data module (asking for better settings while it cannot
// connect), create the first users when there are none, then show the login window.
class Startup : public QObject
{
    Q_OBJECT
public:
    Startup(QString settingsPath, const WindowTable &windows, QObject *parent = nullptr);
    ~Startup() override;

    void start();
    // The program token that document locks name this program by (SingleInstance::token()).
    void setInstanceToken(const QString &token) { m_instanceToken = token; }

    TForm_user *loginWindow() const { return m_login; }
    Session *session() const { return m_session.get(); }
    // Brings the program's window forward (a second start asked for it).
    void bringToFront();

Q_SIGNALS:
    // The login window is shown.
    void loginShown();

private:
    void connectDatabase();
    void askForSettings(const QString &problem);
    void checkFirstStart();
    void showLogin();
    void editSettingsFromLogin();
    void tearDown();

    QString m_settingsPath;
    QString m_instanceToken;
    const WindowTable &m_windows;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<Globals> m_globals;
    std::unique_ptr<Session> m_session;
    QPointer<TForm_user> m_login;
};
