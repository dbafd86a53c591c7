/*
 * Checks customer and supplier records through parties::save and the search statement, then
 * through the record windows. One save function serves both kinds: the Kind argument selects the
 * table, and id 0 adds a row while another id updates it. A save can also create the counterpart
 * in the other table, so several tests write to one table and read the other. The direct tests
 * share the session in m_fx, set up and logged in once, with a database reset before each test;
 * the window tests use their own Driver.
 */
#include "../app/SessionFixture.h"
#include "Driver.h"
#include "FooterGrid.h"

#include "PartyRecords.h"
#include "Pinyin.h"
#include "Sql.h"
#include <QCheckBox>
#include <QLineEdit>

#include <QTest>

using parties::Kind;

// Customer and supplier records: unique names, cross-creation, initials, search.
class TestParties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // Qt Test runs this before the function of the same name without _data, and then runs that
    // function once for each row it defines.
    void blankAndDuplicateNames_data();
    void blankAndDuplicateNames();
    void customerAlsoSupplier();
    void supplierAlsoCustomerWithoutCreditFields();
    void initialsRecomputedOnSave();
    void search();
    void windowAddDuplicateAndCrossCreation();
    void windowModifyRecomputesInitials();

private:
    int count(const QString &table, const QString &where = QStringLiteral("1=1"),
              const QVariantList &values = {});
    QVariant value(const QString &table, qint64 id, const QString &column);
    SessionFixture m_fx;
};

void TestParties::initTestCase()
{
    // The database is opened before the login, since the direct tests need both before they
    // dereference m_fx.session.
    SHOP_VERIFY_OK(m_fx.setUp(QStringLiteral("parties")));
    m_fx.logIn(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("*"));
}

void TestParties::init()
{
    // The counts below often cover a whole table, so rows of earlier tests must be gone.
    SHOP_VERIFY_OK(testdb::reset(m_fx.db()));
}

// Table and condition are joined in as SQL text and only values are bound. A failed query gives
// -1, which no expected count equals.
int TestParties::count(const QString &table, const QString &where, const QVariantList &values)
{
    auto v = sql::scalar(m_fx.db(),
                         QStringLiteral("SELECT COUNT(*) FROM ") + table +
                             QStringLiteral(" WHERE ") + where,
                         values);
    return v ? v->toInt() : -1;
}

// Table and column are identifiers and cannot be bound, so they are joined in. On failure the text
// "<error>" comes back and fails the string comparisons.
QVariant TestParties::value(const QString &table, qint64 id, const QString &column)
{
    auto v = sql::scalar(m_fx.db(),
                         QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                             QStringLiteral(" WHERE id = ?"),
                         {id});
    return v ? *v : QVariant(QStringLiteral("<error>"));
}

void TestParties::blankAndDuplicateNames_data()
{
    // The kind travels as an int and is cast back after QFETCH, so Kind itself need not be usable
    // as a test data type.
    QTest::addColumn<int>("kind");
    QTest::newRow("customer") << int(Kind::Customer);
    QTest::newRow("supplier") << int(Kind::Supplier);
}

void TestParties::blankAndDuplicateNames()
{
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    const QString table = parties::tableOf(k);
    const bool customer = k == Kind::Customer;

    // Two spaces count as a blank name. The message names the kind, so the expected text differs
    // between the two data rows.
    auto blank = parties::save(*m_fx.session, k, 0, {{"khmc", "  "}});
    QCOMPARE(blank.error(), customer ? QStringLiteral("【客户名称】不能为空！")
                                     : QStringLiteral("【供应商名称】不能为空！"));

    // A name held in another shop's rows is refused too.
    SHOP_VERIFY_OK(Status::from(
        sql::exec(m_fx.db(), QStringLiteral("INSERT INTO ") + table +
                                 QStringLiteral(" (khmc, oper_zv) VALUES ('远方汽配', 'OTHER')"))));
    // Uniqueness reaches across shops: the row inserted above belongs to 'OTHER', yet the name is
    // taken for this session too.
    auto dup = parties::save(*m_fx.session, k, 0, {{"khmc", "远方汽配"}, {"lxr", "李四"}});
    QCOMPARE(dup.error(), customer ? QStringLiteral("【客户名称】己经存在！")
                                   : QStringLiteral("【供应商名称】己经存在！"));

    auto a = parties::save(*m_fx.session, k, 0, {{"khmc", "甲汽配"}});
    SHOP_VERIFY_OK(Status::from(a));
    auto b = parties::save(*m_fx.session, k, 0, {{"khmc", "乙汽配"}});
    SHOP_VERIFY_OK(Status::from(b));
    // Renaming b to a's name is refused and leaves b as it was; saving a unchanged is fine.
    QCOMPARE(parties::save(*m_fx.session, k, *b, {{"khmc", "甲汽配"}}).error(),
             parties::duplicateNameMessage(k));
    QCOMPARE(value(table, *b, QStringLiteral("khmc")).toString(), QStringLiteral("乙汽配"));
    // A record must not collide with itself, so its own name is accepted and the other field is
    // updated.
    SHOP_VERIFY_OK(
        Status::from(parties::save(*m_fx.session, k, *a, {{"khmc", "甲汽配"}, {"lxr", "王五"}})));
    QCOMPARE(value(table, *a, QStringLiteral("lxr")).toString(), QStringLiteral("王五"));
    // The three rows are the one of the other shop, a and b; none of the refused saves added
    // anything.
    QCOMPARE(count(table), 3);
}

// With k_g_bs "1", saving a customer also creates a supplier of the same name. In this direction
// the credit limit xyed is carried over along with the phone number.
void TestParties::customerAlsoSupplier()
{
    parties::Record r = {{"khmc", "联合汽配"}, {"lxdh", "0571-1234"}, {"k_g_bs", "1"},
                         {"xyed_bs", "1"},     {"xyed", 5000},        {"yck", 200},
                         {"sjbz", "B"},        {"tzwl", "0"}};
    auto c = parties::save(*m_fx.session, Kind::Customer, 0, r);
    SHOP_VERIFY_OK(Status::from(c));
    QCOMPARE(value(QStringLiteral("Customer"), *c, QStringLiteral("sjbz")).toString(),
             QStringLiteral("B"));
    // The counterpart is looked up by name, because save returns only the id of the customer.
    QCOMPARE(
        count(QStringLiteral("Supplier"), QStringLiteral("khmc = ?"), {QStringLiteral("联合汽配")}),
        1);
    auto s = sql::scalar(m_fx.db(), QStringLiteral("SELECT xyed FROM Supplier WHERE khmc = ?"),
                         {QStringLiteral("联合汽配")});
    QVERIFY(s);
    QCOMPARE(s->toDouble(), 5000.0);
    auto phone = sql::scalar(m_fx.db(), QStringLiteral("SELECT lxdh FROM Supplier WHERE khmc = ?"),
                             {QStringLiteral("联合汽配")});
    QCOMPARE(phone->toString(), QStringLiteral("0571-1234"));

    // Saving again creates no second supplier.
    r[QStringLiteral("lxdh")] = QStringLiteral("999");
    SHOP_VERIFY_OK(Status::from(parties::save(*m_fx.session, Kind::Customer, *c, r)));
    QCOMPARE(count(QStringLiteral("Supplier")), 1);

    // Unticked: nothing is made.
    SHOP_VERIFY_OK(
        Status::from(parties::save(*m_fx.session, Kind::Customer, 0, {{"khmc", "单客户"}})));
    QCOMPARE(count(QStringLiteral("Supplier")), 1);
}

// The opposite direction carries less over: xyed and sjbz given for the supplier must not reach
// the customer made from it.
void TestParties::supplierAlsoCustomerWithoutCreditFields()
{
    auto s = parties::save(*m_fx.session, Kind::Supplier, 0,
                           {{"khmc", "供货商甲"}, {"k_g_bs", "1"}, {"xyed", 800}, {"sjbz", "A"}});
    SHOP_VERIFY_OK(Status::from(s));
    auto q =
        sql::exec(m_fx.db(),
                  QStringLiteral("SELECT xyed, sjbz, xyed_bs, k_g_bs FROM Customer WHERE khmc = ?"),
                  {QStringLiteral("供货商甲")});
    QVERIFY(q && q->next());
    // Either NULL or 0 is accepted, as long as the supplier's 800 was not copied.
    QVERIFY(q->value(0).isNull() || q->value(0).toDouble() == 0);
    // The column may hold some value of its own; it only must not be the supplier's "A".
    QVERIFY(q->value(1).toString() != QStringLiteral("A"));
    // The new customer is marked with k_g_bs as well, so the link shows from both sides.
    QCOMPARE(q->value(3).toString(), QStringLiteral("1"));
    // A second row would mean that the counterpart was created twice.
    QVERIFY(!q->next());
}

void TestParties::initialsRecomputedOnSave()
{
    // Initials supplied by the caller are wrong on purpose. Save must replace them with those
    // derived from the name.
    auto c = parties::save(*m_fx.session, Kind::Customer, 0,
                           {{"khmc", "长城汽配"}, {"khmc_jm", "STALE"}});
    SHOP_VERIFY_OK(Status::from(c));
    QCOMPARE(value(QStringLiteral("Customer"), *c, QStringLiteral("khmc_jm")).toString(),
             pinyin_initials(QStringLiteral("长城汽配")));
    // Guards the comparison above, which would also pass if both sides were empty.
    QVERIFY(!value(QStringLiteral("Customer"), *c, QStringLiteral("khmc_jm")).toString().isEmpty());
    const QString wubiBefore =
        value(QStringLiteral("Customer"), *c, QStringLiteral("khmc_wbjm")).toString();

    SHOP_VERIFY_OK(
        Status::from(parties::save(*m_fx.session, Kind::Customer, *c, {{"khmc", "黄河配件"}})));
    QCOMPARE(value(QStringLiteral("Customer"), *c, QStringLiteral("khmc_jm")).toString(),
             pinyin_initials(QStringLiteral("黄河配件")));
    // The khmc_wbjm code must change with the name, except where the first name produced none,
    // since there is then nothing to compare.
    QVERIFY(value(QStringLiteral("Customer"), *c, QStringLiteral("khmc_wbjm")).toString() !=
                wubiBefore ||
            wubiBefore.isEmpty());
}

void TestParties::search()
{
    SHOP_VERIFY_OK(Status::from(
        parties::save(*m_fx.session, Kind::Customer, 0, {{"khmc", "ABC汽配"}, {"lb", "修理厂"}})));
    SHOP_VERIFY_OK(Status::from(
        parties::save(*m_fx.session, Kind::Customer, 0, {{"khmc", "100%配件"}, {"lb", "零售"}})));
    // Runs the statement and values that the module builds for a search and collects the names. A
    // failed query gives an empty list.
    auto names = [&](const parties::Search &s) {
        QStringList out;
        auto st = parties::searchStatement(*m_fx.session, Kind::Customer, s);
        auto q = sql::exec(m_fx.db(), st.text, st.values);
        while (q && q->next())
            out << q->value(QStringLiteral("khmc")).toString();
        return out;
    };
    parties::Search s;
    // The name field also matches initials. With exact set, the complete initials find the record.
    s.name = pinyin_initials(QStringLiteral("ABC汽配"));
    s.exact = true;
    QCOMPARE(names(s), QStringList{QStringLiteral("ABC汽配")});
    s.name = QStringLiteral("汽");
    // One character out of the name is not a whole match, so an exact search finds nothing; the
    // same text finds the record once exact is off.
    QCOMPARE(names(s), QStringList{});
    s.exact = false;
    QCOMPARE(names(s), QStringList{QStringLiteral("ABC汽配")});
    s.name = QStringLiteral("%");
    // The percent sign is matched literally. Taken as a LIKE wildcard it would match both names,
    // not only the one containing it.
    QCOMPARE(names(s), QStringList{QStringLiteral("100%配件")});
    s.name.clear();
    // The category matches on a part as well: this single character finds 零售. The name was cleared
    // first so that it does not narrow the result.
    s.category = QStringLiteral("零");
    QCOMPARE(names(s), QStringList{QStringLiteral("100%配件")});
    s.category.clear();
    // With name and category both empty, no filter applies and both customers are returned.
    QCOMPARE(names(s).size(), 2);
}

void TestParties::windowAddDuplicateAndCrossCreation()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("KH_A")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kh_khda"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("客户档案"));
    QVERIFY(d.press(QStringLiteral("But_add")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("客户档案[新增]"));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【客户名称】不能为空！")));
    QVERIFY(d.type(QStringLiteral("khmc"), QStringLiteral("联合汽配")));
    // The dialog fills in the initials while the name is typed, using the same function as the
    // check.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("khmc_jm"))->text(),
             pinyin_initials(QStringLiteral("联合汽配")));
    QVERIFY(d.type(QStringLiteral("lxdh"), QStringLiteral("0571-88")));
    d.find<QCheckBox>(QStringLiteral("k_g_bs"))->setChecked(true);
    // The letter at the end of the button's name is what lands in sjbz, as the query further down
    // confirms.
    QVERIFY(d.press(QStringLiteral("sjbz_B")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.unreadNotices().isEmpty());
    // Add mode keeps the dialog open with its contents: saving again is a duplicate.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kh_da_ae"));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.expectNotice(QStringLiteral("【客户名称】己经存在！")));
    // The refused second save left the single row in place.
    QCOMPARE(
        d.query(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE khmc = '联合汽配'")).toInt(),
        1);
    QCOMPARE(
        d.query(QStringLiteral("SELECT sjbz FROM Customer WHERE khmc = '联合汽配'")).toString(),
        QStringLiteral("B"));
    // The ticked box had the supplier created in the same save, with the phone number typed for
    // the customer.
    QCOMPARE(
        d.query(QStringLiteral("SELECT lxdh FROM Supplier WHERE khmc = '联合汽配'")).toString(),
        QStringLiteral("0571-88"));
    QVERIFY(d.key(QStringLiteral("TForm_kh_da_ae"), Qt::Key_Escape));
    // settle() comes between closing the dialog and reading current(), which has to be the list
    // window again.
    d.settle();
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kh_khda"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    // No search was pressed, so the list picked up the new customer by itself.
    QCOMPARE(grid->rowCount(), 1);

    // The supplier list shows it too.
    QVERIFY(d.key(QStringLiteral("TForm_kh_khda"), Qt::Key_Escape));
    d.settle();
    QVERIFY(d.open(QStringLiteral("KH_B")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("供应商档案"));
    // Only the beginning of the name is typed; the window searches for partial matches.
    QVERIFY(d.type(QStringLiteral("khmc"), QStringLiteral("联合")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("khmc")).toString(),
             QStringLiteral("联合汽配"));
}

void TestParties::windowModifyRecomputesInitials()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("KH_A")));
    QVERIFY(d.press(QStringLiteral("But_add")));
    QVERIFY(d.type(QStringLiteral("khmc"), QStringLiteral("长城汽配")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    QVERIFY(d.key(QStringLiteral("TForm_kh_da_ae"), Qt::Key_Escape));
    d.settle();
    // No row is selected explicitly: the only customer in the list is the one opened for
    // modification.
    QVERIFY(d.press(QStringLiteral("But_edit")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("客户档案[修改]"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("长城汽配"));
    QVERIFY(d.type(QStringLiteral("khmc"), QStringLiteral("黄河配件")));
    QVERIFY(d.press(QStringLiteral("But_save")));
    d.settle();
    // A modification closes the dialog on saving, unlike an addition, which needed Escape above.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kh_khda"));
    // The table holds a single customer here, so the query can do without a condition.
    QCOMPARE(d.query(QStringLiteral("SELECT khmc_jm FROM Customer")).toString(),
             pinyin_initials(QStringLiteral("黄河配件")));
    // The grid shows the new name without another search, so the list was refreshed after the
    // save.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("khmc")).toString(),
             QStringLiteral("黄河配件"));
}

SHOP_DB_TEST_MAIN(TestParties)
#include "tst_parties.moc"
