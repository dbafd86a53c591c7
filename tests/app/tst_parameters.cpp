/*
 * Drives ParametersAdmin against a test database and reads the tables back with plain SQL, so that
 * a save is judged by what was stored and not only by its returned outcome. One SessionFixture
 * serves the whole run, while init() empties the parameters before each test function and each
 * data row. A typical test loads an admin object, saves a page as a list of column and value
 * pairs, then checks the outcome, the row count and the columns. Refused saves are checked for
 * leaving no row behind.
 */
#include "ParametersAdmin.h"
#include "Passwords.h"
#include "SessionFixture.h"
#include "Sql.h"

#include <QTest>

// QTest::addColumn and QFETCH carry their values in QVariant, so the type has to be known to Qt's
// meta-type system before matchingRule_data() can use it in a column.
Q_DECLARE_METATYPE(MatchingBoxes)

// Saving the pages of the system parameters: one row shared by the pages, the matching rule,
// the numbering lock, the cost-price password and the values that need checking.
class TestParameters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void pagesShareOneRow();
    void companyPageKeepsItsOwnRow();
    void matchingRule_data();
    void matchingRule();
    void matchingRuleRefusalsSaveNothing();
    void storedRuleIsRebuiltFromItsBoxes();
    void numberingLockedOnceADocumentExists();
    void costPricePassword();
    void checkedValues_data();
    void checkedValues();
    void columnOfAnotherPageIsRefused();

private:
    QVariant value(const QString &column, const QString &table = QStringLiteral("ParameterPrice"));
    int rows(const QString &table = QStringLiteral("ParameterPrice"));

    SessionFixture m_fx;
};

// Runs once, before the first init(). The code and name logged in here are the ones
// pagesShareOneRow() expects in oper_no and oper_name of the saved row.
void TestParameters::initTestCase()
{
    SHOP_VERIFY_OK(m_fx.setUp(QStringLiteral("parameters")));
    m_fx.logIn(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("*zv2*"));
}

// Qt Test calls this before each test function and also before each data row. The checks for zero
// rows or exactly one row rely on it, since a row left by an earlier case would be counted too.
void TestParameters::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_fx.db()));
    // Start from no parameters at all: the seeded row removed.
    SHOP_VERIFY_OK(sql::exec(m_fx.db(), QStringLiteral("DELETE FROM ParameterPrice")));
}

// Reads one column of the newest row, the one with the highest id. Both names are pasted into the
// statement, so pass literal column and table names only. A failed query gives "<error>" and not
// an empty value, which makes the isEmpty() checks fail instead of passing by accident.
QVariant TestParameters::value(const QString &column, const QString &table)
{
    auto v = sql::scalar(m_fx.db(), QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") +
                                        table + QStringLiteral(" ORDER BY id DESC LIMIT 1"));
    return v ? *v : QVariant(QStringLiteral("<error>"));
}

// A failed count gives -1, which matches neither of the counts the tests expect, 0 and 1.
int TestParameters::rows(const QString &table)
{
    auto n = sql::scalar(m_fx.db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return n ? n->toInt() : -1;
}

void TestParameters::pagesShareOneRow()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    // With the table empty, load() succeeds but leaves no row id and no values; the first save
    // below has to create the row.
    QVERIFY(!admin.parameterRowId());
    QVERIFY(admin.parameters().isEmpty());

    // The factors are given once as a number and once as text. Both are read back as numbers
    // further down, 1.8 and 1.4.
    QVERIFY(admin
                .savePurchase({{"xsdj", 1.8}, {"pfdj", "1.4"}, {"rkjg", "XR"}, {"rksh", "1"}},
                              MatchingBoxes{})
                .saved());
    QCOMPARE(rows(), 1);
    // The admin object must remember the id of the row it just inserted, otherwise the next two
    // saves would each add a row and the count below would be 3.
    QVERIFY(admin.parameterRowId());
    QVERIFY(admin.save(ParameterPage::Sales, {{"cksl", "0"}, {"xs_kdjd", "TXM"}, {"xsdja", 0.9}})
                .saved());
    QVERIFY(admin.save(ParameterPage::Other, {{"s_pjbm", "0"}, {"code", "2"}, {"stock_yjcr", "28"}})
                .saved());
    QCOMPARE(rows(), 1);
    QCOMPARE(value("xsdj").toDouble(), 1.8);
    QCOMPARE(value("pfdj").toDouble(), 1.4);
    QCOMPARE(value("rkjg").toString(), QStringLiteral("XR"));
    QCOMPARE(value("rksh").toString(), QStringLiteral("1"));
    QCOMPARE(value("cksl").toString(), QStringLiteral("0"));
    QCOMPARE(value("xs_kdjd").toString(), QStringLiteral("TXM"));
    QCOMPARE(value("xsdja").toDouble(), 0.9);
    QCOMPARE(value("s_pjbm").toString(), QStringLiteral("0"));
    QCOMPARE(value("code").toString(), QStringLiteral("2"));
    QCOMPARE(value("stock_yjcr").toString(), QStringLiteral("28"));
    // These three were not among the values passed to any save: they are filled in by the save
    // itself, the code and name from the login in initTestCase().
    QCOMPARE(value("oper_zv").toString(), QStringLiteral("@ZORVANE@"));
    QCOMPARE(value("oper_no").toString(), QStringLiteral("A01"));
    QCOMPARE(value("oper_name").toString(), QStringLiteral("张三"));

    // Opened again: the window finds that row and saves into it.
    ParametersAdmin again(*m_fx.session);
    SHOP_VERIFY_OK(again.load());
    // A second object has only the database to go by, so equal ids show that load() picked up the
    // existing row.
    QCOMPARE(again.parameterRowId(), admin.parameterRowId());
    QCOMPARE(again.parameters().value("rkjg").toString(), QStringLiteral("XR"));
    // Only cksl is passed. The count stays 1 and rkjg keeps XR, so a save writes the columns it
    // was given and not a whole row.
    QVERIFY(again.save(ParameterPage::Sales, {{"cksl", "1"}}).saved());
    QCOMPARE(rows(), 1);
    QCOMPARE(value("cksl").toString(), QStringLiteral("1"));
    // Columns of the other pages were left alone.
    QCOMPARE(value("rkjg").toString(), QStringLiteral("XR"));

    // The remembered row deleted meanwhile: the values go into a new row instead of nowhere.
    SHOP_VERIFY_OK(sql::exec(m_fx.db(), QStringLiteral("DELETE FROM ParameterPrice")));
    // The object still holds the id of the deleted row, and an update by that id would change
    // nothing without an error. The count going from 0 to 1 proves the fallback to an insert.
    QVERIFY(again.save(ParameterPage::Other, {{"xs_space", "YSD"}}).saved());
    QCOMPARE(rows(), 1);
    QCOMPARE(value("xs_space").toString(), QStringLiteral("YSD"));
}

// The company page is stored in CompanyInfo, so ParameterPrice stays at 0 rows. The second save
// omits gsdh, which keeps 010-1 from the first, while gsmc is overwritten and zjxx added.
void TestParameters::companyPageKeepsItsOwnRow()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    QVERIFY(admin.save(ParameterPage::Company, {{"gsmc", "东风汽配"}, {"gsdh", "010-1"}}).saved());
    QVERIFY(
        admin.save(ParameterPage::Company, {{"gsmc", "东风汽配行"}, {"zjxx", "谢谢惠顾"}}).saved());
    QCOMPARE(rows(QStringLiteral("CompanyInfo")), 1);
    QCOMPARE(rows(), 0);
    QCOMPARE(value("gsmc", QStringLiteral("CompanyInfo")).toString(), QStringLiteral("东风汽配行"));
    QCOMPARE(value("gsdh", QStringLiteral("CompanyInfo")).toString(), QStringLiteral("010-1"));
    QCOMPARE(value("zjxx", QStringLiteral("CompanyInfo")).toString(), QStringLiteral("谢谢惠顾"));
}

// The five flags stand, in order, for the terms pjbm, pjmc, cx, cd and ck. For example {true,
// true, false, true, true} gives every term but cx. The accepted rules all end with the oper_zv
// term, which has no box. Refused rows leave the rule empty because matchingRule() returns before
// comparing it.
void TestParameters::matchingRule_data()
{
    QTest::addColumn<MatchingBoxes>("boxes");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("name and warehouse only")
        << MatchingBoxes{false, true, false, false, true}
        << "a.pjmc=b.pjmc and a.ck=b.ck and a.oper_zv=b.oper_zv"
        << "";
    QTest::newRow("all five") << MatchingBoxes{true, true, true, true, true}
                              << "a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cx=b.cx and a.cd=b.cd and "
                                 "a.ck=b.ck and a.oper_zv=b.oper_zv"
                              << "";
    QTest::newRow("code and origin")
        << MatchingBoxes{true, true, false, true, true}
        << "a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cd=b.cd and a.ck=b.ck and a.oper_zv=b.oper_zv"
        << "";
    QTest::newRow("no name") << MatchingBoxes{true, false, true, true, true} << ""
                             << "入库匹配标准中【配件名称】为必选项！";
    QTest::newRow("no warehouse") << MatchingBoxes{true, true, true, true, false} << ""
                                  << "入库匹配标准中【仓库】为必选项！";
    // Both required boxes are missing here, which pins the order of the checks: the name is
    // reported before the warehouse.
    QTest::newRow("neither: name first") << MatchingBoxes{false, false, false, false, false} << ""
                                         << "入库匹配标准中【配件名称】为必选项！";
}

// Checks the rule in both directions: boxes to text through savePurchase(), then text back to
// boxes through matchingBoxes(). A term added to one side only would break the round trip.
void TestParameters::matchingRule()
{
    QFETCH(MatchingBoxes, boxes);
    QFETCH(QString, rule);
    QFETCH(QString, refusal);
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    const ParameterOutcome out = admin.savePurchase({{"rkjg", "JJ"}}, boxes);
    // A row with a refusal text must be refused with exactly that text; nothing is read from the
    // table in that case.
    if (!refusal.isEmpty()) {
        QCOMPARE(out.kind, ParameterOutcome::Refused);
        QCOMPARE(out.message, refusal);
        return;
    }
    QVERIFY2(out.saved(), qPrintable(out.message));
    QCOMPARE(value("rkbz").toString(), rule);
    // Shown again, the stored rule ticks the same boxes.
    const MatchingBoxes back = ParametersAdmin::matchingBoxes(rule);
    QCOMPARE(back.code, boxes.code);
    QCOMPARE(back.name, boxes.name);
    QCOMPARE(back.model, boxes.model);
    QCOMPARE(back.origin, boxes.origin);
    QCOMPARE(back.warehouse, boxes.warehouse);
}

// The name is ticked but the warehouse is not. The valid rkjg passed along must not be stored
// either, and the object must not remember a row id.
void TestParameters::matchingRuleRefusalsSaveNothing()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    QCOMPARE(
        admin.savePurchase({{"rkjg", "HR"}}, MatchingBoxes{true, true, false, false, false}).kind,
        ParameterOutcome::Refused);
    QCOMPARE(rows(), 0);
    QVERIFY(!admin.parameterRowId());
}

void TestParameters::storedRuleIsRebuiltFromItsBoxes()
{
    // Whatever text arrives as rkbz, only a rule built from the boxes is stored: it becomes part
    // of the receipt statements.
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    QVERIFY(admin
                .save(ParameterPage::Purchase,
                      {{"rkbz", "a.pjmc=b.pjmc and a.ck=b.ck or 1=1; DROP TABLE Stock"}})
                .saved());
    // The pjmc and ck terms are recognised as two ticked boxes, the remaining text is dropped, and
    // the oper_zv term, absent from the input, is added.
    QCOMPARE(value("rkbz").toString(),
             QStringLiteral("a.pjmc=b.pjmc and a.ck=b.ck and a.oper_zv=b.oper_zv"));
}

// The lock depends on whether a document exists, so the test asks before and after inserting one.
// A locked numbering does not refuse the save: code is left out and the other columns are written.
void TestParameters::numberingLockedOnceADocumentExists()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    auto locked = admin.numberingLocked();
    SHOP_VERIFY_OK(locked);
    QVERIFY(!*locked);
    QVERIFY(admin.save(ParameterPage::Other, {{"code", "3"}}).saved());

    SHOP_VERIFY_OK(sql::exec(m_fx.db(),
                             QStringLiteral("INSERT INTO Sales (zvcode, oper_zv) VALUES (?, ?)"),
                             {QStringLiteral("XS20260101001"), QStringLiteral("@ZORVANE@")}));
    // Asked of the same object again, so the answer has to come from the present state of the
    // tables and not from the first call.
    locked = admin.numberingLocked();
    SHOP_VERIFY_OK(locked);
    QVERIFY(*locked);
    // The rest of the page is saved; the numbering stays.
    QVERIFY(admin.save(ParameterPage::Other, {{"code", "0"}, {"s_pjmc", "1"}}).saved());
    QCOMPARE(value("code").toString(), QStringLiteral("3"));
    QCOMPARE(value("s_pjmc").toString(), QStringLiteral("1"));

    // Not even a new row may bring a numbering in while documents exist.
    SHOP_VERIFY_OK(sql::exec(m_fx.db(), QStringLiteral("DELETE FROM ParameterPrice")));
    ParametersAdmin fresh(*m_fx.session);
    SHOP_VERIFY_OK(fresh.load());
    QVERIFY(fresh.save(ParameterPage::Other, {{"code", "0"}, {"s_pjmc", "2"}}).saved());
    QCOMPARE(rows(), 1);
    // The inserted row has its code column empty, although "0" was passed, while s_pjmc from the
    // same call was stored.
    QVERIFY(value("code").toString().isEmpty());
    QCOMPARE(value("s_pjmc").toString(), QStringLiteral("2"));
}

// Follows cbjmm through its states: required when cbjbs is 1, optional when it is 0, stored as a
// hash, kept when the field comes back empty, and never handed back by load().
void TestParameters::costPricePassword()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    // Using the password needs one.
    ParameterOutcome out = admin.save(ParameterPage::Sales, {{"cbjbs", "1"}, {"cbjmm", ""}});
    QCOMPARE(out.kind, ParameterOutcome::Refused);
    QCOMPARE(out.message, QStringLiteral("使用成本价密码时【成本价密码】不能为空！"));
    QCOMPARE(rows(), 0);
    // Not used: an empty one is fine.
    QVERIFY(admin.save(ParameterPage::Sales, {{"cbjbs", "0"}, {"cbjmm", ""}}).saved());
    QVERIFY(value("cbjmm").toString().isEmpty());

    QVERIFY(admin.save(ParameterPage::Sales, {{"cbjbs", "1"}, {"cbjmm", "cost"}}).saved());
    const QString hash = value("cbjmm").toString();
    QVERIFY(hash != QStringLiteral("cost"));
    // The stored text differs from what was typed, yet password_verify() accepts the typed
    // password against it.
    QVERIFY(password_verify(hash, QStringLiteral("cost")));
    // The values held by the saving object are blanked as well, so a window reading them after a
    // save shows an empty field.
    QCOMPARE(admin.parameters().value("cbjmm").toString(), QString());

    // Saved again with the field empty: the stored hash stays.
    QVERIFY(
        admin.save(ParameterPage::Sales, {{"cbjbs", "1"}, {"cbjmm", ""}, {"ckjd", "2"}}).saved());
    // Compared as exact text: the empty field must neither clear the hash nor be hashed itself.
    QCOMPARE(value("cbjmm").toString(), hash);
    QCOMPARE(value("ckjd").toString(), QStringLiteral("2"));

    // A window opened later never receives the hash.
    ParametersAdmin again(*m_fx.session);
    SHOP_VERIFY_OK(again.load());
    // The key is still present with an empty value, so a caller sees the column but not its
    // content.
    QVERIFY(again.parameters().contains("cbjmm"));
    QCOMPARE(again.parameters().value("cbjmm").toString(), QString());
}

// The page is stored as an int and cast back in checkedValues(). The message column decides the
// expected outcome: text there means a refusal, an empty text means the save must succeed.
void TestParameters::checkedValues_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: refused with `message`
    QTest::addColumn<QString>("message");
    const int other = int(ParameterPage::Other), purchase = int(ParameterPage::Purchase);
    // An empty day is replaced by 25. The rows after it cover trimming, " 7" becoming "7", and the
    // first values outside the range on both sides, 0 and 32.
    QTest::newRow("empty carry-forward day")
        << other << "stock_yjcr" << QVariant("") << QVariant("25") << "";
    QTest::newRow("carry-forward day")
        << other << "stock_yjcr" << QVariant(" 7") << QVariant("7") << "";
    QTest::newRow("carry-forward day 0") << other << "stock_yjcr" << QVariant("0") << QVariant()
                                         << "【月结存日】必须是1到31之间的整数！";
    QTest::newRow("carry-forward day 32") << other << "stock_yjcr" << QVariant("32") << QVariant()
                                          << "【月结存日】必须是1到31之间的整数！";
    QTest::newRow("factor as text")
        << purchase << "xsdj" << QVariant("1.25") << QVariant(1.25) << "";
    QTest::newRow("factor not a number")
        << purchase << "xsdj" << QVariant("1.2x") << QVariant() << "【销售单价】必须是数字！";
    QTest::newRow("reverse-feed lines")
        << other << "print_tzhs" << QVariant("3") << QVariant(3) << "";
    QTest::newRow("reverse-feed lines not a number")
        << other << "print_tzhs" << QVariant("three") << QVariant() << "【退纸行数】必须是整数！";
    // Nothing is expected to be stored, but the message is empty, so this row is a successful save
    // whose column reads back empty.
    QTest::newRow("hidden value kept empty")
        << other << "fr_onepage" << QVariant() << QVariant() << "";
}

void TestParameters::checkedValues()
{
    QFETCH(int, page);
    QFETCH(QString, column);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    const ParameterOutcome out = admin.save(ParameterPage(page), {{column, typed}});
    if (!message.isEmpty()) {
        QCOMPARE(out.kind, ParameterOutcome::Refused);
        QCOMPARE(out.message, message);
        QCOMPARE(rows(), 0);
        return;
    }
    QVERIFY2(out.saved(), qPrintable(out.message));
    const QVariant v = value(column);
    // The type of the expected value selects the comparison. A factor such as 1.25 is compared as
    // a number, so its text form in the database does not matter; the others, including the int 3,
    // are compared as text.
    if (stored.isNull())
        QVERIFY(v.isNull() || v.toString().isEmpty());
    else if (stored.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), stored.toDouble());
    else
        QCOMPARE(v.toString(), stored.toString());
}

// Here code belongs to the Other page and xsdj to Purchase. Such a save has to fail as a whole,
// without creating a row in either table.
void TestParameters::columnOfAnotherPageIsRefused()
{
    ParametersAdmin admin(*m_fx.session);
    SHOP_VERIFY_OK(admin.load());
    QVERIFY(!admin.save(ParameterPage::Sales, {{"code", "0"}}).saved());
    QVERIFY(!admin.save(ParameterPage::Company, {{"xsdj", 1}}).saved());
    QCOMPARE(rows(), 0);
    QCOMPARE(rows(QStringLiteral("CompanyInfo")), 0);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that line the meta-object code would be missing at link time.
SHOP_DB_TEST_MAIN(TestParameters)
#include "tst_parameters.moc"
