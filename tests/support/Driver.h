#pragma once

#include "ConnectionSettings.h"
#include "RecordingMessageHook.h"

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <source_location>

class QAction;
class QWidget;
class Session;
class Startup;
class TData;
class TForm_user;
class TForm_zorvane;
class WindowTable;
struct Globals;

// The window driver: a fresh installation on this run's engine with one user who holds every
// right, its data module and global values, and the login window; tests then work the program
// the way a person does, by the names the windows give their menu items and controls.
//
//     Driver d;
//     d.login();
//     d.open("XS_A");
//     d.type("khmc", "张三汽配");
//     d.press("But_js");
//     d.expectNotice("【客户名称】不能为空！");
//
// A step that cannot be done (no such control, an unexpected notice) fails the running test at
// the caller's line; once the test has failed, later steps do nothing.
class Driver
{
public:
    using Where = std::source_location;

    // `windows` is what the main window opens its items with (default: every window).
    explicit Driver(const WindowTable *windows = nullptr);
    // Only the hooks (messages, the end of the program) and the window steps, without an
    // installation: for tests that start the program their own way.
    struct WithoutInstallation
    {
    };
    explicit Driver(WithoutInstallation);
    // A new installation with these settings (a server of the test's own, for example).
    explicit Driver(const ConnectionSettings &settings, const WindowTable *windows = nullptr);
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // The first user (every right) and the maintenance password of the installation.
    static QString userName();
    static QString password();
    static QString maintenancePassword();

    // Whether the installation could be set up (the message says why not).
    bool ready() const { return m_error.isEmpty(); }
    const QString &setupError() const { return m_error; }

    Session &session() const;
    Globals &globals() const;
    TData &data() const;
    QSqlDatabase db() const;
    const ConnectionSettings &settings() const { return m_settings; }
    RecordingMessageHook &messages() { return m_messages; }
    TForm_user *loginWindow() const;
    TForm_zorvane *mainWindow() const;
    // Starts the program as a user does, on the settings file `settingsPath` (with a driver made
    // WithoutInstallation): its start-up over every window, which the driver keeps. Once its
    // login window shows, login(), session(), db() and the like work on it.
    Startup &startProgram(const QString &settingsPath);
    // The first start of a new installation: fills the first-start dialog (the first user and the
    // maintenance password, each typed twice), confirms it and waits for the login window.
    bool firstStart(const QString &name, const QString &pw, const QString &maintenance,
                    Where where = Where::current());

    // Whether the program was asked to end (cancel in the login window, forced exit, exit dialog).
    bool ended() const { return m_ended; }

    // --- steps ------------------------------------------------------------------------------
    // Logs in through the login window; the main window is current afterwards.
    bool login(Where where = Where::current());
    bool loginAs(const QString &name, const QString &password, Where where = Where::current());
    // Triggers the main window's menu item (a disabled item does nothing).
    bool open(const QString &item, Where where = Where::current());
    // Types into a text box, editable combo box or spin box of the current window, replacing
    // its text, key by key (so the box sees the user's edits).
    bool type(const QString &control, const QString &text, Where where = Where::current());
    // Presses a key on a control of the current window (the window itself by its own name).
    bool key(const QString &control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Where where = Where::current());
    // Presses a button (or triggers an action) of the current window. A hidden or disabled
    // button cannot be pressed: nothing happens and the result is false.
    bool press(const QString &control, Where where = Where::current());

    // The next notice not yet read must have this text.
    bool expectNotice(const QString &text, Where where = Where::current());
    // Notices shown and not yet read by expectNotice.
    QStringList unreadNotices() const;
    // Answers for the next confirmation with this text and the next input box with this prompt
    // (std::nullopt = Cancel).
    void answer(const QString &text, bool yes) { m_messages.answer(text, yes); }
    void input(const QString &prompt, std::optional<QString> value)
    {
        m_messages.input(prompt, std::move(value));
    }
    void prepareSaveFile(const QString &path, int filterIndex)
    {
        m_messages.prepareSaveFile(path, filterIndex);
    }
    void prepareOpenFile(const QString &path) { m_messages.prepareOpenFile(path); }
    void prepareFolder(const QString &path) { m_messages.prepareFolder(path); }
    void prepareColour(quint32 rgb) { m_messages.prepareColour(rgb); }

    // --- looking ----------------------------------------------------------------------------
    // The window the user works in: the active modal window, else the newest visible one.
    QWidget *current() const;
    // A control of the current window by its name (the window itself when it carries the name).
    template <typename T = QWidget> T *find(const QString &control) const
    {
        return qobject_cast<T *>(findIn(current(), control));
    }
    // A visible top-level window by its name.
    QWidget *window(const QString &name) const;
    // A menu item of the main window.
    QAction *action(const QString &name) const;
    // A value of a grid of the current window, by row and field name.
    QVariant cell(const QString &grid, int row, const QString &field,
                  Where where = Where::current());
    // Reads the database: the first column of the first row (invalid when there is no row).
    QVariant query(const QString &statement, const QVariantList &values = {},
                   Where where = Where::current());
    // Every row of a statement.
    QList<QVariantList> rows(const QString &statement, const QVariantList &values = {},
                             Where where = Where::current());
    // Runs a statement that changes the database.
    bool exec(const QString &statement, const QVariantList &values = {},
              Where where = Where::current());

    // Lets the program handle what is pending until the condition holds (false on timeout).
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000) const;
    // Handles what is pending now, including windows closed a moment ago.
    void settle() const;

private:
    void install(const ConnectionSettings &settings, const WindowTable *windows);
    bool fail(const QString &message, const Where &where) const;
    bool stopped() const;
    static QObject *findIn(QWidget *window, const QString &name);
    // The named widget of the current window; fails the test when there is none.
    QWidget *control(const QString &name, const Where &where) const;
    QString currentName() const;

    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    QString m_error;
    RecordingMessageHook m_messages;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<Globals> m_globals;
    std::unique_ptr<Session> m_session;
    QPointer<TForm_user> m_login;
    std::unique_ptr<Startup> m_startup;
    Session *m_attached = nullptr;
    std::function<void()> m_previousEndHandler;
    bool m_ended = false;
    qsizetype m_readBoxes = 0;
    class ShowTracker;
    ShowTracker *m_shown = nullptr;
};
