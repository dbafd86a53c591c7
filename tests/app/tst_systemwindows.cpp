/*
 * Works the system menu's windows through Driver, which logs in, opens a window by its menu action
 * name, types, presses and collects the notices shown. Each test builds its own Driver and checks
 * ready() before login(), because the later steps need the database and a session. Results are
 * checked in three places: the widgets, the tables through d.query(), and the shared globals and
 * menu actions that have to follow a save. Answers for question, colour and folder dialogs are
 * handed to the Driver before the press that opens them.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Passwords.h"
#include "Session.h"
#include "TForm_fz_wln.h"
#include "TestDb.h"
#include "UserAccounts.h"
#include "UserAdmin.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

// The windows of the system menu, worked through the main window the way a user does: users and
// rights, passwords, change of user, system parameters, the calendar and the about window.
class TestSystemWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usersAddModifyDelete();
    void rightsPage();
    void savingRightsNeedsTheRight();
    void changePassword();
    void changeUser();
    void parameterPagesShareOneRow();
    void parametersShowStoredValues();
    void calendarMovesByMonthAndYear();
    void aboutShowsNameAndVersion();

private:
    // Adds an ordinary user through the users logic, as the logged-in user.
    static int addUser(Driver &d, const QString &code, const QString &name, const QString &password,
                       const QString &rights, bool othersDocs = false);
    // Looks the widget up as QAbstractButton, so the same helper serves check boxes and radio
    // buttons. The name has to exist in the window, since the result is used directly.
    static bool checked(Driver &d, const QString &box)
    {
        return d.find<QAbstractButton>(box)->isChecked();
    }
    // The parameter tests use 1 for the purchase page, 2 for sales and 3 for the other parameters.
    // Call it before pressing anything on that page, as only the current tab's widgets are
    // visible.
    static void showPage(Driver &d, int page)
    {
        d.find<QTabWidget>(QStringLiteral("PageControl"))->setCurrentIndex(page);
    }
};

// Needs a login first, as the user is added through the Driver's session. Returns the new id, or 0
// when the add is refused, so that a QVERIFY around the call fails. The rights do not go through
// UserInput and are written to QX afterwards.
int TestSystemWindows::addUser(Driver &d, const QString &code, const QString &name,
                               const QString &password, const QString &rights, bool othersDocs)
{
    UserInput in;
    in.DM = code;
    in.MC = name;
    in.MM = password;
    in.MM_QR = password;
    in.GLY_YESNO = othersDocs;
    const UserOutcome out = UserAdmin(d.session()).add(in);
    if (!out.saved())
        return 0;
    // QX is a comma-separated list with each code between asterisks, such as *zv4*,*zv60*. The
    // asterisks keep zv4 from being found inside zv40.
    d.exec(QStringLiteral("UPDATE TableUsers SET QX = ? WHERE id = ?"), {rights, out.id});
    return out.id;
}

// One user list is carried through the whole test: 1 row at the start, 2 and then 3 after the
// adds, still 3 after a refused duplicate and a declined delete, and 2 after the confirmed delete.
// The grid pointer stays in use while the edit window is open in front of the list.
void TestSystemWindows::usersAddModifyDelete()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("XT_C")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xt_yhgl"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("系统用户"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh_yhlb"));
    // The hidden super administrator is not listed; passwords are never shown.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(d.cell(QStringLiteral("GridEh_yhlb"), 0, QStringLiteral("MC")).toString(),
             Driver::userName());
    // The mask is expected in the grid's display text, so the password column exists but its
    // content is not shown.
    QCOMPARE(grid->displayText(0, QStringLiteral("MM")), QStringLiteral("********"));
    QCOMPARE(grid->footerText(QStringLiteral("DM")), QStringLiteral("合计"));

    // Add mode stays open for the next user.
    QVERIFY(d.press(QStringLiteral("But_add")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("系统用户(新增)"));
    // These are the defaults of a new user. They are checked here and SYXT_YESNO again after a
    // save, when the form has been reset.
    QVERIFY(checked(d, QStringLiteral("SYXT_YESNO")));
    QVERIFY(!checked(d, QStringLiteral("GLY_YESNO")));
    // Saving the untouched form must complain about the user name first, although the other fields
    // are empty as well.
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户名称】不能为空！")));
    QVERIFY(d.type(QStringLiteral("DM"), QStringLiteral("C01")));
    // Enter moves to the next field, Left (at the start of an empty box) back.
    QVERIFY(d.key(QStringLiteral("DM"), Qt::Key_Return));
    QCOMPARE(QApplication::focusWidget(), d.find(QStringLiteral("MC")));
    // Left goes back only because MC is still empty and the cursor therefore stands at the start;
    // with text in the box the key would be needed for moving within it.
    QVERIFY(d.key(QStringLiteral("MC"), Qt::Key_Left));
    QCOMPARE(QApplication::focusWidget(), d.find(QStringLiteral("DM")));
    QVERIFY(d.type(QStringLiteral("MC"), QStringLiteral("赵六")));
    QVERIFY(d.type(QStringLiteral("MM"), QStringLiteral("a1")));
    QVERIFY(d.type(QStringLiteral("MM_QR"), QStringLiteral("a2")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户密码】和【确认密码】不一致！")));
    // After a mismatch both password boxes are emptied, while DM and MC keep their text. That is
    // why only the passwords are typed again before the next save.
    QVERIFY(d.find<QLineEdit>(QStringLiteral("MM"))->text().isEmpty());
    QVERIFY(d.find<QLineEdit>(QStringLiteral("MM_QR"))->text().isEmpty());
    QVERIFY(d.type(QStringLiteral("MM"), QStringLiteral("a1")));
    QVERIFY(d.type(QStringLiteral("MM_QR"), QStringLiteral("a1")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QCOMPARE(d.unreadNotices(), QStringList());
    // The save succeeded without a notice and the edit window is still in front, now with empty
    // fields. The list behind it already has the new row and has selected it.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xt_yhgl_ae"));
    QVERIFY(d.find<QLineEdit>(QStringLiteral("DM"))->text().isEmpty());
    QVERIFY(d.find<QLineEdit>(QStringLiteral("MC"))->text().isEmpty());
    QVERIFY(checked(d, QStringLiteral("SYXT_YESNO")));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->currentRow(), 1);
    QVERIFY(d.type(QStringLiteral("DM"), QStringLiteral("C02")));
    QVERIFY(d.type(QStringLiteral("MC"), QStringLiteral("钱七")));
    QVERIFY(d.type(QStringLiteral("MM"), QStringLiteral("b2")));
    QVERIFY(d.type(QStringLiteral("MM_QR"), QStringLiteral("b2")));
    // A press toggles the box, which was off by default for a new user. The list shows it as a
    // tick mark for row 2 further down.
    QVERIFY(d.press(QStringLiteral("GLY_YESNO")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    // The code C02 is used a second time under another name. The refusal is about the code, and
    // the row count of 3 after closing shows that nothing was added.
    QVERIFY(d.type(QStringLiteral("DM"), QStringLiteral("C02")));
    QVERIFY(d.type(QStringLiteral("MC"), QStringLiteral("孙八")));
    QVERIFY(d.type(QStringLiteral("MM"), QStringLiteral("c3")));
    QVERIFY(d.type(QStringLiteral("MM_QR"), QStringLiteral("c3")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户代码】己存在,请重新输入！")));
    QVERIFY(d.press(QStringLiteral("But_close")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xt_yhgl"));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(d.cell(QStringLiteral("GridEh_yhlb"), 2, QStringLiteral("GLY_YESNO")).toString(),
             QStringLiteral("√"));

    // Enter on a row modifies it; blank passwords keep the old one.
    grid->setCurrentRow(1);
    QVERIFY(d.key(QStringLiteral("GridEh_yhlb"), Qt::Key_Return));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("系统用户(修改)"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("DM"))->text(), QStringLiteral("C01"));
    // The code cannot be edited once the user exists; only the other fields can be changed.
    QVERIFY(d.find<QLineEdit>(QStringLiteral("DM"))->isReadOnly());
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("MC"))->text(), QStringLiteral("赵六"));
    QVERIFY(d.find<QLineEdit>(QStringLiteral("MM"))->text().isEmpty());
    QVERIFY(d.type(QStringLiteral("MC"), QStringLiteral("赵六六")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xt_yhgl"));
    QCOMPARE(d.cell(QStringLiteral("GridEh_yhlb"), 1, QStringLiteral("MC")).toString(),
             QStringLiteral("赵六六"));
    // The list keeps the changed user selected after the save instead of jumping to the first row.
    QCOMPARE(grid->currentRow(), 1);
    // The result has two levels: the outer one tells whether the check could run, the inner value
    // whether a user matched. Logging in with the new name and the old password proves that the
    // blank fields left the password alone.
    auto login = check_login(d.db(), d.globals(), QStringLiteral("赵六六"), QStringLiteral("a1"));
    SHOP_VERIFY_OK(login);
    QVERIFY(login->has_value());

    // Delete asks first.
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), false);
    // The prepared answer is no, so the row must still be there. The same press with yes removes
    // it, and the query confirms it is gone from the table and not just from the grid.
    QVERIFY(d.press(QStringLiteral("But_delete")));
    QCOMPARE(grid->rowCount(), 3);
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("But_delete")));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM TableUsers WHERE MC = ?"),
                     {QStringLiteral("赵六六")})
                 .toInt(),
             0);
}

// Starts with another user's rights and then changes those of the logged-in user, because only the
// latter must also switch the menu. Each save is read back from QX to check the stored text.
void TestSystemWindows::rightsPage()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(addUser(d, QStringLiteral("K1"), QStringLiteral("库管"), QStringLiteral("k"),
                    QStringLiteral("*zv4*,*zv60*")));
    QVERIFY(d.open(QStringLiteral("XT_C")));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh_yhlb"));
    grid->setCurrentRow(1);
    // The button opens the second tab of the same window. The rights page has its own grid, which
    // must start on the user that was selected in the list, row 1.
    QVERIFY(d.press(QStringLiteral("But_qx")));
    QCOMPARE(d.find<QTabWidget>(QStringLiteral("PageControl"))->currentIndex(), 1);
    auto *rightsGrid = d.find<FooterGrid>(QStringLiteral("GridEh_qx"));
    QCOMPARE(rightsGrid->rowCount(), 2);
    QCOMPARE(rightsGrid->currentRow(), 1);
    QCOMPARE(d.find<QLabel>(QStringLiteral("Label_yhm"))->text(),
             QStringLiteral("当前用户名:库管"));
    QVERIFY(checked(d, QStringLiteral("zv4")));
    QVERIFY(checked(d, QStringLiteral("zv60")));
    QVERIFY(!checked(d, QStringLiteral("zv1")));
    // A guard against matching by substring: the user has zv4, and zv40 must not be ticked because
    // of it.
    QVERIFY(!checked(d, QStringLiteral("zv40")));

    // The ten pages hold every code in table order.
    auto *pages = d.find<QTabWidget>(QStringLiteral("PageControl_qx"));
    QCOMPARE(pages->count(), 10);
    const QStringList titles = {"系统维护", "进货管理", "库存管理", "销售管理", "往来帐务",
                                "统计分析", "客户管理", "基础资料", "辅助工具", "短信中心"};
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(pages->tabText(i), titles.at(i));
    QCOMPARE(d.find<QCheckBox>(QStringLiteral("zv10"))->text(), QStringLiteral("用户权限"));
    // One box from the first page and one from the last are looked up by their parent tab.
    QVERIFY(pages->widget(0)->isAncestorOf(d.find<QCheckBox>(QStringLiteral("zv10"))));
    QVERIFY(pages->widget(9)->isAncestorOf(d.find<QCheckBox>(QStringLiteral("zv402"))));

    // Select all, clear all: nothing ticked is stored as an empty text.
    QCOMPARE(d.find<QPushButton>(QStringLiteral("But_qbxz"))->text(), QStringLiteral("全部选择"));
    // The button works as a toggle and its caption names what the next press will do: select all
    // at first, clear all once everything is ticked.
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    QCOMPARE(d.find<QPushButton>(QStringLiteral("But_qbxz"))->text(), QStringLiteral("全部清除"));
    QVERIFY(checked(d, QStringLiteral("zv1")) && checked(d, QStringLiteral("zv402")));
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    QCOMPARE(d.find<QPushButton>(QStringLiteral("But_qbxz"))->text(), QStringLiteral("全部选择"));
    QVERIFY(!checked(d, QStringLiteral("zv4")));
    QVERIFY(d.press(QStringLiteral("But_bcqx")));
    QVERIFY(d.expectNotice(QStringLiteral("用户权限设置成功！")));
    QCOMPARE(
        d.query(QStringLiteral("SELECT QX FROM TableUsers WHERE MC = ?"), {QStringLiteral("库管")})
            .toString(),
        QString());

    // The logged-in user's own rights: ticked in any order, stored in table order, and the menu
    // follows at once.
    rightsGrid->setCurrentRow(0);
    QCOMPARE(d.find<QLabel>(QStringLiteral("Label_yhm"))->text(),
             QStringLiteral("当前用户名:") + Driver::userName());
    // The boxes must be reloaded on a change of row. After the clearing above zv3 was off, and it
    // is on again here because the logged-in user has it.
    QVERIFY(checked(d, QStringLiteral("zv3")));
    // Two presses, one to tick everything and one to clear it, give an empty page whatever was
    // ticked before.
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    for (const char *code : {"zv60", "zv3", "zv10", "zv2"}) {
        // The box's page is brought up first, as a user would.
        QCheckBox *box = d.find<QCheckBox>(QString::fromLatin1(code));
        // Finds the tab that contains the box by asking each page whether it is an ancestor, so
        // the test needs no table of codes and pages.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(box))
                pages->setCurrentIndex(i);
        QVERIFY(d.press(QString::fromLatin1(code)));
    }
    QVERIFY(d.press(QStringLiteral("But_bcqx")));
    QVERIFY(d.expectNotice(QStringLiteral("用户权限设置成功！")));
    // Ticked as 60, 3, 10, 2 and stored as 2, 3, 10, 60. Sorting the codes as text would put zv10
    // before zv2, so that order would fail here.
    QCOMPARE(d.query(QStringLiteral("SELECT QX FROM TableUsers WHERE MC = ?"), {Driver::userName()})
                 .toString(),
             QStringLiteral("*zv2*,*zv3*,*zv10*,*zv60*"));
    // No new login takes place between the save and these checks; the actions have to be updated
    // by the save itself.
    QVERIFY(d.action(QStringLiteral("XT_B"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("XT_C"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("KC_A"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XT_D"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XS_A"))->isEnabled());

    // Nothing ticked for oneself: every guarded item goes off.
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    QVERIFY(d.press(QStringLiteral("But_qbxz")));
    QVERIFY(d.press(QStringLiteral("But_bcqx")));
    QVERIFY(d.expectNotice(QStringLiteral("用户权限设置成功！")));
    QVERIFY(!d.action(QStringLiteral("XT_B"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XT_C"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("KC_A"))->isEnabled());
    // The change-of-user item has to work without any right, otherwise someone with an empty list
    // could not hand over to another user.
    QVERIFY(d.action(QStringLiteral("XT_G"))->isEnabled());
}

// Opening the users window and saving rights are guarded separately. With zv3 alone the rights
// page can be viewed, but its save button is off.
void TestSystemWindows::savingRightsNeedsTheRight()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    // Written before login() so that the session starts with this single right.
    QVERIFY(d.exec(QStringLiteral("UPDATE TableUsers SET QX = ? WHERE MC = ?"),
                   {QStringLiteral("*zv3*"), Driver::userName()}));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("XT_C")));
    QVERIFY(d.press(QStringLiteral("But_qx")));
    QVERIFY(!d.find<QPushButton>(QStringLiteral("But_bcqx"))->isEnabled());
    // The Driver reports false for a press on a disabled button, and the empty notice list
    // confirms that nothing ran.
    QVERIFY(!d.press(QStringLiteral("But_bcqx")));
    QCOMPARE(d.unreadNotices(), QStringList());
}

// Three attempts on one window: new passwords that differ, a wrong old password, then success. The
// two refusals treat the fields differently, which the last attempt depends on.
void TestSystemWindows::changePassword()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("XT_D")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("username"))->text(), Driver::userName());
    for (const char *masked : {"userpassword", "userpasswordnew", "userpasswordnewok"})
        QCOMPARE(d.find<QLineEdit>(QString::fromLatin1(masked))->echoMode(), QLineEdit::Password);

    QVERIFY(d.type(QStringLiteral("userpassword"), Driver::password()));
    QVERIFY(d.type(QStringLiteral("userpasswordnew"), QStringLiteral("n1")));
    QVERIFY(d.type(QStringLiteral("userpasswordnewok"), QStringLiteral("n2")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("您两次输入的密码不一致,请重新输入！")));
    // A mismatch empties both new password boxes, so they have to be typed again.
    QVERIFY(d.find<QLineEdit>(QStringLiteral("userpasswordnew"))->text().isEmpty());
    QVERIFY(d.find<QLineEdit>(QStringLiteral("userpasswordnewok"))->text().isEmpty());

    QVERIFY(d.type(QStringLiteral("userpassword"), QStringLiteral("wrong")));
    QVERIFY(d.type(QStringLiteral("userpasswordnew"), QStringLiteral("n1")));
    QVERIFY(d.type(QStringLiteral("userpasswordnewok"), QStringLiteral("n1")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("您输入的密码不正确,请重新输入！")));

    // Only the old password is typed again. After a wrong old password the two new fields keep n1,
    // and this save would fail if they had been cleared.
    QVERIFY(d.type(QStringLiteral("userpassword"), Driver::password()));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("密码修改成功,请牢记您的新密码！")));
    // The window closes by itself after success. The test waits for it, since the window may
    // outlive the press for a moment.
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_xt_xgmm")); }));
    const QString hash =
        d.query(QStringLiteral("SELECT MM FROM TableUsers WHERE MC = ?"), {Driver::userName()})
            .toString();
    QVERIFY(password_verify(hash, QStringLiteral("n1")));
    // Checking the old password as well rules out a save that reported success but left the
    // previous hash in place.
    QVERIFY(!password_verify(hash, Driver::password()));
}

// Goes through the checks in order, empty user, empty password, wrong password, and then a valid
// change. Until that last step the globals must still name the first user.
void TestSystemWindows::changeUser()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(addUser(d, QStringLiteral("S1"), QStringLiteral("收银员"), QStringLiteral("c1"),
                    QStringLiteral("*zv4*")));
    QVERIFY(d.open(QStringLiteral("XT_G")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("更换用户"));
    auto *names = d.find<QComboBox>(QStringLiteral("zv_username"));
    // The box offers the logged-in user and the one just added; the hidden super administrator
    // from the users test does not appear here either.
    QCOMPARE(names->count(), 2);
    QCOMPARE(names->itemText(1), QStringLiteral("收银员"));

    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【用户】不能为空！")));
    QVERIFY(d.type(QStringLiteral("zv_username"), QStringLiteral("收银员")));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("【密码】不能为空！")));
    QVERIFY(d.type(QStringLiteral("zv_password"), QStringLiteral("bad")));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("您输入的用户或密码不正确？")));
    // A failed attempt empties both fields, so user and password are typed again for the next one.
    QVERIFY(names->currentText().isEmpty());
    QVERIFY(d.find<QLineEdit>(QStringLiteral("zv_password"))->text().isEmpty());
    QCOMPARE(d.globals().CurrentUserName, Driver::userName());

    QVERIFY(d.type(QStringLiteral("zv_username"), QStringLiteral("收银员")));
    QVERIFY(d.type(QStringLiteral("zv_password"), QStringLiteral("c1")));
    // Enter in the password field confirms the change without a press on zv_ok.
    QVERIFY(d.key(QStringLiteral("zv_password"), Qt::Key_Return));
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_xt_ghyh")); }));
    QCOMPARE(d.globals().CurrentUserName, QStringLiteral("收银员"));
    QCOMPARE(d.globals().CurrentUserCode, QStringLiteral("S1"));
    // Follows from addUser() being called without othersDocs, which leaves GLY_YESNO off for this
    // user.
    QVERIFY(d.globals().OwnDocsOnly);
    QVERIFY(d.action(QStringLiteral("XT_D"))->isEnabled());
    // The menu is rebuilt from the new user's rights: XT_C was available to the first user and is
    // not covered by *zv4*.
    QVERIFY(!d.action(QStringLiteral("XT_C"))->isEnabled());
}

// Saves all four pages in turn from one open window and counts the rows after each step. Values of
// earlier pages are read again after later saves, because a page that wrote the whole row would
// wipe them out.
void TestSystemWindows::parameterPagesShareOneRow()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    // The table is emptied before the window opens, so the window has to show its own proposals
    // and the first save has to insert.
    QVERIFY(d.exec(QStringLiteral("DELETE FROM ParameterPrice")));
    QVERIFY(d.open(QStringLiteral("XT_B")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("系统参数"));
    auto count = [&] {
        return d.query(QStringLiteral("SELECT COUNT(*) FROM ParameterPrice")).toInt();
    };
    // Reads the newest row, as the column name is pasted into the statement; pass literal names
    // only.
    auto stored = [&](const char *column) {
        return d.query(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                       QStringLiteral(" FROM ParameterPrice ORDER BY id DESC LIMIT 1"));
    };
    // Without a row: the proposed factors, and each group's last choice.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("1.5"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pfdj"))->text(), QStringLiteral("1.3"));
    QVERIFY(checked(d, QStringLiteral("rkjg_FJ")));
    QVERIFY(checked(d, QStringLiteral("s_pjbm_0")));
    QVERIFY(checked(d, QStringLiteral("rkbz_pjmc")) && checked(d, QStringLiteral("rkbz_ck")));
    QVERIFY(!checked(d, QStringLiteral("rkbz_pjbm")));
    // The numbering group is enabled because no document exists yet; parametersShowStoredValues()
    // covers the locked case.
    QVERIFY(d.find<QGroupBox>(QStringLiteral("code"))->isEnabled());

    // Company page.
    QVERIFY(d.type(QStringLiteral("gsmc"), QStringLiteral("东风汽配")));
    QVERIFY(d.type(QStringLiteral("zjxx"), QStringLiteral("谢谢惠顾")));
    QVERIFY(d.press(QStringLiteral("But_save_dwxx")));
    QVERIFY(d.expectNotice(QStringLiteral("【单位信息】保存成功！")));
    QCOMPARE(d.query(QStringLiteral("SELECT gsmc FROM CompanyInfo")).toString(),
             QStringLiteral("东风汽配"));
    // The globals must be refreshed by the save, so that other windows see the new company name
    // without a restart.
    QCOMPARE(d.globals().company.value(QStringLiteral("gsmc")), QStringLiteral("东风汽配"));

    // Purchase page: both obligatory boxes are checked before anything is written.
    showPage(d, 1);
    // The box is ticked by default, so this press unticks it. Further down the name is ticked
    // again and the warehouse unticked, which brings up the second refusal.
    QVERIFY(d.press(QStringLiteral("rkbz_pjmc")));
    QVERIFY(d.press(QStringLiteral("But_save_jhcs")));
    QVERIFY(d.expectNotice(QStringLiteral("入库匹配标准中【配件名称】为必选项！")));
    QVERIFY(d.press(QStringLiteral("rkbz_pjmc")));
    QVERIFY(d.press(QStringLiteral("rkbz_ck")));
    QVERIFY(d.press(QStringLiteral("But_save_jhcs")));
    QVERIFY(d.expectNotice(QStringLiteral("入库匹配标准中【仓库】为必选项！")));
    // Still no row: the refused saves wrote nothing, and the company page before them went to
    // CompanyInfo.
    QCOMPARE(count(), 0);
    QVERIFY(d.press(QStringLiteral("rkbz_ck")));
    QVERIFY(d.press(QStringLiteral("rkjg_HR")));
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("1.6")));
    QVERIFY(d.press(QStringLiteral("But_save_jhcs")));
    QVERIFY(d.expectNotice(QStringLiteral("【进货参数】保存成功！")));
    QCOMPARE(count(), 1);
    QCOMPARE(stored("rkbz").toString(),
             QStringLiteral("a.pjmc=b.pjmc and a.ck=b.ck and a.oper_zv=b.oper_zv"));
    QCOMPARE(stored("rkjg").toString(), QStringLiteral("HR"));
    QCOMPARE(stored("xsdj").toDouble(), 1.6);
    QCOMPARE(d.globals().param(QStringLiteral("rkjg")), QStringLiteral("HR"));

    // Sales page: colours and the cost-price password.
    showPage(d, 2);
    // Queued before the press on jjxqh, which opens the colour choice and takes this value.
    d.prepareColour(0x00FF00);
    QVERIFY(d.press(QStringLiteral("jjxqh")));
    // This box is stored the other way round: ticked is "0", as parametersShowStoredValues() also
    // shows. The press therefore reads back as "0" below.
    QVERIFY(d.press(QStringLiteral("cksl")));
    QVERIFY(d.press(QStringLiteral("cbjbs")));
    QVERIFY(d.type(QStringLiteral("cbjmm"), QStringLiteral("c0st")));
    QVERIFY(d.press(QStringLiteral("But_save_xscs")));
    QVERIFY(d.expectNotice(QStringLiteral("【销售参数】保存成功！")));
    QCOMPARE(count(), 1);
    // The colour is kept as decimal text: 0x00FF00 is 255 * 256, so the column holds 65280.
    QCOMPARE(stored("jjxqh").toString(), QString::number(0x00FF00));
    QCOMPARE(stored("cksl").toString(), QStringLiteral("0"));
    QCOMPARE(stored("cbjbs").toString(), QStringLiteral("1"));
    QVERIFY(password_verify(stored("cbjmm").toString(), QStringLiteral("c0st")));
    // The field is emptied after the save, while the table holds the hash of what was typed.
    QVERIFY(d.find<QLineEdit>(QStringLiteral("cbjmm"))->text().isEmpty());
    QCOMPARE(stored("rkjg").toString(), QStringLiteral("HR"));

    // Other page: the folder chooser, the default folder, the carry-forward day.
    showPage(d, 3);
    d.prepareFolder(QStringLiteral("/srv/backup"));
    QVERIFY(d.press(QStringLiteral("But_xzlj")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("backpath"))->text(), QStringLiteral("/srv/backup"));
    // The day is cleared on purpose. The save puts 25 into the table, and the spin box has to show
    // the same value afterwards.
    QVERIFY(d.type(QStringLiteral("stock_yjcr"), QString()));
    QVERIFY(d.press(QStringLiteral("xs_space_YSD")));
    QVERIFY(d.press(QStringLiteral("But_save_qtcs")));
    QVERIFY(d.expectNotice(QStringLiteral("【其它参数】保存成功！")));
    QCOMPARE(count(), 1);
    QCOMPARE(stored("backpath").toString(), QStringLiteral("/srv/backup"));
    QCOMPARE(stored("stock_yjcr").toString(), QStringLiteral("25"));
    // Not touched on this page, so this is the proposed choice s_pjbm_0 that was ticked when the
    // window opened without a row.
    QCOMPARE(stored("s_pjbm").toString(), QStringLiteral("0"));
    QCOMPARE(stored("xs_space").toString(), QStringLiteral("YSD"));
    QCOMPARE(d.find<QSpinBox>(QStringLiteral("stock_yjcr"))->value(), 25);
    QCOMPARE(d.globals().param(QStringLiteral("xs_space")), QStringLiteral("YSD"));
    // Empties the folder again; the next save must then store an empty text over /srv/backup
    // instead of skipping the empty field.
    QVERIFY(d.press(QStringLiteral("But_hflj")));
    QVERIFY(d.find<QLineEdit>(QStringLiteral("backpath"))->text().isEmpty());
    QVERIFY(d.press(QStringLiteral("But_save_qtcs")));
    QVERIFY(d.expectNotice(QStringLiteral("【其它参数】保存成功！")));
    QCOMPARE(stored("backpath").toString(), QString());
    // The colour from the sales page is still there after two saves of the other parameters.
    QCOMPARE(stored("jjxqh").toString(), QString::number(0x00FF00));
}

// The reverse direction: values are put into the table first and the window must show them. It
// then reopens the window with a document present to check the numbering lock.
void TestSystemWindows::parametersShowStoredValues()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    // An UPDATE is enough here because a parameter row already exists, unlike in the previous
    // test, which deletes it first.
    QVERIFY(
        d.exec(QStringLiteral(
                   "UPDATE ParameterPrice SET rkjg = 'XR', cksl = '0', ckcb = '1', jjxjy = '255', "
                   "print_dybgyl = '', code = '2', xs_kdjd = 'ZZ', rkbz = ?"),
               {QStringLiteral("a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cd=b.cd and a.ck=b.ck and "
                               "a.oper_zv=b.oper_zv")}));
    QVERIFY(d.open(QStringLiteral("XT_B")));
    QVERIFY(checked(d, QStringLiteral("rkjg_XR")));
    // These two boxes are ticked for "0" and not for "1", so cksl is on and ckcb is off.
    QVERIFY(checked(d, QStringLiteral("cksl")));
    QVERIFY(!checked(d, QStringLiteral("ckcb")));
    QVERIFY(!checked(d, QStringLiteral("print_dybgyl")));
    QVERIFY(checked(d, QStringLiteral("code_2")));
    QVERIFY(checked(d, QStringLiteral("xs_kdjd_TXM"))); // no match: the last choice
    // The boxes are read from the terms of the stored rule. It contains pjbm and cd but no cx, so
    // the cx box stays off.
    QVERIFY(checked(d, QStringLiteral("rkbz_pjbm")) && checked(d, QStringLiteral("rkbz_cd")));
    QVERIFY(!checked(d, QStringLiteral("rkbz_cx")));
    // The stored decimal 255 is 0x0000FF and has to appear as #0000ff in the button's style sheet.
    QVERIFY(d.find<QPushButton>(QStringLiteral("jjxjy"))
                ->styleSheet()
                .contains(QStringLiteral("#0000ff")));
    QVERIFY(d.find<QLineEdit>(QStringLiteral("cbjmm"))->text().isEmpty());
    QVERIFY(d.find<QGroupBox>(QStringLiteral("code"))->isEnabled());
    QVERIFY(d.press(QStringLiteral("But_close_dwxx")));
    // Wait until the window is gone, so that the open below creates a new one that looks for
    // documents again.
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_xt_xtcs")); }));

    // Once a document exists the numbering cannot change.
    QVERIFY(d.exec(QStringLiteral(
        "INSERT INTO Sales (zvcode, oper_zv) VALUES ('XS20260101001', '@ZORVANE@')")));
    QVERIFY(d.open(QStringLiteral("XT_B")));
    QVERIFY(!d.find<QGroupBox>(QStringLiteral("code"))->isEnabled());
    showPage(d, 3);
    QVERIFY(d.press(QStringLiteral("But_save_qtcs")));
    QVERIFY(d.expectNotice(QStringLiteral("【其它参数】保存成功！")));
    // The page is saved as usual, but code keeps the 2 set at the start of the test.
    QCOMPARE(d.query(QStringLiteral("SELECT code FROM ParameterPrice")).toString(),
             QStringLiteral("2"));
}

// Positions are checked relative to the current month, so the test does not depend on the day it
// runs.
void TestSystemWindows::calendarMovesByMonthAndYear()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("FZ_D")));
    // The cast gives null when another window is in front, and the check below stops the test
    // before the pointer is used.
    auto *calendar = qobject_cast<TForm_fz_wln *>(d.current());
    QVERIFY(calendar);
    QCOMPARE(calendar->windowTitle(), QStringLiteral("万历年"));
    // The first of the current month: on the 17th this adds 1 - 17 = -16 days.
    const QDate month = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    QCOMPARE(calendar->shownMonth(), month);
    // The day names have to be Chinese whatever the locale of the computer running the test.
    QCOMPARE(d.find<QCalendarWidget>(QStringLiteral("Calendar"))->locale().dayName(1),
             QStringLiteral("星期一"));
    QVERIFY(d.press(QStringLiteral("But_xyy")));
    QCOMPARE(calendar->shownMonth(), month.addMonths(1));
    QVERIFY(d.press(QStringLiteral("But_syn")));
    // One month forward and one year back make 1 - 12 = -11. The next two presses add -1 and +12,
    // which returns to the start.
    QCOMPARE(calendar->shownMonth(), month.addMonths(-11));
    QVERIFY(d.press(QStringLiteral("But_syy")));
    QVERIFY(d.press(QStringLiteral("But_xyn")));
    QCOMPARE(calendar->shownMonth(), month);
    QVERIFY(d.press(QStringLiteral("But_syy")));
    // The label shows the month without a leading zero. Year and month are both taken from the
    // shifted date, so in January it must name December of the year before.
    QCOMPARE(d.find<QLabel>(QStringLiteral("Label_ny"))->text(),
             QStringLiteral("%1年%2月")
                 .arg(month.addMonths(-1).year())
                 .arg(month.addMonths(-1).month()));
    // The button returns to the current month from the previous one and also selects today's date.
    QVERIFY(d.press(QStringLiteral("But_jt")));
    QCOMPARE(calendar->shownMonth(), month);
    QCOMPARE(d.find<QCalendarWidget>(QStringLiteral("Calendar"))->selectedDate(),
             QDate::currentDate());
}

void TestSystemWindows::aboutShowsNameAndVersion()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("BZ_D")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_bz_gywm"));
    QCOMPARE(d.find<QLabel>(QStringLiteral("Label_mc"))->text(),
             QStringLiteral("Zorvane汽配管理软件"));
    // Only the version text is required to be contained, so other words around it do not matter.
    QVERIFY(d.find<QLabel>(QStringLiteral("Label_bb"))->text().contains(QStringLiteral("V10.1")));
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_bz_gywm")); }));
}

// As the test class is defined in this .cpp, its moc output is included below; the slots are found
// through that meta-object.
SHOP_DB_TEST_MAIN(TestSystemWindows)
#include "tst_systemwindows.moc"
