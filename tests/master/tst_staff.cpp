/*
 * Builds staff records in memory, stores them with staff_save and judges the outcome in three
 * ways: by reading single columns of StaffInformation, by loading the record again, and by letting
 * the billing step look the clerk up by password. A helper supplies a record that passes the save
 * checks, so a test changes just the fields it is about. The connection and Globals are shared by
 * the direct tests; the database is reset before each of them, but Globals is not, so a parameter
 * set in one test stays for the following ones. The last test takes the same path through the
 * staff windows, using the driver's own database and globals.
 */
#include "Billing.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Passwords.h"
#include "PinyinComboBox.h"
#include "Sql.h"
#include "Staff.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

// Staff records: the save checks, the stored price rules and rights, initials, and the billing
// password (hashed, kept when left empty, dropped for non-billers) as the billing step reads it.
class TestStaff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // Qt Test pairs this slot with saveChecks by its _data suffix and runs saveChecks once for
    // each row added here.
    void saveChecks_data();
    void saveChecks();
    void priceRulesAndRightsRoundTrip();
    void clearedRuleStoresEmptyBaseAndZero();
    void initialsFollowTheName();
    void billingPasswordHashedKeptAndDropped();
    void billingStepUsesTheRecord();
    void deleteRemovesOnlyThatRecord();
    void staffWindowAddEditDelete();

private:
    // Gives an unsaved record, so the first staff_save of it inserts a row. An empty password is
    // allowed.
    StaffRecord biller(const QString &name, const QString &password) const;
    // Reads one StaffInformation column of one record as text; a failed read gives "<error ...>"
    // so that the comparison shows the cause.
    QString column(int id, const QString &name);

    QSqlDatabase m_db;
    Globals m_g;
};

void TestStaff::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("staff"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    m_g.CurrentUserCode = QStringLiteral("A01");
    m_g.CurrentUserName = QStringLiteral("管理员");
}

void TestStaff::init()
{
    // For a data-driven slot this runs before every data row as well, so saveChecks can expect an
    // empty table each time.
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

StaffRecord TestStaff::biller(const QString &name, const QString &password) const
{
    StaffRecord r;
    r.ygbh = QStringLiteral("Y01");
    r.ygxm = name;
    r.biller = true;
    r.password = password;
    // The save refuses a record whose visible prices lack xsdj, so the helper includes it.
    r.visiblePrices = {QStringLiteral("xsdj")};
    return r;
}

QString TestStaff::column(int id, const QString &name)
{
    // A column name cannot be a bound parameter, so it is put into the statement text; the id is
    // bound as usual.
    auto v = sql::scalar(
        m_db, QStringLiteral("SELECT %1 FROM StaffInformation WHERE id = ?").arg(name), {id});
    return v ? v->toString() : QStringLiteral("<error %1>").arg(v.error());
}

void TestStaff::saveChecks_data()
{
    // The column names and types must match the QFETCH lines in saveChecks, and each row must
    // supply its values in this order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("highBase");
    QTest::addColumn<double>("highPercent");
    QTest::addColumn<QString>("lowBase");
    QTest::addColumn<double>("lowPercent");
    QTest::addColumn<QString>("message");
    // The field is carried as an int, which needs no metatype registration for the enum; both
    // sides are cast when compared.
    QTest::addColumn<int>("field");
    const QStringList xs{QStringLiteral("xsdj")};
    QTest::newRow("blank name") << QStringLiteral("  ") << xs << QString() << 0.0 << QString()
                                << 0.0 << QStringLiteral("【员工姓名】不能为空！")
                                << int(StaffField::name);
    // Having some visible price is not enough: pfdj alone is refused because xsdj is missing.
    QTest::newRow("no sales price")
        << QStringLiteral("张三") << QStringList{QStringLiteral("pfdj")} << QString() << 0.0
        << QString() << 0.0 << QStringLiteral("【销售单价】为必选项！")
        << int(StaffField::visiblePrices);
    // A percentage of 0 is refused because a base is named. With no base, 0 is accepted, as the
    // next row shows: its high rule is empty and the check gets as far as the low one.
    QTest::newRow("high base without percent")
        << QStringLiteral("张三") << xs << QStringLiteral("pfdj") << 0.0 << QString() << 0.0
        << QStringLiteral("【高浮动率】不能小于等于零！") << int(StaffField::highPercent);
    QTest::newRow("low base negative")
        << QStringLiteral("张三") << xs << QString() << 0.0 << QStringLiteral("jhdj") << -5.0
        << QStringLiteral("【低浮动率】不能小于等于零！") << int(StaffField::lowPercent);
}

void TestStaff::saveChecks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, visible);
    QFETCH(QString, highBase);
    QFETCH(double, highPercent);
    QFETCH(QString, lowBase);
    QFETCH(double, lowPercent);
    QFETCH(QString, message);
    QFETCH(int, field);
    StaffRecord r;
    r.ygxm = name;
    r.visiblePrices = visible;
    r.highBase = highBase;
    r.highPercent = highPercent;
    r.lowBase = lowBase;
    r.lowPercent = lowPercent;
    // The check on its own names the field at fault, and staff_save must refuse the same record
    // with the same message.
    const StaffCheck check = staff_check(r);
    QCOMPARE(check.message, message);
    QCOMPARE(int(check.field), field);
    auto saved = staff_save(m_db, m_g, r);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), message);
    // A refused record must leave no row.
    QCOMPARE(sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM StaffInformation"))->toInt(),
             0);
}

void TestStaff::priceRulesAndRightsRoundTrip()
{
    StaffRecord r = biller(QStringLiteral("张三"), QStringLiteral("k1"));
    r.highBase = QStringLiteral("pfdj");
    r.highPercent = 50;
    r.lowBase = QStringLiteral("jhdj");
    r.lowPercent = 10;
    // Listed out of order on purpose: the save writes them in a fixed order, so the column reads
    // xsdj,jhdj,wbdj whatever order the record had.
    r.visiblePrices = {QStringLiteral("wbdj"), QStringLiteral("jhdj"), QStringLiteral("xsdj")};
    auto id = staff_save(m_db, m_g, r);
    SHOP_VERIFY_OK(id);
    QCOMPARE(column(*id, QStringLiteral("g_dj")), QStringLiteral("pfdj"));
    // Percentages are stored as fractions: 50 in the record becomes 0.5 in the column, and loading
    // turns it back into 50.
    QCOMPARE(column(*id, QStringLiteral("g_fd")).toDouble(), 0.5);
    QCOMPARE(column(*id, QStringLiteral("d_dj")), QStringLiteral("jhdj"));
    QCOMPARE(column(*id, QStringLiteral("d_fd")).toDouble(), 0.1);
    QCOMPARE(column(*id, QStringLiteral("jgqx")), QStringLiteral("xsdj,jhdj,wbdj"));
    QCOMPARE(column(*id, QStringLiteral("oper_zv")), m_g.ShopCode);
    QCOMPARE(column(*id, QStringLiteral("kdy_bs")), QStringLiteral("1"));
    // Nothing in this test or in the helper sets this flag or the next one, so these are the
    // values a new record starts with.
    QCOMPARE(column(*id, QStringLiteral("yxx_bs")), QStringLiteral("1"));
    QCOMPARE(column(*id, QStringLiteral("ywy_bs")), QStringLiteral("0"));

    // Opened and saved unchanged: still 50 % and 10 %.
    auto loaded = staff_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    QCOMPARE(loaded->highPercent, 50.0);
    QCOMPARE(loaded->lowPercent, 10.0);
    // Loading does not hand out the password or its hash; the field comes back empty.
    QVERIFY(loaded->password.isEmpty());
    QCOMPARE(loaded->visiblePrices,
             (QStringList{QStringLiteral("xsdj"), QStringLiteral("jhdj"), QStringLiteral("wbdj")}));
    // Guards the conversion in both directions. If loading returned the raw 0.5, this save would
    // divide it again and store 0.005.
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    QCOMPARE(column(*id, QStringLiteral("g_fd")).toDouble(), 0.5);
    QCOMPARE(column(*id, QStringLiteral("d_fd")).toDouble(), 0.1);
    QCOMPARE(staff_price_name(QStringLiteral("pfdj")), QStringLiteral("批发单价"));
    QCOMPARE(staff_price_code(QStringLiteral("进货单价")), QStringLiteral("jhdj"));
}

void TestStaff::clearedRuleStoresEmptyBaseAndZero()
{
    StaffRecord r = biller(QStringLiteral("李四"), QStringLiteral("k2"));
    r.lowBase = QStringLiteral("xsdj");
    r.lowPercent = 20;
    auto id = staff_save(m_db, m_g, r);
    SHOP_VERIFY_OK(id);
    auto loaded = staff_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    loaded->lowBase.clear(); // "置空"
    // Base and percentage are cleared together, and the save must overwrite both old values
    // instead of keeping xsdj and 0.2.
    loaded->lowPercent = 0;
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    // A NULL column also reads as an empty string here, so this check does not tell NULL from
    // empty text.
    QCOMPARE(column(*id, QStringLiteral("d_dj")), QString());
    QCOMPARE(column(*id, QStringLiteral("d_fd")).toDouble(), 0.0);
    QCOMPARE(column(*id, QStringLiteral("g_dj")), QString());
}

void TestStaff::initialsFollowTheName()
{
    auto id = staff_save(m_db, m_g, biller(QStringLiteral("张三"), QString()));
    SHOP_VERIFY_OK(id);
    // One letter per character, 张三 being zhang-san. The helper sets no initials, so the save
    // derives them.
    QCOMPARE(column(*id, QStringLiteral("ygxm_jm")), QStringLiteral("ZS"));
    const QString wubi = column(*id, QStringLiteral("ygxm_wbjm"));
    QVERIFY(!wubi.isEmpty());
    auto loaded = staff_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    loaded->ygxm = QStringLiteral("王五");
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    QCOMPARE(column(*id, QStringLiteral("ygxm_jm")), QStringLiteral("WW"));
    // Both codes must follow the rename; the exact value of this one is left open, it just has to
    // differ from the code for the old name.
    QVERIFY(column(*id, QStringLiteral("ygxm_wbjm")) != wubi);
}

void TestStaff::billingPasswordHashedKeptAndDropped()
{
    auto id = staff_save(m_db, m_g, biller(QStringLiteral("张三"), QStringLiteral("secret")));
    SHOP_VERIFY_OK(id);
    const QString hash = column(*id, QStringLiteral("kdmm"));
    // Neither the password itself nor any text containing it may be stored; password_verify is the
    // way to compare one with the column.
    QVERIFY(hash != QStringLiteral("secret"));
    QVERIFY(!hash.contains(QStringLiteral("secret")));
    QVERIFY(password_verify(hash, QStringLiteral("secret")));

    // Modified with the field left empty: the stored hash stays.
    auto loaded = staff_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    loaded->sj = QStringLiteral("13800000000");
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    // The very same text is expected, which shows that the save left the column alone rather than
    // hashing the empty field.
    QCOMPARE(column(*id, QStringLiteral("kdmm")), hash);

    // A new password replaces it.
    loaded->password = QStringLiteral("other");
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    QVERIFY(password_verify(column(*id, QStringLiteral("kdmm")), QStringLiteral("other")));
    QVERIFY(!password_verify(column(*id, QStringLiteral("kdmm")), QStringLiteral("secret")));

    // No longer a biller: the password is gone.
    loaded->password.clear();
    loaded->biller = false;
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    QCOMPARE(column(*id, QStringLiteral("kdmm")), QString());
    QCOMPARE(column(*id, QStringLiteral("kdy_bs")), QStringLiteral("0"));

    // A new biller saved without a password has none.
    auto none = staff_save(m_db, m_g, biller(QStringLiteral("赵六"), QString()));
    SHOP_VERIFY_OK(none);
    QCOMPARE(column(*none, QStringLiteral("kdmm")), QString());
}

void TestStaff::billingStepUsesTheRecord()
{
    StaffRecord r = biller(QStringLiteral("张三"), QStringLiteral("kd123"));
    r.highBase = QStringLiteral("pfdj");
    r.highPercent = 50;
    r.visiblePrices = {QStringLiteral("xsdj"), QStringLiteral("pfdj")};
    auto id = staff_save(m_db, m_g, r);
    SHOP_VERIFY_OK(id);

    // This parameter switches on billing by password. It stays in m_g afterwards, because init
    // resets the database and not the globals.
    m_g.parameters.insert(QStringLiteral("ckmmkd"), QStringLiteral("1"));
    QVERIFY(billing_password_required(m_g));
    auto clerk = billing_clerk_by_password(m_db, m_g, QStringLiteral("kd123"));
    SHOP_VERIFY_OK(clerk);
    // The result has two layers: the outer one reports whether the lookup worked, the inner one
    // whether a clerk was found. Hence the double dereference below.
    QVERIFY(clerk->has_value());
    const BillingClerk &c = **clerk;
    QCOMPARE(c.zdy, QStringLiteral("张三"));
    QCOMPARE(c.high_rule, QStringLiteral("G"));
    QCOMPARE(c.high_col, QStringLiteral("pfdj"));
    // The billing step works with the stored fraction, not with the 50 entered in the record.
    QCOMPARE(c.high_fd, 0.5);
    // No low base was set, so there is no low rule.
    QVERIFY(c.low_rule.isEmpty());
    QCOMPARE(c.cost_allowed, QStringLiteral("0"));
    // These prices are not among the visible ones of the record. jhdj is not visible either, but
    // it does not appear in this list.
    QCOMPARE(c.hiddenPriceColumns,
             (QStringList{QStringLiteral("dbdj"), QStringLiteral("ycdj"), QStringLiteral("wbdj")}));

    // A password that matches nobody is a successful lookup with an empty result, not an error.
    auto wrong = billing_clerk_by_password(m_db, m_g, QStringLiteral("nope"));
    SHOP_VERIFY_OK(wrong);
    QVERIFY(!wrong->has_value());

    // A record marked invalid can no longer bill.
    auto loaded = staff_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    // The loaded password is empty and the record is still a biller, so the hash is kept. The
    // lookup below therefore fails because of the flag, not because the password is gone.
    loaded->valid = false;
    SHOP_VERIFY_OK(staff_save(m_db, m_g, *loaded));
    auto invalid = billing_clerk_by_password(m_db, m_g, QStringLiteral("kd123"));
    SHOP_VERIFY_OK(invalid);
    QVERIFY(!invalid->has_value());
}

void TestStaff::deleteRemovesOnlyThatRecord()
{
    // Both records carry the staff number Y01 from the helper, and the second save still succeeds,
    // so the number need not be unique.
    auto a = staff_save(m_db, m_g, biller(QStringLiteral("张三"), QString()));
    auto b = staff_save(m_db, m_g, biller(QStringLiteral("李四"), QString()));
    SHOP_VERIFY_OK(a);
    SHOP_VERIFY_OK(b);
    SHOP_VERIFY_OK(staff_delete(m_db, m_g, *a));
    // A deleted id fails to load, while the other record still loads.
    QVERIFY(!staff_load(m_db, m_g, *a).ok());
    SHOP_VERIFY_OK(staff_load(m_db, m_g, *b));
}

void TestStaff::staffWindowAddEditDelete()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("ZL_D")));
    QVERIFY(d.current()->objectName() == u"TForm_zl_ygda");
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("员工档案"));
    QVERIFY(d.press(QStringLiteral("addButton")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_ygda_ae"));
    // The list and the add dialog share this title, so the object name is what tells them apart.
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("员工档案"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【员工姓名】不能为空！")));

    QVERIFY(d.type(QStringLiteral("ygbh"), QStringLiteral("Y07")));
    QVERIFY(d.type(QStringLiteral("ygxm"), QStringLiteral("张三")));
    // The name is mirrored into a second field as it is typed, and the high price base behaves the
    // same way further down.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("ygxm_copy"))->text(), QStringLiteral("张三"));
    // isVisibleTo asks whether the panel would show together with its window, so the answer does
    // not depend on the window being on screen.
    QVERIFY(!d.find<QWidget>(QStringLiteral("Panel_kdmm"))->isVisibleTo(d.current()));
    QVERIFY(d.press(QStringLiteral("kdy_bs")));
    QVERIFY(d.find<QWidget>(QStringLiteral("Panel_kdmm"))->isVisibleTo(d.current()));
    QVERIFY(d.type(QStringLiteral("kdmm"), QStringLiteral("pw1")));
    d.find<PinyinComboBox>(QStringLiteral("g_dj"))->setText(QStringLiteral("批发单价"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("g_dj_copy"))->text(), QStringLiteral("批发单价"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // The base is chosen but the percentage is not filled in yet, so the rule is incomplete.
    QVERIFY(d.expectNotice(QStringLiteral("【高浮动率】不能小于等于零！")));
    QVERIFY(d.type(QStringLiteral("g_fd"), QStringLiteral("50")));
    QVERIFY(d.press(QStringLiteral("qx_xsdj"))); // unticks the sales price
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【销售单价】为必选项！")));
    // The box starts ticked in a new record, so this second press ticks it again and the save can
    // go through.
    QVERIFY(d.press(QStringLiteral("qx_xsdj")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // A refused save would have raised a notice, so an empty list means this one was accepted.
    QVERIFY(d.unreadNotices().isEmpty());
    // Added: the dialog stays open, the list shows the row.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_ygda_ae"));
    // Kept for the comparison after the edit, which must leave this exact text in place.
    const QString hash = d.query(QStringLiteral("SELECT kdmm FROM StaffInformation WHERE ygxm = ?"),
                                 {QStringLiteral("张三")})
                             .toString();
    QVERIFY(password_verify(hash, QStringLiteral("pw1")));
    QCOMPARE(d.query(QStringLiteral("SELECT g_fd FROM StaffInformation WHERE ygxm = ?"),
                     {QStringLiteral("张三")})
                 .toDouble(),
             0.5);
    QVERIFY(d.key(QStringLiteral("TForm_zl_ygda_ae"), Qt::Key_Escape));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_ygda"));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("ygxm")).toString(),
             QStringLiteral("张三"));

    // Edit: the password field is empty and the stored hash stays; 50 % shows as 50.
    QVERIFY(d.press(QStringLiteral("editButton")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("员工档案(修改)"));
    QVERIFY(d.find<QLineEdit>(QStringLiteral("kdmm"))->text().isEmpty());
    QVERIFY(d.find<QCheckBox>(QStringLiteral("kdy_bs"))->isChecked());
    QVERIFY(d.type(QStringLiteral("sj"), QStringLiteral("13900000000")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // Saving an edit returns to the list, unlike saving a new record.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_ygda"));
    QCOMPARE(d.query(QStringLiteral("SELECT kdmm FROM StaffInformation WHERE ygxm = ?"),
                     {QStringLiteral("张三")})
                 .toString(),
             hash);
    // The edit dialog shows 50 and saves it back, so the column must still hold 0.5 and not a
    // value converted twice.
    QCOMPARE(d.query(QStringLiteral("SELECT g_fd FROM StaffInformation WHERE ygxm = ?"),
                     {QStringLiteral("张三")})
                 .toDouble(),
             0.5);
    QCOMPARE(d.query(QStringLiteral("SELECT sj FROM StaffInformation WHERE ygxm = ?"),
                     {QStringLiteral("张三")})
                 .toString(),
             QStringLiteral("13900000000"));

    // The billing step finds the clerk by the password set in the window.
    d.globals().parameters.insert(QStringLiteral("ckmmkd"), QStringLiteral("1"));
    auto clerk = billing_clerk_by_password(d.db(), d.globals(), QStringLiteral("pw1"));
    SHOP_VERIFY_OK(clerk);
    QVERIFY(clerk->has_value());
    QCOMPARE((*clerk)->high_col, QStringLiteral("pfdj"));

    // The reply must be waiting before the button is pressed, as the deletion asks for
    // confirmation.
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("deleteButton")));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM StaffInformation")).toInt(), 0);
}

SHOP_DB_TEST_MAIN(TestStaff)
#include "tst_staff.moc"
