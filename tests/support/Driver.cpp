/*
 * Works the program's windows on behalf of a test, and sets up and tears down what those windows
 * run on. Construction either installs a database and shows a login window, or leaves both out
 * until startProgram() attaches the driver to a program it starts. Steps such as type(), key() and
 * press() look a control up by name in current(), act on it and then call settle(), so that posted
 * work is done before the next step. A set-up error lands in m_error and switches later steps off;
 * a step that cannot be done goes through fail().
 */
#include "Driver.h"

#include "FooterGrid.h"
#include "Globals.h"
#include "Installation.h"
#include "LoginThrottle.h"
#include "ProgramExit.h"
#include "Session.h"
#include "Sql.h"
#include "Startup.h"
#include "TData.h"
#include "TForm_user.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "UserAccounts.h"
#include "WindowTable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

// Keeps the order in which top-level windows were shown, so that "the newest visible window"
// can be told when no modal window is active.
class Driver::ShowTracker : public QObject
{
public:
    ShowTracker() { qApp->installEventFilter(this); }
    ~ShowTracker() override { qApp->removeEventFilter(this); }

    QWidget *newestVisible() const
    {
        // Windows deleted since they were shown stay in the list as null pointers, hence the null
        // test before isVisible().
        for (qsizetype i = m_order.size() - 1; i >= 0; --i)
            if (m_order[i] && m_order[i]->isVisible())
                return m_order[i];
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Drop-down lists and tooltips are top-level windows too and would otherwise count as
            // the newest one.
            if (w->isWindow() &&
                !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) {
                // A window shown again moves to the end: after showing A, B and A the list is B,
                // A.
                m_order.removeAll(w);
                m_order.append(w);
            }
        }
        // The filter only watches; returning true would keep the event from its widget.
        return false;
    }

private:
    QList<QPointer<QWidget>> m_order;
};

namespace {

// Counts the installations of this test process, which keeps database prefixes and data module
// names of successive drivers apart.
int g_installations = 0;

// The key a typed character comes from (the text carries the character itself).
Qt::Key keyOf(QChar c)
{
    // Qt's key codes for printable ASCII equal the character codes, with letters under their
    // capitals: 'c' gives Key_A + 2 = Key_C, '7' (0x37) gives Key_7. A Chinese character has no
    // such key and gives Key_unknown.
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return Qt::Key(Qt::Key_A + (u - 'a'));
    if (u < 0x80 && u >= 0x20)
        return Qt::Key(u);
    return Qt::Key_unknown;
}

// The text box that takes the typing for a control.
QWidget *typingTarget(QWidget *control)
{
    // A combo box that is not editable yields null, which type() reports as a failure and key()
    // takes as a sign to address the combo box itself.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->isEditable() ? static_cast<QWidget *>(combo->lineEdit()) : nullptr;
    if (qobject_cast<QAbstractSpinBox *>(control))
        return control->findChild<QLineEdit *>();
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
        qobject_cast<QTextEdit *>(control))
        return control;
    return nullptr;
}

void selectAllText(QWidget *target)
{
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        rich->selectAll();
}

bool hasText(QWidget *target)
{
    if (auto *line = qobject_cast<QLineEdit *>(target))
        return !line->text().isEmpty();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        return !plain->toPlainText().isEmpty();
    if (auto *rich = qobject_cast<QTextEdit *>(target))
        return !rich->toPlainText().isEmpty();
    return false;
}

} // namespace

// The public constructors with an installation delegate here first, so the end handler and the
// window tracker are in place before any window is created. The end of the program is then only
// noted in m_ended.
Driver::Driver(WithoutInstallation)
{
    m_previousEndHandler = set_program_end_handler([this] { m_ended = true; });
    // Wrong passwords of an earlier test do not slow this one's logins.
    LoginThrottle::program().succeeded();
    m_shown = new ShowTracker;
}

Driver::Driver(const WindowTable *windows) : Driver(WithoutInstallation{})
{
    // An error here leaves m_data, m_globals, m_session and m_login null; tests have to ask
    // ready() before they use the accessors.
    if (!testdb::available()) {
        m_error = QStringLiteral("no database server for this run");
        return;
    }
    ConnectionSettings settings = testdb::installationSettings(m_dir.path());
    // Every driver gets an installation of its own.
    settings.databasePrefix += QStringLiteral("d%1_").arg(++g_installations);
    install(settings, windows);
}

Driver::Driver(const ConnectionSettings &settings, const WindowTable *windows)
    : Driver(WithoutInstallation{})
{
    // The prefix is taken as given here; the counter still has to rise because install() names the
    // data module after it.
    ++g_installations;
    install(settings, windows);
}

Startup &Driver::startProgram(const QString &settingsPath)
{
    m_startup = std::make_unique<Startup>(settingsPath, WindowTable::all());
    // Connected before start(), so a login window shown during the start is not missed. With
    // m_startup as the context object the connection ends together with it.
    QObject::connect(m_startup.get(), &Startup::loginShown, m_startup.get(), [this] {
        m_login = m_startup->loginWindow();
        m_attached = m_startup->session();
    });
    m_startup->start();
    return *m_startup;
}

bool Driver::firstStart(const QString &name, const QString &pw, const QString &maintenance,
                        Where where)
{
    if (stopped())
        return false;
    // The dialog has to be visible before the first type(), because controls are looked up in the
    // current window.
    if (!waitFor([this] { return window(QStringLiteral("FirstStartDialog")) != nullptr; }))
        return fail(QStringLiteral("no first-start dialog"), where);
    const std::pair<const char *, QString> boxes[] = {
        {"first_username", name},           {"first_password", pw},
        {"first_password_qr", pw},          {"maint_password", maintenance},
        {"maint_password_qr", maintenance},
    };
    for (const auto &[box, text] : boxes)
        if (!type(QString::fromLatin1(box), text, where))
            return false;
    if (!press(QStringLiteral("But_ok"), where))
        return false;
    // m_login stays null until loginShown has been handled, so both the pointer and the visibility
    // are tested.
    if (!waitFor([this] { return m_login && m_login->isVisible(); }))
        return fail(QStringLiteral("no login window after the first start (notices: %1)")
                        .arg(unreadNotices().join(QStringLiteral(" | "))),
                    where);
    return true;
}

// Each stage needs the one before: the databases must exist before the data module opens, and the
// first user must exist before anyone can log in. The first error is kept in m_error and ends the
// set-up, leaving the later members null.
void Driver::install(const ConnectionSettings &settings, const WindowTable *windows)
{
    m_settings = settings;
    auto installed = installation::initialise(m_settings);
    if (!installed) {
        m_error = installed.error();
        return;
    }
    m_data = std::make_unique<TData>(m_settings, QStringLiteral("driver%1").arg(g_installations));
    if (Status opened = m_data->open(); !opened) {
        m_error = opened.error();
        return;
    }
    m_globals = std::make_unique<Globals>(Globals::forThisComputer());
    m_session = std::make_unique<Session>(*m_data, *m_globals);
    if (Status users = create_first_users(m_data->Conn_zv(), *m_globals, userName(), password(),
                                          maintenancePassword());
        !users) {
        m_error = users.error();
        return;
    }
    // The driver owns this window through a raw new and deletes it in the destructor; the QPointer
    // turns null if the window goes away earlier.
    m_login = new TForm_user(*m_session, windows ? *windows : WindowTable::all());
    m_login->show();
    waitFor([this] { return m_login->isVisible(); });
    settle();
}

Driver::~Driver()
{
    // Windows first (the login window owns the main window), then the data module they use. A
    // started program takes its windows with it.
    if (m_startup) {
        // The attached session comes from the started program, so the pointer is dropped before
        // that program is destroyed.
        m_attached = nullptr;
        m_startup.reset();
    } else {
        // Does nothing when the window is already gone, since the QPointer then holds null.
        delete m_login.data();
    }
    // Dialogs a test left open would still be visible to the next driver's current() and window().
    // deleteLater() only posts the deletion; settle() carries it out.
    const auto leftovers = QApplication::topLevelWidgets();
    for (QWidget *w : leftovers)
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            w->deleteLater();
    settle();
    delete m_shown;
    // The session was built on references to the data module and the globals, so it goes before
    // both.
    m_session.reset();
    m_globals.reset();
    if (m_data)
        m_data->close();
    m_data.reset();
    // Restored last, because the handler in place until now refers to this driver and closing
    // windows may still call it.
    set_program_end_handler(std::move(m_previousEndHandler));
}

QString Driver::userName()
{
    return QStringLiteral("店长");
}

QString Driver::password()
{
    return QStringLiteral("pass-店长-1");
}

QString Driver::maintenancePassword()
{
    return QStringLiteral("maint-2024");
}

// The session of a started program takes precedence over the driver's own. One of the two must
// exist: call it after a successful installation or once the started program has shown its login
// window.
Session &Driver::session() const
{
    return m_attached ? *m_attached : *m_session;
}

Globals &Driver::globals() const
{
    return m_attached ? m_attached->globals() : *m_globals;
}

// Unlike session(), globals() and db(), this does not switch to a started program; it needs the
// driver's own installation.
TData &Driver::data() const
{
    return *m_data;
}

// Without a started program or a data module the result is an invalid connection, not a crash.
QSqlDatabase Driver::db() const
{
    if (m_attached)
        return m_attached->db();
    return m_data ? m_data->Conn_zv() : QSqlDatabase();
}

TForm_user *Driver::loginWindow() const
{
    return m_login;
}

TForm_zorvane *Driver::mainWindow() const
{
    return m_login ? m_login->mainWindow() : nullptr;
}

// The result is false so that a step can report and leave in one statement. The location comes
// from the step's default argument, which is evaluated at the call in the test.
bool Driver::fail(const QString &message, const Where &where) const
{
    QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
    return false;
}

// Also true after a failed set-up. query(), rows() and exec() ask only ready(), so they still
// reach the database after the test has failed.
bool Driver::stopped() const
{
    return QTest::currentTestFailed() || !ready();
}

void Driver::settle() const
{
    // processEvents() leaves deferred deletions alone here, so they are sent explicitly. Handling
    // one round can post new events, which the next rounds pick up.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool Driver::waitFor(const std::function<bool()> &condition, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline: one that already holds returns at once without
    // handling events, and even a timeout of 0 tests it once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool Driver::login(Where where)
{
    return loginAs(userName(), password(), where);
}

bool Driver::loginAs(const QString &name, const QString &pw, Where where)
{
    if (stopped())
        return false;
    if (!m_login || !m_login->isVisible())
        return fail(QStringLiteral("the login window is not shown"), where);
    if (!type(QStringLiteral("zv_username"), name, where) ||
        !type(QStringLiteral("zv_password"), pw, where) || !press(QStringLiteral("zv_ok"), where))
        return false;
    // Asked for after press(), since the login window is what hands out the main window.
    TForm_zorvane *main = mainWindow();
    if (!main || !waitFor([main] { return main->isVisible(); }))
        return fail(QStringLiteral("no main window after logging in as %1 (notices: %2)")
                        .arg(name, unreadNotices().join(QStringLiteral(" | "))),
                    where);
    // Activation can lag behind visibility. The result is ignored, so a main window that never
    // becomes active costs one second but does not fail the login.
    waitFor([main] { return QApplication::activeWindow() == main; }, 1000);
    return true;
}

bool Driver::open(const QString &item, Where where)
{
    if (stopped())
        return false;
    QAction *a = action(item);
    if (!a)
        return fail(QStringLiteral("no menu item %1").arg(item), where);
    QWidget *before = current();
    a->trigger();
    settle();
    QWidget *now = current();
    // Waits only if the item brought up another window. The lambda compares the pointer without
    // dereferencing it, so the window may close meanwhile.
    if (now && now != before)
        waitFor([now] { return QApplication::activeWindow() == now; }, 1000);
    return true;
}

QObject *Driver::findIn(QWidget *window, const QString &name)
{
    if (!window)
        return nullptr;
    if (window->objectName() == name)
        return window;
    // Widgets win over actions of the same name; both searches include nested children.
    if (QWidget *w = window->findChild<QWidget *>(name))
        return w;
    return window->findChild<QAction *>(name);
}

// A modal window comes first because it blocks the others. The active window is next, and the
// tracker answers when the application has no active window.
QWidget *Driver::current() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_shown->newestVisible();
}

QString Driver::currentName() const
{
    QWidget *w = current();
    return w ? w->objectName() : QStringLiteral("(no window)");
}

QWidget *Driver::window(const QString &name) const
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QAction *Driver::action(const QString &name) const
{
    TForm_zorvane *main = mainWindow();
    return main ? main->action(name) : nullptr;
}

// A name that belongs to an action fails here as well, since an action is not a widget; press()
// therefore calls findIn() directly.
QWidget *Driver::control(const QString &name, const Where &where) const
{
    QObject *o = findIn(current(), name);
    if (auto *w = qobject_cast<QWidget *>(o))
        return w;
    fail(QStringLiteral("no control %1 in %2").arg(name, currentName()), where);
    return nullptr;
}

bool Driver::type(const QString &name, const QString &text, Where where)
{
    if (stopped())
        return false;
    QWidget *w = control(name, where);
    if (!w)
        return false;
    QWidget *target = typingTarget(w);
    if (!target)
        return fail(QStringLiteral("%1 takes no typing").arg(name), where);
    if (!target->isEnabled())
        return fail(QStringLiteral("%1 is disabled").arg(name), where);
    target->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first character replaces the old text: typing "ab" over "xyz"
    // gives "a", then "ab".
    selectAllText(target);
    // An empty text sends no character that could replace the selection, so Backspace clears it.
    // An already empty box gets no key at all.
    if (text.isEmpty() && hasText(target))
        QTest::keyClick(target, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, keyOf(c), QString(c), Qt::NoModifier);
    settle();
    return true;
}

bool Driver::key(const QString &name, int keyCode, Qt::KeyboardModifiers modifiers, Where where)
{
    if (stopped())
        return false;
    QWidget *w = control(name, where);
    if (!w)
        return false;
    // Keys go where the user's keyboard sends them: into the text box of a combo or spin box.
    QWidget *target = w;
    if (QWidget *text = typingTarget(w); text && text != w)
        target = text;
    // A grid's keys are handled by the table view inside it, so the focus and the key go there.
    if (auto *grid = qobject_cast<FooterGrid *>(w))
        target = grid->view();
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, Qt::Key(keyCode), modifiers);
    settle();
    return true;
}

bool Driver::press(const QString &control, Where where)
{
    if (stopped())
        return false;
    QObject *o = findIn(current(), control);
    if (!o)
        return fail(QStringLiteral("no control %1 in %2").arg(control, currentName()), where);
    // A hidden or disabled control gives false without failing the test, so a test can assert that
    // something cannot be pressed. An unknown name does fail it.
    if (auto *button = qobject_cast<QAbstractButton *>(o)) {
        if (!button->isVisible() || !button->isEnabled())
            return false;
        button->click();
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        if (!a->isEnabled())
            return false;
        a->trigger();
    } else {
        return fail(QStringLiteral("%1 cannot be pressed").arg(control), where);
    }
    settle();
    // The click may have closed or opened a window, so the current one is looked up again. It gets
    // up to 200 ms to become active; a timeout is ignored.
    if (QWidget *now = current())
        waitFor([now] { return QApplication::activeWindow() == now; }, 200);
    return true;
}

QStringList Driver::unreadNotices() const
{
    QStringList out;
    const auto &boxes = m_messages.boxes();
    // Reads from the first unread box without moving m_readBoxes, so calling this does not use up
    // notices.
    for (qsizetype i = m_readBoxes; i < boxes.size(); ++i)
        if (boxes[i].type == RecordingMessageHook::Box::Notice)
            out << boxes[i].text;
    return out;
}

bool Driver::expectNotice(const QString &text, Where where)
{
    if (stopped())
        return false;
    const auto &boxes = m_messages.boxes();
    auto nextNotice = [&]() -> qsizetype {
        for (qsizetype i = m_readBoxes; i < boxes.size(); ++i)
            if (boxes[i].type == RecordingMessageHook::Box::Notice)
                return i;
        return -1;
    };
    waitFor([&] { return nextNotice() >= 0; }, 2000);
    const qsizetype at = nextNotice();
    if (at < 0)
        return fail(QStringLiteral("expected the notice \"%1\", but none was shown").arg(text),
                    where);
    // Moves past the notice and whatever confirmations or input boxes came before it. With the
    // boxes Confirm, Notice A, Notice B and m_readBoxes at 0, A is found at 1, m_readBoxes becomes
    // 2 and the next call finds B.
    m_readBoxes = at + 1;
    if (boxes[at].text != text)
        return fail(
            QStringLiteral("expected the notice \"%1\", got \"%2\"").arg(text, boxes[at].text),
            where);
    return true;
}

QVariant Driver::cell(const QString &grid, int row, const QString &field, Where where)
{
    if (stopped())
        return {};
    auto *g = find<FooterGrid>(grid);
    if (!g) {
        fail(QStringLiteral("no grid %1 in %2").arg(grid, currentName()), where);
        return {};
    }
    // Rows count from 0, so a grid with 3 rows accepts 0 to 2. Each failed check returns an
    // invalid QVariant.
    if (row < 0 || row >= g->rowCount()) {
        fail(QStringLiteral("grid %1 has %2 rows, no row %3").arg(grid).arg(g->rowCount()).arg(row),
             where);
        return {};
    }
    if (!g->fields().contains(field, Qt::CaseInsensitive)) {
        fail(QStringLiteral("grid %1 has no field %2").arg(grid, field), where);
        return {};
    }
    return g->value(row, field);
}

QVariant Driver::query(const QString &statement, const QVariantList &values, Where where)
{
    if (!ready())
        return {};
    // A failed statement fails the test and gives an invalid value.
    auto v = sql::scalar(db(), statement, values);
    if (!v) {
        fail(v.error(), where);
        return {};
    }
    return *v;
}

QList<QVariantList> Driver::rows(const QString &statement, const QVariantList &values, Where where)
{
    QList<QVariantList> out;
    if (!ready())
        return out;
    auto q = sql::exec(db(), statement, values);
    if (!q) {
        fail(q.error(), where);
        return out;
    }
    while (q->next()) {
        QVariantList row;
        // The column count comes from the result itself, so each inner list holds the values in
        // the order of the statement's columns.
        const int n = q->record().count();
        for (int i = 0; i < n; ++i)
            row << q->value(i);
        out << row;
    }
    return out;
}

bool Driver::exec(const QString &statement, const QVariantList &values, Where where)
{
    if (!ready())
        return false;
    auto q = sql::exec(db(), statement, values);
    return q ? true : fail(q.error(), where);
}
