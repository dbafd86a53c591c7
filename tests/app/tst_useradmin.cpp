/*
 * Runs UserAdmin in a logged-in session and compares the outcomes it returns with the rows that
 * end up in TableUsers. Before each test function and each data row, init empties the table,
 * inserts four users and logs in A02, so no test depends on what another one left behind. The
 * tests read the table directly through row() and userCount(), which shows whether a refused call
 * still wrote something. Tests may change the shared globals freely, since the next init logs in
 * again.
 */
#include "Passwords.h"
#include "SessionFixture.h"
#include "Sql.h"
#include "UserAccounts.h"
#include "UserAdmin.h"

#include <QSqlRecord>
#include <QTest>

// Users, rights and passwords: the checks of the add/edit dialog, what a saved user looks like,
// rights texts and the password change.
class TestUserAdmin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void saveChecks_data();
    void saveChecks();
    void addStoresTheUser();
    void modifyKeepsOrReplacesThePassword();
    void renamingOneselfFollowsInGlobals();
    void listShowsOnlyOrdinaryUsersOfTheShop();
    void removeTouchesOnlyOrdinaryUsers();
    void rightsTextInTableOrder_data();
    void rightsTextInTableOrder();
    void savingRightsNeedsTheRight();
    void changePassword_data();
    void changePassword();

private:
    // The defaults make an ordinary user of the shop under test; the hidden user and the one from
    // another shop pass their own kind and shop.
    int insertUser(const QString &dm, const QString &mc, const QString &password,
                   const QString &kind = QStringLiteral("*N*"),
                   const QString &shop = QStringLiteral("@ZORVANE@"));
    // The keys are upper-case column names. The map is empty if there is no such row or the query
    // fails.
    QVariantMap row(int id);
    int userCount();

    SessionFixture m_fx;
    int m_zhang = 0; // "A01" 张三, created by someone else
    int m_li = 0;    // "A02" 李四, the logged-in user
};

void TestUserAdmin::initTestCase()
{
    SHOP_VERIFY_OK(m_fx.setUp(QStringLiteral("useradmin")));
}

// Writes the row directly, without UserAdmin, so the starting data does not depend on the code
// under test. Returns the new id, or 0 on failure, which is why callers test for a value above 0.
int TestUserAdmin::insertUser(const QString &dm, const QString &mc, const QString &password,
                              const QString &kind, const QString &shop)
{
    // The five values fill the placeholders in column order: the kind goes to CJGLY_BS and the
    // shop to oper_zv. QX is left empty, so the user starts without rights, and the creator is
    // someone other than the logged-in user.
    auto q = sql::exec(
        m_fx.db(),
        QStringLiteral(
            "INSERT INTO TableUsers (DM, MC, MM, SYXT_YESNO, GLY_YESNO, CJGLY_BS, QX, BZ, "
            "oper_zv, oper_no, oper_name) VALUES (?, ?, ?, '√', '√', ?, '', '', ?, '9', '别人') "
            "RETURNING id"),
        {dm, mc, password_hash(password), kind, shop});
    // The id from RETURNING arrives as a result row, so it has to be fetched with next() first.
    if (!q || !q->next())
        return 0;
    return q->value(0).toInt();
}

QVariantMap TestUserAdmin::row(int id)
{
    QVariantMap out;
    auto q = sql::exec(m_fx.db(), QStringLiteral("SELECT * FROM TableUsers WHERE id = ?"), {id});
    if (q && q->next()) {
        const QSqlRecord r = q->record();
        // PostgreSQL folds unquoted column names to lower case while SQLite keeps them as
        // declared. Upper-casing gives the tests the same keys on both.
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i).toUpper(), r.value(i));
    }
    return out;
}

int TestUserAdmin::userCount()
{
    auto n = sql::scalar(m_fx.db(), QStringLiteral("SELECT COUNT(*) FROM TableUsers"));
    // A failed query gives -1, which no real count can be.
    return n ? n->toInt() : -1;
}

void TestUserAdmin::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_fx.db()));
    // Exactly the users below: the installation's own user removed.
    SHOP_VERIFY_OK(sql::exec(m_fx.db(), QStringLiteral("DELETE FROM TableUsers")));
    // The codes A01 and A02 follow the insertion order, and listShowsOnlyOrdinaryUsersOfTheShop
    // expects the users in this order.
    m_zhang = insertUser(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("old"));
    m_li = insertUser(QStringLiteral("A02"), QStringLiteral("李四"), QStringLiteral("mine"));
    QVERIFY(m_zhang > 0 && m_li > 0);
    // The hidden super administrator, and a user of another shop with a name used here.
    QVERIFY(insertUser(QStringLiteral("ADMIN"), QStringLiteral("维护员"), QStringLiteral("m"),
                       QStringLiteral("*Y*")) > 0);
    QVERIFY(insertUser(QStringLiteral("B01"), QStringLiteral("王五"), QStringLiteral("x"),
                       QStringLiteral("*N*"), QStringLiteral("@OTHER@")) > 0);
    // Of these rights, zv10 is the one saveRights asks for, as savingRightsNeedsTheRight shows;
    // without it the rights tests would be refused.
    m_fx.logIn(QStringLiteral("A02"), QStringLiteral("李四"), QStringLiteral("*zv3*,*zv10*"));
}

// Each row streams its values in the order of the columns below, and the types must match. For
// rows with an empty message, focus and clear are placeholders that saveChecks does not read.
void TestUserAdmin::saveChecks_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("dm");
    QTest::addColumn<QString>("mc");
    QTest::addColumn<QString>("mm");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("clear");

    // The focus column is an int, so the enum values are stored as int here and the outcome is
    // cast in the comparison.
    const int name = UserOutcome::Name, code = UserOutcome::Code, pass = UserOutcome::Password;
    QTest::newRow("blank name") << false << "C01"
                                << ""
                                << "p"
                                << "p"
                                << "【用户名称】不能为空！" << name << false;
    // Three spaces count as blank, so the name is trimmed before it is checked.
    QTest::newRow("spaces as name") << false << "C01"
                                    << "   "
                                    << "p"
                                    << "p"
                                    << "【用户名称】不能为空！" << name << false;
    // Both entries are a single space: they match each other, so only the blank check can refuse
    // them. A new user needs a password, whereas modify accepts an empty one.
    QTest::newRow("blank password on add") << false << "C01"
                                           << "赵六"
                                           << " "
                                           << " "
                                           << "【用户密码】不能为空！" << pass << false;
    // Only a mismatch asks the dialog to clear both password fields; the other refusals leave what
    // was typed.
    QTest::newRow("mismatch") << false << "C01"
                              << "赵六"
                              << "abc"
                              << "abd"
                              << "【用户密码】和【确认密码】不一致！" << pass << true;
    // Both entries become abc once trimmed, so they agree and the user is saved.
    QTest::newRow("equal after trimming") << false << "C01"
                                          << "赵六"
                                          << " abc"
                                          << "abc "
                                          << "" << 0 << false;
    QTest::newRow("code of another user") << false << "A01"
                                          << "赵六"
                                          << "p"
                                          << "p"
                                          << "【用户代码】己存在,请重新输入！" << code << false;
    QTest::newRow("name of another user") << false << "C01"
                                          << "张三"
                                          << "p"
                                          << "p"
                                          << "【用户名称】己存在,请重新输入！" << name << false;
    // The hidden user is missing from the list, but its code is still taken. The message is the
    // ordinary one for duplicates.
    QTest::newRow("code of the hidden user") << false << "ADMIN"
                                             << "赵六"
                                             << "p"
                                             << "p"
                                             << "【用户代码】己存在,请重新输入！" << code << false;
    QTest::newRow("name of the hidden user") << false << "C01"
                                             << "维护员"
                                             << "p"
                                             << "p"
                                             << "【用户名称】己存在,请重新输入！" << name << false;
    // B01 carries this name in the shop @OTHER@. Names have to be unique within one shop only, so
    // the add goes through.
    QTest::newRow("name used only in another shop") << false << "C01"
                                                    << "王五"
                                                    << "p"
                                                    << "p"
                                                    << "" << 0 << false;
    // The duplicate check has to leave out the row being modified, or no user could be saved
    // without a new code and name. The empty password means that the old one stays.
    QTest::newRow("modify keeps own code and name") << true << "A02"
                                                    << "李四"
                                                    << ""
                                                    << ""
                                                    << "" << 0 << false;
    QTest::newRow("modify to another's name") << true << "A02"
                                              << "张三"
                                              << ""
                                              << ""
                                              << "【用户名称】己存在,请重新输入！" << name << false;
    QTest::newRow("modify to another's code") << true << "A01"
                                              << "李四"
                                              << ""
                                              << ""
                                              << "【用户代码】己存在,请重新输入！" << code << false;
    // An empty password with a filled confirmation is still a mismatch. Treating it as "keep the
    // old password" would silently drop what the user began to type.
    QTest::newRow("modify with only the confirmation")
        << true << "A02"
        << "李四"
        << ""
        << "x"
        << "【用户密码】和【确认密码】不一致！" << pass << true;
    QTest::newRow("modify blank name") << true << "A02"
                                       << ""
                                       << ""
                                       << ""
                                       << "【用户名称】不能为空！" << name << false;
}

void TestUserAdmin::saveChecks()
{
    QFETCH(bool, modify);
    QFETCH(QString, dm);
    QFETCH(QString, mc);
    QFETCH(QString, mm);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(bool, clear);

    UserAdmin admin(*m_fx.session);
    // Taken before the call, so that a refused modify can be compared column by column with the
    // row as it was.
    const QVariantMap before = row(m_li);
    const int countBefore = userCount();
    UserInput in;
    in.DM = dm;
    in.MC = mc;
    in.MM = mm;
    in.MM_QR = confirm;
    // Modify rows always work on A02, the logged-in user, so "own" and "another's" in the row
    // names are meant from that user's side.
    const UserOutcome out = modify ? admin.modify(m_li, in) : admin.add(in);
    if (message.isEmpty()) {
        QVERIFY2(out.saved(), qPrintable(out.message));
        // An add brings one more row, a modify none.
        QCOMPARE(userCount(), countBefore + (modify ? 0 : 1));
        return;
    }
    // Refused stands for input the checks turned down; modifyKeepsOrReplacesThePassword shows
    // Failed for a row that may not be changed.
    QCOMPARE(out.kind, UserOutcome::Refused);
    QCOMPARE(out.message, message);
    QCOMPARE(int(out.focus), focus);
    QCOMPARE(out.clearPasswords, clear);
    // Nothing was written.
    QCOMPARE(userCount(), countBefore);
    QCOMPARE(row(m_li), before);
}

void TestUserAdmin::addStoresTheUser()
{
    UserAdmin admin(*m_fx.session);
    UserInput in;
    // The code is given with spaces on both sides and must be stored as C01.
    in.DM = QStringLiteral(" C01 ");
    in.MC = QStringLiteral("赵六ab");
    in.MM = QStringLiteral("secret");
    in.MM_QR = QStringLiteral("secret");
    in.BZ = QStringLiteral("夜班");
    in.GLY_YESNO = false;
    in.SYXT_YESNO = true;
    const UserOutcome out = admin.add(in);
    QVERIFY2(out.saved(), qPrintable(out.message));
    const QVariantMap r = row(out.id);
    QCOMPARE(r.value("DM").toString(), QStringLiteral("C01"));
    QCOMPARE(r.value("MC").toString(), QStringLiteral("赵六ab"));
    // MC_JM is derived from the name: each Chinese character gives the first letter of its pinyin,
    // and Latin letters stay as they are. Zhao Liu followed by ab becomes ZLab.
    QCOMPARE(r.value("MC_JM").toString(), QStringLiteral("ZLab"));
    // The flags are stored as signs, × for false and √ for true, not as numbers.
    QCOMPARE(r.value("GLY_YESNO").toString(), QStringLiteral("×"));
    QCOMPARE(r.value("SYXT_YESNO").toString(), QStringLiteral("√"));
    QCOMPARE(r.value("BZ").toString(), QStringLiteral("夜班"));
    QCOMPARE(r.value("CJGLY_BS").toString(), QStringLiteral("*N*"));
    // A new user has no rights until saveRights gives some.
    QCOMPARE(r.value("QX").toString(), QString());
    QCOMPARE(r.value("OPER_ZV").toString(), QStringLiteral("@ZORVANE@"));
    // The creator columns come from the logged-in user, A02, and not from the input.
    QCOMPARE(r.value("OPER_NO").toString(), QStringLiteral("A02"));
    QCOMPARE(r.value("OPER_NAME").toString(), QStringLiteral("李四"));
    // The column must hold a hash: it differs from the typed text, yet password_verify accepts
    // that text.
    QVERIFY(r.value("MM").toString() != QStringLiteral("secret"));
    QVERIFY(password_verify(r.value("MM").toString(), QStringLiteral("secret")));
    // The new user can log in with it.
    auto login =
        check_login(m_fx.db(), m_fx.globals, QStringLiteral("赵六ab"), QStringLiteral("secret"));
    SHOP_VERIFY_OK(login);
    // Two separate answers: the result being OK says that the check ran, the value inside says
    // that a user matched.
    QVERIFY(login->has_value());

    // Flags the other way round.
    in.DM = QStringLiteral("C02");
    in.MC = QStringLiteral("钱七");
    in.GLY_YESNO = true;
    in.SYXT_YESNO = false;
    const UserOutcome second = admin.add(in);
    QVERIFY(second.saved());
    QCOMPARE(row(second.id).value("GLY_YESNO").toString(), QStringLiteral("√"));
    QCOMPARE(row(second.id).value("SYXT_YESNO").toString(), QStringLiteral("×"));
}

void TestUserAdmin::modifyKeepsOrReplacesThePassword()
{
    UserAdmin admin(*m_fx.session);
    const QString oldHash = row(m_zhang).value("MM").toString();
    // MM and MM_QR stay empty for the first modify, which keeps the stored password.
    UserInput in;
    in.DM = QStringLiteral("A01");
    in.MC = QStringLiteral("张三丰");
    in.BZ = QStringLiteral("改名");
    in.GLY_YESNO = true;
    in.SYXT_YESNO = true;
    QVERIFY(admin.modify(m_zhang, in).saved());
    QVariantMap r = row(m_zhang);
    QCOMPARE(r.value("MC").toString(), QStringLiteral("张三丰"));
    // The short form follows the new name: Zhang San Feng gives ZSF.
    QCOMPARE(r.value("MC_JM").toString(), QStringLiteral("ZSF"));
    // Comparing the hash text itself, not just verifying the password, shows that the column was
    // left alone.
    QCOMPARE(r.value("MM").toString(), oldHash);

    in.MM = QStringLiteral("new");
    in.MM_QR = QStringLiteral("new");
    QVERIFY(admin.modify(m_zhang, in).saved());
    r = row(m_zhang);
    QVERIFY(password_verify(r.value("MM").toString(), QStringLiteral("new")));
    // The old password has to stop working, not merely be joined by the new one.
    QVERIFY(!password_verify(r.value("MM").toString(), QStringLiteral("old")));

    // The hidden super administrator cannot be changed through this window.
    auto hidden =
        sql::scalar(m_fx.db(), QStringLiteral("SELECT id FROM TableUsers WHERE CJGLY_BS = '*Y*'"));
    SHOP_VERIFY_OK(hidden);
    in.DM = QStringLiteral("ADMIN");
    in.MC = QStringLiteral("维护员");
    // Code and name are the hidden user's own, so the duplicate check is not what stops this call.
    // The result is Failed, not Refused.
    QCOMPARE(admin.modify(hidden->toInt(), in).kind, UserOutcome::Failed);
}

void TestUserAdmin::renamingOneselfFollowsInGlobals()
{
    UserAdmin admin(*m_fx.session);
    UserInput in;
    // Saving another user with unchanged code and name must not be reported as a change to the
    // logged-in user.
    in.DM = QStringLiteral("A01");
    in.MC = QStringLiteral("张三");
    UserOutcome other = admin.modify(m_zhang, in);
    QVERIFY(other.saved());
    QVERIFY(!other.loggedInUser);

    in.DM = QStringLiteral("A02");
    in.MC = QStringLiteral("李四海");
    const UserOutcome own = admin.modify(m_li, in);
    QVERIFY(own.saved());
    QVERIFY(own.loggedInUser);
    // The session keeps a copy of the user's name. If it kept the old one after the rename,
    // look-ups by name would miss the row.
    QCOMPARE(m_fx.globals.CurrentUserName, QStringLiteral("李四海"));
    QCOMPARE(m_fx.globals.CurrentUserCode, QStringLiteral("A02"));
    // Look-ups by the logged-in name still find the row.
    QVERIFY(admin.changePassword(QStringLiteral("mine"), QStringLiteral("n"), QStringLiteral("n"))
                .saved());
}

void TestUserAdmin::listShowsOnlyOrdinaryUsersOfTheShop()
{
    UserAdmin admin(*m_fx.session);
    auto users = admin.list();
    SHOP_VERIFY_OK(users);
    // Two of the four rows are left: ADMIN drops out by its kind, B01 by its shop.
    QCOMPARE(users->size(), 2);
    QCOMPARE(users->at(0).MC, QStringLiteral("张三"));
    QCOMPARE(users->at(0).DM, QStringLiteral("A01"));
    QCOMPARE(users->at(0).SYXT_YESNO, QStringLiteral("√"));
    QCOMPARE(users->at(1).MC, QStringLiteral("李四"));
}

void TestUserAdmin::removeTouchesOnlyOrdinaryUsers()
{
    UserAdmin admin(*m_fx.session);
    const int before = userCount();
    SHOP_VERIFY_OK(admin.remove(m_zhang));
    QCOMPARE(userCount(), before - 1);
    QVERIFY(row(m_zhang).isEmpty());
    auto hidden =
        sql::scalar(m_fx.db(), QStringLiteral("SELECT id FROM TableUsers WHERE CJGLY_BS = '*Y*'"));
    // Removing the hidden user reports OK but deletes nothing. OK therefore means that no error
    // occurred, not that a row is gone; the count below is what proves it.
    SHOP_VERIFY_OK(admin.remove(hidden->toInt()));
    QCOMPARE(userCount(), before - 1);
}

void TestUserAdmin::rightsTextInTableOrder_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << "";
    // Each code stands between asterisks, so a search for *zv1* does not find *zv10*.
    QTest::newRow("one") << QStringList{"zv10"} << "*zv10*";
    // Table order, not number order: zv9 and zv10 sit between zv3 and zv4; zv126 precedes zv90.
    QTest::newRow("table order") << QStringList{"zv4", "zv10", "zv1", "zv9", "zv3"}
                                 << "*zv1*,*zv3*,*zv9*,*zv10*,*zv4*";
    // The code ticked first, zv402, ends up last: the order of ticking has no influence.
    QTest::newRow("across pages") << QStringList{"zv402", "zv90", "zv126", "zv2"}
                                  << "*zv2*,*zv126*,*zv90*,*zv402*";
    // zv999 and x are not in the table of rights. They are dropped without an error, and the known
    // code is still saved.
    QTest::newRow("unknown codes left out") << QStringList{"zv999", "zv1", "x"} << "*zv1*";
}

void TestUserAdmin::rightsTextInTableOrder()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, text);
    UserAdmin admin(*m_fx.session);
    // A QSet has no order of its own, so the expected order can only come from the table of
    // rights. The returned text must equal what is stored in QX.
    auto saved = admin.saveRights(m_zhang, QSet<QString>(ticked.begin(), ticked.end()));
    SHOP_VERIFY_OK(saved);
    QCOMPARE(*saved, text);
    QCOMPARE(row(m_zhang).value("QX").toString(), text);
}

void TestUserAdmin::savingRightsNeedsTheRight()
{
    // zv100 begins with zv10, so a plain search for zv10 in this text would wrongly find it. The
    // right has to be compared as a whole code.
    m_fx.globals.UserRights = QStringLiteral("*zv3*,*zv100*");
    UserAdmin admin(*m_fx.session);
    QVERIFY(!admin.saveRights(m_zhang, {QStringLiteral("zv1")}).ok());
    // QX was empty after init and must still be empty.
    QCOMPARE(row(m_zhang).value("QX").toString(), QString());
    // Rights of the hidden user are never set here.
    m_fx.globals.UserRights = QStringLiteral("*zv10*");
    auto hidden =
        sql::scalar(m_fx.db(), QStringLiteral("SELECT id FROM TableUsers WHERE CJGLY_BS = '*Y*'"));
    QVERIFY(!admin.saveRights(hidden->toInt(), {QStringLiteral("zv1")}).ok());
}

void TestUserAdmin::changePassword_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message"); // empty: changed
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("clear");
    const int cur = UserOutcome::CurrentPassword, pass = UserOutcome::Password;
    // The password mine is the one init gave the logged-in user, A02.
    QTest::newRow("changed") << "mine"
                             << "n3w"
                             << "n3w"
                             << "" << 0 << false;
    QTest::newRow("confirmation differs") << "mine"
                                          << "n3w"
                                          << "n3x"
                                          << "您两次输入的密码不一致,请重新输入！" << pass << true;
    // The current password is wrong too, but the mismatch is reported, which fixes the order of
    // the two checks.
    QTest::newRow("mismatch checked first")
        << "wrong"
        << "a"
        << "b"
        << "您两次输入的密码不一致,请重新输入！" << pass << true;
    QTest::newRow("wrong current") << "wrong"
                                   << "n3w"
                                   << "n3w"
                                   << "您输入的密码不正确,请重新输入！" << cur << false;
    // This is the password of A01, so it must be checked against the logged-in user's row and not
    // against just any user.
    QTest::newRow("another user's password") << "old"
                                             << "n3w"
                                             << "n3w"
                                             << "您输入的密码不正确,请重新输入！" << cur << false;
    // The two blanks agree and the current password is right, so only the blank check can refuse
    // this row.
    QTest::newRow("blank new password") << "mine"
                                        << ""
                                        << ""
                                        << "【新密码】不能为空！" << pass << false;
}

void TestUserAdmin::changePassword()
{
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(bool, clear);
    UserAdmin admin(*m_fx.session);
    const UserOutcome out = admin.changePassword(current, fresh, confirm);
    // Read after the call, so that it shows the stored state for both outcomes.
    const QString hash = row(m_li).value("MM").toString();
    if (message.isEmpty()) {
        QVERIFY2(out.saved(), qPrintable(out.message));
        QVERIFY(password_verify(hash, fresh));
        QVERIFY(!password_verify(hash, current));
        // Only the logged-in user's password changed.
        QVERIFY(password_verify(row(m_zhang).value("MM").toString(), QStringLiteral("old")));
        return;
    }
    QCOMPARE(out.kind, UserOutcome::Refused);
    QCOMPARE(out.message, message);
    QCOMPARE(int(out.focus), focus);
    QCOMPARE(out.clearPasswords, clear);
    // After a refusal the old password must still be valid, even where the new one was typed
    // correctly twice.
    QVERIFY(password_verify(hash, QStringLiteral("mine")));
}

// The class with Q_OBJECT is declared in this .cpp file, so the generated moc code has to be
// included after it.
SHOP_DB_TEST_MAIN(TestUserAdmin)
#include "tst_useradmin.moc"
