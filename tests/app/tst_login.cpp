/*
 * Drives the login window and the start-up sequence as a user would, through the Driver's typing,
 * keys and buttons, then checks windows, notices, globals and database rows. Tests that leave the
 * installation as it was share one Driver made in initTestCase; those that log in, switch account
 * sets or end the program build their own. The start-up tests take a Driver without an
 * installation and run Startup on a settings file in a temporary folder. A notice counts as unread
 * until expectNotice takes it, so several tests end by checking that none is left over.
 */
#include "ConnectionSettings.h"
#include "ConnectionSettingsDialog.h"
#include "Driver.h"
#include "FirstStartDialog.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Installation.h"
#include "Modal.h"
#include "Passwords.h"
#include "RightCodes.h"
#include "Schema.h"
#include "Session.h"
#include "Sql.h"
#include "Startup.h"
#include "TData.h"
#include "TForm_account.h"
#include "TForm_user.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "UserAccounts.h"
#include "WindowTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Shared by initTestCase, which stores this user as not valid, and the last row of
// refusedLogins_data, which logs in with the right password. Only the "×" mark can then be the
// cause of the refusal.
const QString kDisabledUser = QStringLiteral("停用员工");
const QString kDisabledPassword = QStringLiteral("off-1");

// Adds a user to the current account set of `db`.
Status addUser(const QSqlDatabase &db, const QString &code, const QString &name,
               const QString &password, const QString &valid, const QString &othersDocs,
               const QString &rights = QString())
{
    // The values bind by position, so the list must keep the order of the columns. CJGLY_BS is
    // fixed at "*N*", the mark of an ordinary user; the super administrator's row carries "*Y*".
    // The password goes in hashed, as password_verify expects to find it in MM.
    return Status::from(sql::exec(
        db,
        QStringLiteral(
            "INSERT INTO TableUsers (DM, MC, MM, SYXT_YESNO, GLY_YESNO, CJGLY_BS, QX, oper_zv) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {code, name, password_hash(password), valid, othersDocs, QStringLiteral("*N*"), rights,
         QStringLiteral("@ZORVANE@")}));
}

// Registers and creates another account set of the installation, with one user of its own.
Status addAccountSet(Driver &d, const QString &database, const QString &name,
                     const QString &visibility, const QString &userName)
{
    // The driver's own server parameters put the new database on the same engine as the
    // installation that will list it.
    const ServerParams params = d.settings().serverParams();
    if (Status s = connection::create(params, database); !s)
        return s;
    // The connection name comes from the database name, for example "setup-zvqpdata1", so calls
    // for different databases do not share a connection.
    const QString conn = QStringLiteral("setup-") + database;
    // The lambda limits the life of `db`: Qt expects no QSqlDatabase handle to be in use when its
    // connection is removed, so the handle must be gone before the close below. Its early returns
    // leave only the lambda, so the connection is closed after a failure too.
    Status s = [&]() -> Status {
        auto db = connection::open(params, database, conn);
        if (!db)
            return Status::failure(db.error());
        // The database has just been created, so the schema has to be in place before a row can go
        // into TableUsers.
        if (Status e = schema::ensureCurrent(*db); !e)
            return e;
        // The user's password is "pw-" followed by the name, and both marks are "√": valid, and
        // allowed to see the documents of others.
        return addUser(*db, QStringLiteral("01"), userName, QStringLiteral("pw-") + userName,
                       QStringLiteral("√"), QStringLiteral("√"));
    }();
    connection::close(conn);
    // The set is registered only once its database is complete. A failure before this point leaves
    // no row in the registry, though the database itself is not dropped.
    if (!s)
        return s;
    // The row goes through the registry connection, not the new database. ztconn is built as
    // "database=" plus the name, so "zvqpdata1" gives "database=zvqpdata1", the text accountSets
    // later expects in AccountSetConn.
    return Status::from(sql::exec(
        d.data().Conn_zvzt(),
        QStringLiteral(
            "INSERT INTO SystemAccountSet (ztmc, ztconn, cjsj, sjkmc, ztsm, ztbs, sjkbs, oper_zv) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {name, QString(QStringLiteral("database=") + database),
         QStringLiteral("2024-05-01 09:00:00"), database, QStringLiteral("测试帐套"), visibility,
         QStringLiteral("NO"), QStringLiteral("@ZORVANE@")}));
}

// Settings of a new installation of its own on this run's engine, in the folder.
ConnectionSettings newInstallation(const QTemporaryDir &dir, const QString &prefix)
{
    // The folder lies inside the caller's QTemporaryDir, which deletes its contents when
    // destroyed, so `dir` has to outlive the use of these settings.
    return testdb::installationSettings(dir.filePath(QStringLiteral("work")), prefix);
}

// Returns the entries of the user box in display order. The box is looked up under the login
// window, so this also works while another window is the current one; the login window must exist
// and have a box of that name.
QStringList listedUsers(Driver &d)
{
    auto *box = d.loginWindow()->findChild<QComboBox *>(QStringLiteral("zv_username"));
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Logging in, the account-set chooser, the first start and the connection settings.
class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these two by name, once before the first test and once after the last, and
    // does not count them as tests.
    void initTestCase();
    void cleanupTestCase();

    void userList();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs
    // that test once for each row. Renaming one of the two breaks the pairing.
    void refusedLogins_data();
    void refusedLogins();
    void successfulLogin();
    void keysMoveAndLogIn();
    void ownDocuments_data();
    void ownDocuments();
    void superAdministrator();
    void cancelEndsProgram_data();
    void cancelEndsProgram();
    void accountSets();
    void firstUsers();
    void maintenancePassword();
    void firstStartDialog();
    void wrongSettingsAskAgain();
    void settingsDialogKeepsPassword();
    void settingsFromLoginWindow();

private:
    std::unique_ptr<Driver> m_shared; // for what leaves the installation as it was
};

// Qt Test runs none of the tests if this function fails, so they can rely on m_shared being ready
// and on the two users added here.
void TestLogin::initTestCase()
{
    m_shared = std::make_unique<Driver>();
    QVERIFY2(m_shared->ready(), qPrintable(m_shared->setupError()));
    // The two users differ in opposite ways. The first is not valid but may see the documents of
    // others; the second is valid but sees only his own. A mix-up of the two columns would
    // therefore show in the user list.
    SHOP_VERIFY_OK(addUser(m_shared->db(), QStringLiteral("07"), kDisabledUser, kDisabledPassword,
                           QStringLiteral("×"), QStringLiteral("√")));
    SHOP_VERIFY_OK(addUser(m_shared->db(), QStringLiteral("08"), QStringLiteral("收银员"),
                           QStringLiteral("cash-1"), QStringLiteral("√"), QStringLiteral("×")));
    // The rows were written straight into the database, so the login window has to read its list
    // again to offer the new valid user.
    m_shared->loginWindow()->reloadUsers();
}

// Ends the shared driver within the test run instead of with the test object, because widgets have
// to be destroyed before QApplication is.
void TestLogin::cleanupTestCase()
{
    m_shared.reset();
}

// Relies on the rows from initTestCase: of the driver's user, the disabled one and the cashier,
// two must be listed.
void TestLogin::userList()
{
    // Valid ordinary users in the order they were made; neither the disabled user nor the
    // super administrator is listed.
    QCOMPARE(listedUsers(*m_shared), QStringList({Driver::userName(), QStringLiteral("收银员")}));
    QCOMPARE(m_shared->loginWindow()->windowTitle(), QStringLiteral("Zorvane软件(用户登录)"));
    // Until another set is chosen, the database name also serves as the name of the account set.
    // In accountSets the two differ, "zvqpdata1" against "分店帐套".
    QCOMPARE(m_shared->globals().AccountSetDb, QStringLiteral("zvqpdata"));
    QCOMPARE(m_shared->globals().AccountSetName, QStringLiteral("zvqpdata"));
}

// The rows fall into two groups. Blank input is named in the notice, puts the focus in the box at
// fault and leaves the input alone. Input that fails the login check gives one and the same text
// whatever the cause, returns the focus to the user box and empties both boxes.
void TestLogin::refusedLogins_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("cleared");
    const QString title = TForm_user::applicationTitle();
    const QString wrong = QStringLiteral("您输入的用户或密码不正确？");
    const QString app = QStringLiteral("Zorvane软件");
    // Three blanks count as an empty user name, so the notice is about the user although a
    // password was given.
    QTest::newRow("blank user") << "   "
                                << "x"
                                << "【用户】不能为空！" << title << "zv_username" << false;
    QTest::newRow("blank password") << Driver::userName() << ""
                                    << "【密码】不能为空！" << title << "zv_password" << false;
    QTest::newRow("password of blanks") << Driver::userName() << "   "
                                        << "【密码】不能为空！" << title << "zv_password" << false;
    QTest::newRow("wrong password")
        << Driver::userName() << "wrong" << wrong << app << "zv_username" << true;
    // This is the cashier's real password from initTestCase. The row shows that name and password
    // must match in the same user record, not merely both exist.
    QTest::newRow("password of another user")
        << Driver::userName() << "cash-1" << wrong << app << "zv_username" << true;
    QTest::newRow("unknown user") << "没有这个人" << Driver::password() << wrong << app
                                  << "zv_username" << true;
    // Name and password are both right here, yet the answer is the same as for an unknown user.
    QTest::newRow("invalid user ×")
        << kDisabledUser << kDisabledPassword << wrong << app << "zv_username" << true;
}

// The rows run one after the other on the shared driver, so each refusal has to leave the login
// window ready for another attempt.
void TestLogin::refusedLogins()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, notice);
    QFETCH(QString, caption);
    QFETCH(QString, focus);
    QFETCH(bool, cleared);
    Driver &d = *m_shared;
    QVERIFY(d.type(QStringLiteral("zv_username"), user));
    QVERIFY(d.type(QStringLiteral("zv_password"), password));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    // This marks the notice as read; the box stays in the message record, which is why its caption
    // and icon can still be compared below.
    QVERIFY(d.expectNotice(notice));
    QCOMPARE(d.messages().boxes().last().caption, caption);
    QCOMPARE(d.messages().boxes().last().icon, MessageIcon::Information);
    // No widget may have the focus at all. An empty name then makes the comparison fail with a
    // readable message instead of a crash on a null pointer.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
             focus);
    auto *box = d.find<QComboBox>(QStringLiteral("zv_username"));
    auto *pw = d.find<QLineEdit>(QStringLiteral("zv_password"));
    // Boxes are emptied only when the login check itself failed. In the "blank user" row, for
    // example, the password "x" must still be there.
    if (cleared) {
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(pw->text(), QString());
    } else {
        QCOMPARE(pw->text(), password);
    }
    // A refused login must not take effect halfway: the login window stays, the main window stays
    // hidden and no user is set in the globals.
    QVERIFY(d.loginWindow()->isVisible());
    QVERIFY(!d.mainWindow()->isVisible());
    QCOMPARE(d.globals().CurrentUserName, QString());
    QCOMPARE(d.unreadNotices(), QStringList());
}

// Uses a driver of its own, because a login sets the globals and opens the main window, and
// refusedLogins needs both untouched on the shared one.
void TestLogin::successfulLogin()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(!d.loginWindow()->isVisible());
    QVERIFY(d.mainWindow()->isVisible());
    // The main window is modal, and once the login window is hidden it must also be the one the
    // driver works on.
    QVERIFY(d.mainWindow()->isModal());
    QCOMPARE(d.current(), d.mainWindow());
    const Globals &g = d.globals();
    QCOMPARE(g.CurrentUserCode, QStringLiteral("01"));
    QCOMPARE(g.CurrentUserName, Driver::userName());
    QCOMPARE(g.UserRights, all_rights_text());
    QVERIFY(!g.OwnDocsOnly);
    QCOMPARE(d.unreadNotices(), QStringList());
}

// Goes through the login without pressing a button: Return in the user box moves on, and Return in
// the password box logs in.
void TestLogin::keysMoveAndLogIn()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.type(QStringLiteral("zv_username"), Driver::userName()));
    QVERIFY(d.key(QStringLiteral("zv_username"), Qt::Key_Return));
    QCOMPARE(QApplication::focusWidget(), d.find(QStringLiteral("zv_password")));
    // Left at the start of the password box goes back to the user box.
    QVERIFY(d.key(QStringLiteral("zv_password"), Qt::Key_Left));
    QCOMPARE(QApplication::focusWidget(), d.find(QStringLiteral("zv_username")));
    // The password box was empty so far, which put the cursor at its start for the Left key above.
    // It is filled only now.
    QVERIFY(d.type(QStringLiteral("zv_password"), Driver::password()));
    QVERIFY(d.key(QStringLiteral("zv_password"), Qt::Key_Return));
    QVERIFY(d.waitFor([&] { return d.mainWindow()->isVisible(); }));
    QCOMPARE(d.globals().CurrentUserName, Driver::userName());
}

// The column says whether the user may see the documents of others, while the expected flag says
// he sees only his own, so "√" goes with false.
void TestLogin::ownDocuments_data()
{
    QTest::addColumn<QString>("othersDocs");
    QTest::addColumn<bool>("ownOnly");
    QTest::newRow("√ sees everyone's") << "√" << false;
    QTest::newRow("× sees his own") << "×" << true;
}

// Follows one column of the user row into the globals and on to the condition that limits document
// queries.
void TestLogin::ownDocuments()
{
    QFETCH(QString, othersDocs);
    QFETCH(bool, ownOnly);
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    SHOP_VERIFY_OK(addUser(d.db(), QStringLiteral("09"), QStringLiteral("业务员"),
                           QStringLiteral("sales-1"), QStringLiteral("√"), othersDocs,
                           QStringLiteral("*zv90*")));
    QVERIFY(d.loginAs(QStringLiteral("业务员"), QStringLiteral("sales-1")));
    const Globals &g = d.globals();
    QCOMPARE(g.CurrentUserCode, QStringLiteral("09"));
    QCOMPARE(g.OwnDocsOnly, ownOnly);
    // Condition and values have to stay in step, one placeholder for one value. With "×" they are
    // "oper_no = ?" and the user's code "09"; with "√" both are empty, so nothing is limited.
    QCOMPARE(g.ownDocsCondition(), ownOnly ? QStringLiteral("oper_no = ?") : QString());
    QCOMPARE(g.ownDocsValues(), ownOnly ? QVariantList{QStringLiteral("09")} : QVariantList());
    QCOMPARE(g.UserRights, QStringLiteral("*zv90*"));
    // The user holds the single right "*zv90*". It opens one item and leaves its neighbour closed,
    // so the menu follows the rights text item by item.
    QVERIFY(d.action(QStringLiteral("XS_A"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XS_C"))->isEnabled());
}

// The super administrator is left out of the user list but still passes the login check. Unlike
// the first user, whose rights hold every code, he gets an empty rights text.
void TestLogin::superAdministrator()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(!listedUsers(d).contains(super_administrator_name()));
    // Typed by name, with the maintenance password.
    QVERIFY(d.loginAs(super_administrator_name(), Driver::maintenancePassword()));
    QCOMPARE(d.globals().CurrentUserName, super_administrator_name());
    // He holds no menu rights: every guarded item is disabled, the others are not.
    QCOMPARE(d.globals().UserRights, QString());
    QVERIFY(!d.action(QStringLiteral("XT_A"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XS_A"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("XT_G"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("BZ_A"))->isEnabled());
}

// The number picks the branch in cancelEndsProgram: 0 presses the button, 1 sends Esc and the
// remaining value closes the window.
void TestLogin::cancelEndsProgram_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("取 消") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

// Each row ends the program, so each needs a new driver.
void TestLogin::cancelEndsProgram()
{
    QFETCH(int, way);
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    if (way == 0)
        QVERIFY(d.press(QStringLiteral("zv_exit")));
    else if (way == 1)
        QVERIFY(d.key(QStringLiteral("TForm_user"), Qt::Key_Escape));
    else
        d.loginWindow()->close();
    // All three ways must lead to the same end, so the check is shared.
    QVERIFY(d.ended());
}

// Switches from the built-in set to a branch and back, checking after each choice that the working
// connection, the globals and the user list move together.
void TestLogin::accountSets()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    // With the built-in set there are now three sets, one of them hidden: the chooser must list
    // two at first and three after the key combination.
    SHOP_VERIFY_OK(addAccountSet(d, QStringLiteral("zvqpdata1"), QStringLiteral("分店帐套"),
                                 QStringLiteral("显示"), QStringLiteral("分店员")));
    SHOP_VERIFY_OK(addAccountSet(d, QStringLiteral("zvqpdata2"), QStringLiteral("隐藏帐套"),
                                 QStringLiteral("隐藏"), QStringLiteral("隐藏员")));
    // Leaves half-typed text in both boxes, so that the later checks for empty boxes prove that
    // choosing a set clears them.
    QVERIFY(d.type(QStringLiteral("zv_username"), QStringLiteral("半截")));
    QVERIFY(d.type(QStringLiteral("zv_password"), QStringLiteral("半截")));

    QVERIFY(d.press(QStringLiteral("zv_account")));
    // The cast gives null unless the current window really is the chooser, so the next check also
    // guards the calls after it.
    auto *chooser = qobject_cast<TForm_account *>(d.current());
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), QStringLiteral("选择帐套"));
    QCOMPARE(chooser->opener(), TForm_account::Opener::Login);
    QCOMPARE(chooser->pos(), d.loginWindow()->frameGeometry().topLeft());
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh_zt"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(d.cell(QStringLiteral("GridEh_zt"), 0, QStringLiteral("ztmc")).toString(),
             QStringLiteral("zvqpdata"));
    QCOMPARE(d.cell(QStringLiteral("GridEh_zt"), 1, QStringLiteral("ztmc")).toString(),
             QStringLiteral("分店帐套"));
    QCOMPARE(grid->columnFields(), QStringList({"ztmc", "cjsj", "ztsm"}));

    // Ctrl+Alt+F12 shows the hidden set too.
    QVERIFY(d.key(QStringLiteral("GridEh_zt"), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(d.cell(QStringLiteral("GridEh_zt"), 2, QStringLiteral("ztmc")).toString(),
             QStringLiteral("隐藏帐套"));

    // Choosing the branch set re-points the working connection and reloads the user list.
    grid->setCurrentRow(1);
    QVERIFY(d.key(QStringLiteral("GridEh_zt"), Qt::Key_Return));
    // The chooser must be gone before the results are read, since the choice is made through its
    // window.
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_account")); }));
    QCOMPARE(d.data().currentDatabase(), QStringLiteral("zvqpdata1"));
    QCOMPARE(d.globals().AccountSetDb, QStringLiteral("zvqpdata1"));
    QCOMPARE(d.globals().AccountSetName, QStringLiteral("分店帐套"));
    QCOMPARE(d.globals().AccountSetConn, QStringLiteral("database=zvqpdata1"));
    // The list now comes from the branch database, which holds only the user that addAccountSet
    // put there.
    QCOMPARE(listedUsers(d), QStringList({QStringLiteral("分店员")}));
    QCOMPARE(d.find<QComboBox>(QStringLiteral("zv_username"))->currentText(), QString());
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("zv_password"))->text(), QString());
    // Asks the window for its own focus child, which does not depend on the window being the
    // active one, as QApplication::focusWidget() does.
    QCOMPARE(d.loginWindow()->focusWidget(), d.find(QStringLiteral("zv_username")));
    // The registry connection stays on the first database.
    QCOMPARE(
        sql::scalar(d.data().Conn_zvzt(), QStringLiteral("SELECT count(*) FROM SystemAccountSet"))
            ->toInt(),
        3);
    // The working connection is now on the branch database. Its SystemAccountSet table exists but
    // is empty, because addAccountSet writes registrations through the registry connection only.
    QCOMPARE(d.query(QStringLiteral("SELECT count(*) FROM SystemAccountSet")).toInt(), 0);

    // The first set's user is unknown here; the branch's user logs in.
    QVERIFY(d.type(QStringLiteral("zv_username"), Driver::userName()));
    QVERIFY(d.type(QStringLiteral("zv_password"), Driver::password()));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("您输入的用户或密码不正确？")));

    // Back to the built-in set: the connection returns to the first database.
    QVERIFY(d.press(QStringLiteral("zv_account")));
    // The grid has to be looked up again, because the earlier pointer belonged to the chooser that
    // was closed.
    grid = d.find<FooterGrid>(QStringLiteral("GridEh_zt"));
    // Two rows again: showing the hidden set lasts only for the chooser in which the keys were
    // pressed.
    QCOMPARE(grid->rowCount(), 2);
    grid->setCurrentRow(0);
    QVERIFY(d.key(QStringLiteral("GridEh_zt"), Qt::Key_Return));
    d.settle();
    QCOMPARE(d.data().currentDatabase(), QStringLiteral("zvqpdata"));
    QCOMPARE(listedUsers(d), QStringList({Driver::userName()}));

    // Esc closes the chooser without a choice.
    QVERIFY(d.press(QStringLiteral("zv_account")));
    QVERIFY(d.key(QStringLiteral("TForm_account"), Qt::Key_Escape));
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_account")); }));
    // Leaving the chooser with Esc keeps the set chosen before.
    QCOMPARE(d.data().currentDatabase(), QStringLiteral("zvqpdata"));

    // A login after switching away and back must work as if the set had never changed, and the
    // status text names the built-in set again.
    QVERIFY(d.loginAs(Driver::userName(), Driver::password()));
    QCOMPARE(d.find<QLabel>(QStringLiteral("status_user"))->text(),
             QStringLiteral("当前帐套：zvqpdata    用户名：") + Driver::userName() +
                 QStringLiteral("  "));
    QCOMPARE(d.unreadNotices(), QStringList());
}

// Tests the functions behind the dialogs directly on an open database, without any window.
void TestLogin::firstUsers()
{
    // Declared first so that it is destroyed last, after TData has let go of the files in the
    // folder.
    QTemporaryDir dir;
    ConnectionSettings settings = testdb::installationSettings(dir.path());
    // Extends the prefix already in the settings instead of replacing it, which keeps these
    // databases apart from those of other tests that share it.
    settings.databasePrefix += QStringLiteral("first_");
    // The databases have to be set up before TData can open them.
    SHOP_VERIFY_OK(installation::initialise(settings));
    TData data(settings, QStringLiteral("first"));
    SHOP_VERIFY_OK(data.open());
    Globals g = Globals::forThisComputer();
    const QSqlDatabase db = data.Conn_zv();

    QCOMPARE(*has_users(db, g), false);
    // Bad input is refused and leaves nothing behind.
    QVERIFY(
        !create_first_users(db, g, QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("m")));
    // Each call spoils one argument: blank name, empty password, empty maintenance password, and
    // the name reserved for the super administrator.
    QVERIFY(!create_first_users(db, g, QStringLiteral("甲"), QString(), QStringLiteral("m")));
    QVERIFY(!create_first_users(db, g, QStringLiteral("甲"), QStringLiteral("a"), QString()));
    QVERIFY(!create_first_users(db, g, super_administrator_name(), QStringLiteral("a"),
                                QStringLiteral("m")));
    // The check after the refusals matters because two users are created together: a late refusal
    // must not leave the first one behind.
    QCOMPARE(*has_users(db, g), false);

    // Blanks around the name are trimmed, so " 老板 " is stored as "老板", which the first row below
    // confirms.
    SHOP_VERIFY_OK(create_first_users(db, g, QStringLiteral(" 老板 "), QStringLiteral("boss-1"),
                                      QStringLiteral("m-1")));
    QCOMPARE(*has_users(db, g), true);
    // The columns are read by position below, from 0 for DM to 7 for MM. Sorting by id puts the
    // ordinary user first and the super administrator second.
    auto q = sql::exec(
        db, QStringLiteral(
                "SELECT DM, MC, MC_JM, SYXT_YESNO, GLY_YESNO, CJGLY_BS, QX, MM FROM TableUsers "
                "ORDER BY id"));
    SHOP_VERIFY_OK(q);
    QVERIFY(q->next());
    QCOMPARE(q->value(1).toString(), QStringLiteral("老板"));
    QCOMPARE(q->value(2).toString(), QStringLiteral("LB"));
    QCOMPARE(q->value(3).toString(), QStringLiteral("√"));
    QCOMPARE(q->value(4).toString(), QStringLiteral("√"));
    QCOMPARE(q->value(5).toString(), QStringLiteral("*N*"));
    // Every right code in the order of the rights pages.
    QCOMPARE(q->value(6).toString(), all_rights_text());
    // The order is not numeric: zv9 and zv10 stand between zv3 and zv4. Sorting the codes would
    // break this check.
    QVERIFY(
        q->value(6).toString().startsWith(QStringLiteral("*zv1*,*zv2*,*zv3*,*zv9*,*zv10*,*zv4*")));
    QVERIFY(q->value(6).toString().endsWith(QStringLiteral("*zv400*,*zv401*,*zv402*")));
    // Codes are joined by single commas, so there is one comma fewer than there are codes; three
    // codes would give two.
    QCOMPARE(q->value(6).toString().count(u','), right_codes().size() - 1);
    // The stored text is a hash, so it is checked with password_verify and not compared with the
    // password.
    QVERIFY(password_verify(q->value(7).toString(), QStringLiteral("boss-1")));
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toString(), super_administrator_code());
    QCOMPARE(q->value(1).toString(), super_administrator_name());
    QCOMPARE(q->value(5).toString(), QStringLiteral("*Y*"));
    // The super administrator's row has no rights text, which is why superAdministrator finds his
    // guarded menu items disabled.
    QCOMPARE(q->value(6).toString(), QString());
    QVERIFY(password_verify(q->value(7).toString(), QStringLiteral("m-1")));
    // A third row would mean that one of the refused calls had left something in the table.
    QVERIFY(!q->next());

    // Only a new installation gets first users.
    QVERIFY(
        !create_first_users(db, g, QStringLiteral("乙"), QStringLiteral("b"), QStringLiteral("m")));
    QCOMPARE(sql::scalar(db, QStringLiteral("SELECT count(*) FROM TableUsers"))->toInt(), 2);

    // The login check: by name and password, valid users only.
    auto boss = check_login(db, g, QStringLiteral("老板"), QStringLiteral("boss-1"));
    // The result has two layers. The outer one tells whether the check could be run, the inner one
    // whether a user matched, so a wrong password is a successful check without a value.
    SHOP_VERIFY_OK(boss);
    QVERIFY(boss->has_value());
    QCOMPARE((*boss)->code, QStringLiteral("01"));
    QVERIFY(!(*boss)->superAdministrator);
    QVERIFY(!check_login(db, g, QStringLiteral("老板"), QStringLiteral("boss-2"))->has_value());
    // The name is compared as given: a trailing blank is not forgiven here, although
    // create_first_users trims it.
    QVERIFY(!check_login(db, g, QStringLiteral("老板 "), QStringLiteral("boss-1"))->has_value());
    auto super = check_login(db, g, super_administrator_name(), QStringLiteral("m-1"));
    QVERIFY(super->has_value() && (*super)->superAdministrator);
    data.close();
}

// Checks the maintenance password against the set's own super administrator first, then against
// that of the installation for a set that has none.
void TestLogin::maintenancePassword()
{
    Driver &d = *m_shared;
    const QSqlDatabase db = d.db();
    QCOMPARE(*check_maintenance_password(db, d.globals(), Driver::maintenancePassword()), true);
    QCOMPARE(*check_maintenance_password(db, d.globals(), QStringLiteral("wrong")), false);
    QCOMPARE(*check_maintenance_password(db, d.globals(), QString()), false);
    // A user's login password is not the maintenance password.
    QCOMPARE(*check_maintenance_password(db, d.globals(), Driver::password()), false);

    // An account set without a super administrator of its own falls back on the installation's.
    const ServerParams params = d.settings().serverParams();
    // The database is created but not registered as an account set, so the shared driver's list of
    // sets stays as it was.
    SHOP_VERIFY_OK(connection::create(params, QStringLiteral("zvqpdata5")));
    {
        // The block ends the life of `other` before its connection is closed by name below.
        auto other = connection::open(params, QStringLiteral("zvqpdata5"), QStringLiteral("maint"));
        SHOP_VERIFY_OK(other);
        // This creates the tables but no users, which is just the case of a set without a super
        // administrator.
        SHOP_VERIFY_OK(schema::ensureCurrent(*other));
        QCOMPARE(*check_maintenance_password(*other, d.globals(), Driver::maintenancePassword(),
                                             d.data().Conn_zvzt()),
                 true);
        QCOMPARE(*check_maintenance_password(*other, d.globals(), QStringLiteral("wrong"),
                                             d.data().Conn_zvzt()),
                 false);
        // Without the registry connection as last argument there is nothing to fall back on, so
        // even the right password is refused.
        QCOMPARE(*check_maintenance_password(*other, d.globals(), Driver::maintenancePassword()),
                 false);
    }
    connection::close(QStringLiteral("maint"));
}

void TestLogin::firstStartDialog()
{
    // A new installation: no registry database yet. Start-up sets it up, asks for the first
    // users, then shows the login window.
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    // Only settings exist at this point, and start-up has to create the databases itself.
    ConnectionSettings settings = newInstallation(dir, QStringLiteral("start_"));
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(path));

    Startup startup(path, WindowTable::all());
    // The spy has to be connected before start(), because the signal can be sent before that call
    // returns.
    QSignalSpy loginShown(&startup, &Startup::loginShown);
    startup.start();
    QVERIFY(d.waitFor([&] { return d.window(QStringLiteral("FirstStartDialog")); }));
    QCOMPARE(d.current()->objectName(), QStringLiteral("FirstStartDialog"));

    // All boxes are still empty, and the name is what the notice asks for. The steps below fix one
    // problem at a time, so each press reaches the next check: name, password pair, then
    // maintenance password pair.
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户名称】不能为空！")));
    QVERIFY(d.type(QStringLiteral("first_username"), QStringLiteral("老板")));
    QVERIFY(d.type(QStringLiteral("first_password"), QStringLiteral("boss-1")));
    QVERIFY(d.type(QStringLiteral("first_password_qr"), QStringLiteral("boss-2")));
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户密码】和【确认密码】不一致！")));
    // After a mismatch the password box is emptied, so the password has to be typed again and not
    // just its confirmation.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("first_password"))->text(), QString());
    QVERIFY(d.type(QStringLiteral("first_password"), QStringLiteral("boss-1")));
    QVERIFY(d.type(QStringLiteral("first_password_qr"), QStringLiteral("boss-1")));
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【维护密码】不能为空！")));
    QVERIFY(d.type(QStringLiteral("maint_password"), QStringLiteral("m-1")));
    QVERIFY(d.type(QStringLiteral("maint_password_qr"), QStringLiteral("m-2")));
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【维护密码】和【确认维护密码】不一致！")));
    QVERIFY(d.type(QStringLiteral("maint_password"), QStringLiteral("m-1")));
    QVERIFY(d.type(QStringLiteral("maint_password_qr"), QStringLiteral("m-1")));
    QVERIFY(d.press(QStringLiteral("But_ok")));

    QVERIFY(d.waitFor([&] { return loginShown.count() == 1; }));
    QCOMPARE(d.current(), startup.loginWindow());
    auto *box = startup.loginWindow()->findChild<QComboBox *>(QStringLiteral("zv_username"));
    // The super administrator was created along with the first user, but the box lists the first
    // user alone.
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("老板"));
    // Shows that the maintenance password from the dialog reached the database through Startup's
    // own session.
    QVERIFY(*check_maintenance_password(startup.session()->db(), startup.session()->globals(),
                                        QStringLiteral("m-1")));
    QVERIFY(d.type(QStringLiteral("zv_username"), QStringLiteral("老板")));
    QVERIFY(d.type(QStringLiteral("zv_password"), QStringLiteral("boss-1")));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.waitFor([&] { return startup.loginWindow()->mainWindow()->isVisible(); }));
    QCOMPARE(d.unreadNotices(), QStringList());

    // The next start finds the users and goes straight to the login window.
    Startup again(path, WindowTable::all());
    QSignalSpy againShown(&again, &Startup::loginShown);
    again.start();
    // There is no wait here: with users in place, start() shows the login window before it
    // returns.
    QCOMPARE(againShown.count(), 1);
    QVERIFY(!d.window(QStringLiteral("FirstStartDialog")));
}

// Takes start-up through a failed connection, a second failure and a correction, all with the same
// Startup object.
void TestLogin::wrongSettingsAskAgain()
{
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    ConnectionSettings settings = newInstallation(dir, QStringLiteral("wrong_"));
    // Keeps the working values before one is spoilt; they serve later as the correction and as
    // what the saved file must hold.
    const ConnectionSettings good = settings;
    // Unreachable: a server port nobody listens on, or a folder that cannot be made.
    if (settings.engine == Engine::Postgres)
        settings.port = 1;
    else
        settings.workFolder = QStringLiteral("/proc/no-such-folder/work");
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(path));

    Startup startup(path, WindowTable::all());
    startup.start();
    // The failure is reported before start() returns, so the notice can be counted at once.
    QCOMPARE(d.unreadNotices().size(), 1);
    // Only the beginning is compared, because what follows depends on the engine and the kind of
    // failure.
    QVERIFY(d.unreadNotices().first().startsWith(QStringLiteral("无法连接数据库：")));
    // Takes the notice as read. Otherwise the wait after the next press would be satisfied by this
    // old one.
    d.expectNotice(d.unreadNotices().first());
    QCOMPARE(d.current()->objectName(), QStringLiteral("ConnectionSettingsDialog"));

    // Still wrong: the message and the dialog again.
    QVERIFY(d.press(QStringLiteral("cs_save")));
    QVERIFY(d.waitFor([&] { return !d.unreadNotices().isEmpty(); }));
    QVERIFY(d.unreadNotices().first().startsWith(QStringLiteral("无法连接数据库：")));
    d.expectNotice(d.unreadNotices().first());
    QVERIFY(d.waitFor([&] { return d.window(QStringLiteral("ConnectionSettingsDialog")); }));

    // Corrected: start-up goes on to the first start.
    if (good.engine == Engine::Postgres)
        QVERIFY(d.type(QStringLiteral("cs_port"), QString::number(good.port)));
    else
        QVERIFY(d.type(QStringLiteral("cs_folder"), good.workFolder));
    QVERIFY(d.press(QStringLiteral("cs_save")));
    QVERIFY(d.waitFor([&] { return d.window(QStringLiteral("FirstStartDialog")); }));
    // One field was corrected in the dialog. The rest must come back from the file unchanged,
    // including the prefix and the password, which were not typed.
    auto saved = ConnectionSettings::load(path);
    SHOP_VERIFY_OK(saved);
    QCOMPARE(saved->port, good.port);
    QCOMPARE(saved->workFolder, good.workFolder);
    QCOMPARE(saved->databasePrefix, good.databasePrefix);
    QCOMPARE(saved->password, good.password);

    // Cancelling the first start ends the program.
    QVERIFY(d.press(QStringLiteral("But_cancel")));
    QVERIFY(d.ended());
}

// Opens the dialog on its own, without Startup, to see what it writes to the settings file.
void TestLogin::settingsDialogKeepsPassword()
{
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    ConnectionSettings s;
    // Set to Postgres whichever engine the run uses, because the test is about the server name and
    // password.
    s.engine = Engine::Postgres;
    s.workFolder = dir.path();
    s.host = QStringLiteral("db.local");
    s.user = QStringLiteral("shop");
    s.password = QStringLiteral("secret-pw");
    auto *dialog = new ConnectionSettingsDialog(s, path);
    openModal(dialog);
    d.settle();
    // The stored password is never shown; an empty box keeps it.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("cs_password"))->text(), QString());
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("cs_password"))->echoMode(), QLineEdit::Password);
    // An empty server name is refused, and the check must come before the saving: no file may
    // exist afterwards.
    QVERIFY(d.type(QStringLiteral("cs_host"), QString()));
    QVERIFY(d.press(QStringLiteral("cs_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【服务器】不能为空！")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(d.type(QStringLiteral("cs_host"), QStringLiteral("db2.local")));
    QVERIFY(d.press(QStringLiteral("cs_save")));
    auto saved = ConnectionSettings::load(path);
    SHOP_VERIFY_OK(saved);
    // The changed server name is saved, while the untouched password box leaves the password as it
    // was.
    QCOMPARE(saved->host, QStringLiteral("db2.local"));
    QCOMPARE(saved->password, QStringLiteral("secret-pw"));

    // A new password replaces it.
    dialog = new ConnectionSettingsDialog(*saved, path);
    openModal(dialog);
    d.settle();
    QVERIFY(d.type(QStringLiteral("cs_password"), QStringLiteral("new-pw")));
    QVERIFY(d.press(QStringLiteral("cs_save")));
    QCOMPARE(ConnectionSettings::load(path)->password, QStringLiteral("new-pw"));
}

// Changes the settings from a running login window, once cancelled and once saved.
void TestLogin::settingsFromLoginWindow()
{
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    ConnectionSettings settings = newInstallation(dir, QStringLiteral("again_"));
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(path));
    // Setting up the databases and the first users beforehand makes start-up go straight to the
    // login window instead of the first-start dialog.
    SHOP_VERIFY_OK(installation::initialise(settings));
    {
        // The block ends this TData before Startup opens the same databases.
        TData data(settings, QStringLiteral("again"));
        SHOP_VERIFY_OK(data.open());
        SHOP_VERIFY_OK(create_first_users(data.Conn_zv(), Globals(), QStringLiteral("老板"),
                                          QStringLiteral("b-1"), QStringLiteral("m-1")));
    }

    Startup startup(path, WindowTable::all());
    QSignalSpy loginShown(&startup, &Startup::loginShown);
    startup.start();
    QCOMPARE(loginShown.count(), 1);
    // A QPointer turns null when its object is destroyed, so it can show below that the old login
    // window is really gone. A plain pointer could not.
    QPointer<TForm_user> first = startup.loginWindow();

    // Cancelling the settings changes nothing.
    QVERIFY(d.press(QStringLiteral("zv_settings")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("ConnectionSettingsDialog"));
    QVERIFY(d.press(QStringLiteral("cs_cancel")));
    d.settle();
    // After a cancel it must be the very same window, not a new one that looks alike.
    QCOMPARE(startup.loginWindow(), first.data());
    QVERIFY(first->isVisible());

    // Saved settings: the program connects again with them and shows a new login window.
    QVERIFY(d.press(QStringLiteral("zv_settings")));
    QVERIFY(d.press(QStringLiteral("cs_save")));
    // One signal came from start(), so the second can only come from connecting again. Saving is
    // enough for that, even with no value changed.
    QVERIFY(d.waitFor([&] { return loginShown.count() == 2; }));
    QVERIFY(!first);
    QVERIFY(startup.loginWindow()->isVisible());
    // Replacing the login window must not be taken for the user closing it, which would end the
    // program as in cancelEndsProgram.
    QVERIFY(!d.ended());
    QCOMPARE(d.unreadNotices(), QStringList());
}

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
SHOP_DB_TEST_MAIN(TestLogin)
#include "tst_login.moc"
