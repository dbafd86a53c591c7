/*
 * Checks the dictionary module by two routes. Some tests call dictionary::add, modify, remove and
 * listStatement directly on the session held by m_fx and read the DataDictionary table back with
 * plain SQL. The window tests build their own Driver, log in, press buttons on the dictionary
 * window and query the same table through that Driver. Direct tests depend on initTestCase having
 * opened the database and logged in, and on init resetting it before each test, because many
 * checks compare exact row counts.
 */
#include "../app/SessionFixture.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"

#include "Dictionary.h"
#include "Sql.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <QTest>

// The lookup lists: default flags, models under brands, account opening amounts.
class TestDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void blankNameRefused();
    void oneDefaultWarehouse();
    void modelUnderBrand();
    void openingAmountFixedAfterCreation();
    void accountNamesUniqueAndBalanceKept();
    void invoiceTypeEmptyRateIsZero();
    void otherShopKeepsItsDefault();
    void windowWarehouseDefaultAndBlankName();
    void windowModelUnderBrand();
    void windowAccountOpeningAmountFixed();

private:
    QVariant column(qint64 id, const QString &name);
    int count(const QString &where, const QVariantList &values = {});
    SessionFixture m_fx;
};

void TestDictionary::initTestCase()
{
    // The order matters: the database must be set up before the login, and the direct tests
    // dereference m_fx.session, so neither step can be left out.
    SHOP_VERIFY_OK(m_fx.setUp(QStringLiteral("dictionary")));
    m_fx.logIn(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("*"));
    // The tests start from an empty dictionary, not from a new installation's first entries.
    SHOP_VERIFY_OK(
        Status::from(sql::exec(m_fx.db(), QStringLiteral("DELETE FROM DataDictionary"))));
}

// Qt Test calls this before each test function. Without the reset, rows left by one test would
// upset whole-table counts in another, such as the 0 expected in blankNameRefused or the 2 in
// otherShopKeepsItsDefault.
void TestDictionary::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_fx.db()));
}

// Reads one field of one row. The column name is joined into the statement because SQL cannot bind
// identifiers, while the id is bound. A failed read gives the text "<error>", which matches no
// expected string; read as a number it becomes 0, and the numeric checks here expect nonzero
// values.
QVariant TestDictionary::column(qint64 id, const QString &name)
{
    auto v = sql::scalar(m_fx.db(),
                         QStringLiteral("SELECT ") + name +
                             QStringLiteral(" FROM DataDictionary WHERE id = ?"),
                         {id});
    return v ? *v : QVariant(QStringLiteral("<error>"));
}

// The condition is raw SQL text whose placeholders are filled from values in order. A failed query
// gives -1, so it cannot pass for the legitimate result 0.
int TestDictionary::count(const QString &where, const QVariantList &values)
{
    auto v = sql::scalar(
        m_fx.db(), QStringLiteral("SELECT COUNT(*) FROM DataDictionary WHERE ") + where, values);
    return v ? v->toInt() : -1;
}

void TestDictionary::blankNameRefused()
{
    dictionary::Entry e;
    // Three spaces rather than an empty string: a name holding only blanks has to count as blank.
    e.name = QStringLiteral("   ");
    auto r = dictionary::add(*m_fx.session, QStringLiteral("车型品牌"), e);
    QVERIFY(!r);
    QCOMPARE(r.error(), QStringLiteral("【车型品牌】不能为空！"));
    auto w = dictionary::add(*m_fx.session, QStringLiteral("仓库"), e);
    QCOMPARE(w.error(), QStringLiteral("【仓库】不能为空！"));
    // The condition 1=1 covers the whole table, so this shows that neither refused call left a row
    // of any kind behind.
    QCOMPARE(count(QStringLiteral("1=1")), 0);
    // Modify without a chosen row.
    e.name = QStringLiteral("X");
    // Id 0 means that no row was chosen. The name is valid by now, so the refusal can only come
    // from the id.
    QCOMPARE(dictionary::modify(*m_fx.session, QStringLiteral("仓库"), 0, e).error(),
             QStringLiteral("请双击网格中你要修改的记录！"));
}

// Follows the flag as it moves: the first warehouse gets it, the second takes it over, the third
// is added without it and later takes it by modification. After both the adds and the modification
// exactly one row of the kind may carry mr '1'.
void TestDictionary::oneDefaultWarehouse()
{
    const QString kind = QStringLiteral("仓库");
    dictionary::Entry e;
    e.name = QStringLiteral("一号库");
    e.isDefault = true;
    auto first = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(first));
    e.name = QStringLiteral("二号库");
    auto second = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(second));
    e.name = QStringLiteral("三号库");
    // The same entry object is reused, so the flag must be switched off here; otherwise the third
    // add would take the default from the second.
    e.isDefault = false;
    auto third = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(third));

    QCOMPARE(count(QStringLiteral("lb = ? AND mr = '1'"), {kind}), 1);
    // The count alone would also pass if the flag had stayed with the first warehouse, so the
    // holder is checked by id as well.
    QCOMPARE(column(*second, QStringLiteral("mr")).toString(), QStringLiteral("1"));

    // Making the third the default through a modification moves the flag.
    e.isDefault = true;
    SHOP_VERIFY_OK(dictionary::modify(*m_fx.session, kind, *third, e));
    QCOMPARE(count(QStringLiteral("lb = ? AND mr = '1'"), {kind}), 1);
    QCOMPARE(column(*third, QStringLiteral("mr")).toString(), QStringLiteral("1"));
    // Default flags of other kinds stay.
    dictionary::Entry pay;
    pay.name = QStringLiteral("现金");
    pay.isDefault = true;
    // For a payment method, paidAtOnce is stored in bs and account in szzh. The meaning of bs
    // depends on the kind: invoiceTypeEmptyRateIsZero finds the tax rate in the same column.
    pay.paidAtOnce = true;
    pay.account = QStringLiteral("现金柜");
    auto p = dictionary::add(*m_fx.session, QStringLiteral("付款方式"), pay);
    SHOP_VERIFY_OK(Status::from(p));
    // The new payment default must clear flags only within its own kind, so the warehouse chosen
    // above keeps its own.
    QCOMPARE(column(*third, QStringLiteral("mr")).toString(), QStringLiteral("1"));
    QCOMPARE(column(*p, QStringLiteral("bs")).toString(), QStringLiteral("1"));
    QCOMPARE(column(*p, QStringLiteral("szzh")).toString(), QStringLiteral("现金柜"));
}

// The default flag is unique per shop, not per table. The foreign row is inserted with SQL so that
// it can carry a different oper_zv from the session's shop.
void TestDictionary::otherShopKeepsItsDefault()
{
    SHOP_VERIFY_OK(Status::from(
        sql::exec(m_fx.db(), QStringLiteral("INSERT INTO DataDictionary (lb, mc, mr, oper_zv) "
                                            "VALUES ('仓库', '外店库', '1', 'OTHER')"))));
    dictionary::Entry e;
    e.name = QStringLiteral("本店库");
    e.isDefault = true;
    SHOP_VERIFY_OK(Status::from(dictionary::add(*m_fx.session, QStringLiteral("仓库"), e)));
    // One default for each shop makes 2. If adding cleared flags without regard to oper_zv, the
    // foreign row would lose its flag and the count would be 1.
    QCOMPARE(count(QStringLiteral("mr = '1'")), 2);
}

void TestDictionary::modelUnderBrand()
{
    dictionary::Entry brand;
    brand.name = QStringLiteral("东风");
    auto b = dictionary::add(*m_fx.session, QStringLiteral("车型品牌"), brand);
    SHOP_VERIFY_OK(Status::from(b));
    dictionary::Entry model;
    model.name = QStringLiteral("天龙");
    // The brand is linked by its row id, passed as text. It comes from the add just above, so the
    // brand has to be stored before the model.
    model.brandId = QString::number(*b);
    auto m1 = dictionary::add(*m_fx.session, QStringLiteral("车型"), model);
    SHOP_VERIFY_OK(Status::from(m1));
    model.name = QStringLiteral("无牌车");
    // An empty brand is accepted and is stored as "0" in glid, not as an empty value.
    model.brandId = QString();
    auto m2 = dictionary::add(*m_fx.session, QStringLiteral("车型"), model);
    SHOP_VERIFY_OK(Status::from(m2));

    QCOMPARE(column(*m1, QStringLiteral("glid")).toString(), QString::number(*b));
    QCOMPARE(column(*m2, QStringLiteral("glid")).toString(), QStringLiteral("0"));

    // Runs the module's own list query. Statement and values are built from the same kind and
    // brand so that placeholders and bound values agree. A failed query yields an empty list,
    // which the comparisons below then reject.
    auto listed = [&](const QString &brandId) {
        QStringList names;
        auto q = sql::exec(m_fx.db(), dictionary::listStatement(QStringLiteral("车型"), brandId),
                           dictionary::listValues(*m_fx.session, QStringLiteral("车型"), brandId));
        while (q && q->next())
            names << q->value(QStringLiteral("mc")).toString();
        return names;
    };
    QCOMPARE(listed(QString::number(*b)), QStringList{QStringLiteral("天龙")});
    // Brand "0" means no narrowing: it lists both models, not just the one whose glid is "0". The
    // comparison also fixes their order.
    QCOMPARE(listed(QStringLiteral("0")),
             (QStringList{QStringLiteral("天龙"), QStringLiteral("无牌车")}));
}

// An opening amount counts only at creation, where it fills both qcje and the running balance
// zmje. Later modifications may change the name but must leave both amounts alone.
void TestDictionary::openingAmountFixedAfterCreation()
{
    const QString kind = QStringLiteral("收支帐户");
    dictionary::Entry e;
    e.name = QStringLiteral("现金柜");
    e.openingAmount = 1234.5;
    auto a = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(a));
    QCOMPARE(column(*a, QStringLiteral("qcje")).toDouble(), 1234.5);
    QCOMPARE(column(*a, QStringLiteral("zmje")).toDouble(), 1234.5);

    // Money moved by a posting, then a rename with another amount typed.
    SHOP_VERIFY_OK(Status::from(sql::exec(
        m_fx.db(), QStringLiteral("UPDATE DataDictionary SET zmje = 1500 WHERE id = ?"), {*a})));
    e.name = QStringLiteral("收银台");
    // This 99 must turn up in neither column. If modify wrote it, qcje would lose 1234.5; if it
    // recomputed the balance, the 1500 set by the update would be lost.
    e.openingAmount = 99;
    SHOP_VERIFY_OK(dictionary::modify(*m_fx.session, kind, *a, e));
    QCOMPARE(column(*a, QStringLiteral("mc")).toString(), QStringLiteral("收银台"));
    QCOMPARE(column(*a, QStringLiteral("qcje")).toDouble(), 1234.5);
    QCOMPARE(column(*a, QStringLiteral("zmje")).toDouble(), 1500.0);

    // A new account can again be given an opening amount.
    e.name = QStringLiteral("银行");
    e.openingAmount = 88;
    auto b = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(b));
    QCOMPARE(column(*b, QStringLiteral("zmje")).toDouble(), 88.0);
}

void TestDictionary::accountNamesUniqueAndBalanceKept()
{
    const QString kind = QStringLiteral("收支帐户");
    dictionary::Entry e;
    e.name = QStringLiteral("现金柜");
    auto cash = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(cash));
    // The surrounding spaces must not make this a different name: it is compared in trimmed form
    // and refused as a duplicate.
    e.name = QStringLiteral(" 现金柜 ");
    auto twice = dictionary::add(*m_fx.session, kind, e);
    QVERIFY(!twice);
    QVERIFY2(twice.error().contains(QStringLiteral("已经存在")), qPrintable(twice.error()));
    e.name = QStringLiteral("银行");
    auto bank = dictionary::add(*m_fx.session, kind, e);
    SHOP_VERIFY_OK(Status::from(bank));
    e.name = QStringLiteral("现金柜");
    // Uniqueness holds for renames too, and the refused rename must leave the stored name
    // untouched.
    QVERIFY(!dictionary::modify(*m_fx.session, kind, *bank, e));
    QCOMPARE(column(*bank, QStringLiteral("mc")).toString(), QStringLiteral("银行"));
    // Renaming an account to its own name, and a name used by another kind, are fine.
    SHOP_VERIFY_OK(dictionary::modify(*m_fx.session, kind, *cash, e));
    SHOP_VERIFY_OK(Status::from(dictionary::add(*m_fx.session, QStringLiteral("仓库"), e)));
    // The warehouse of the same name is not counted because the condition includes lb, so one
    // account row remains after the refused add and the refused rename.
    QCOMPARE(count(QStringLiteral("lb = ? AND mc = ?"), {kind, QStringLiteral("现金柜")}), 1);

    // Deleting: refused while the balance is a cent or more away from 0, either way.
    struct Case
    {
        // Written straight into zmje after the account is created, which allows negative values
        // and fractions of a cent.
        double balance;
        bool removed;
    };
    // The cases sit around the one-cent limit: 0.01 is refused, -25 shows that a negative balance
    // blocks too, and 0.004 is close enough to 0 for the account to go.
    for (const Case &c : {Case{0.01, false}, Case{-25.0, false}, Case{0.004, true}}) {
        e.name = QStringLiteral("待删帐户");
        auto a = dictionary::add(*m_fx.session, kind, e);
        SHOP_VERIFY_OK(Status::from(a));
        SHOP_VERIFY_OK(Status::from(
            sql::exec(m_fx.db(), QStringLiteral("UPDATE DataDictionary SET zmje = ? WHERE id = ?"),
                      {c.balance, *a})));
        const Status s = dictionary::remove(*m_fx.session, *a);
        QCOMPARE(s.ok(), c.removed);
        QCOMPARE(count(QStringLiteral("id = ?"), {*a}), c.removed ? 0 : 1);
        if (!c.removed) {
            QVERIFY2(s.error().contains(QStringLiteral("不为0")), qPrintable(s.error()));
            // A refused account is still in the table. It has to be removed by SQL, or the next
            // pass could not add the same unique name again.
            SHOP_VERIFY_OK(Status::from(sql::exec(
                m_fx.db(), QStringLiteral("DELETE FROM DataDictionary WHERE id = ?"), {*a})));
        }
    }
}

// The rate is kept as text in bs. An entry whose taxRate was never filled in is stored as "0", and
// a later modification replaces it with "13".
void TestDictionary::invoiceTypeEmptyRateIsZero()
{
    dictionary::Entry e;
    e.name = QStringLiteral("普通发票");
    auto r = dictionary::add(*m_fx.session, QStringLiteral("发票类型"), e);
    SHOP_VERIFY_OK(Status::from(r));
    QCOMPARE(column(*r, QStringLiteral("bs")).toString(), QStringLiteral("0"));
    e.taxRate = QStringLiteral("13");
    SHOP_VERIFY_OK(dictionary::modify(*m_fx.session, QStringLiteral("发票类型"), *r, e));
    QCOMPARE(column(*r, QStringLiteral("bs")).toString(), QStringLiteral("13"));
}

void TestDictionary::windowWarehouseDefaultAndBlankName()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("ZL_A_5")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_sjzd"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("数据字典"));
    // The number in the menu code is one higher than the tab index: ZL_A_5 opens tab 4, whose
    // widgets end in _4. ZL_A_2 and ZL_A_15 pair with _1 and _14 in the same way.
    QCOMPARE(d.find<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 4);
    d.exec(QStringLiteral("DELETE FROM DataDictionary WHERE lb = '仓库'"));

    QVERIFY(d.press(QStringLiteral("But_save_4")));
    QVERIFY(d.expectNotice(QStringLiteral("【仓库】不能为空！")));
    // With a name filled in, the edit button gets past the blank check and is refused for the lack
    // of a chosen row.
    QVERIFY(d.type(QStringLiteral("mc_4"), QStringLiteral("X")));
    QVERIFY(d.press(QStringLiteral("But_edit_4")));
    QVERIFY(d.expectNotice(QStringLiteral("请双击网格中你要修改的记录！")));
    for (const QString &name : {QStringLiteral("一号库"), QStringLiteral("二号库")}) {
        QVERIFY(d.type(QStringLiteral("mc_4"), name));
        // The box is ticked in each pass because a successful save empties the form, as the last
        // two checks of this test confirm.
        d.find<QCheckBox>(QStringLiteral("mr_4"))->setChecked(true);
        QVERIFY(d.press(QStringLiteral("But_save_4")));
    }
    QVERIFY(d.unreadNotices().isEmpty());
    QCOMPARE(d.query(QStringLiteral(
                         "SELECT COUNT(*) FROM DataDictionary WHERE lb = '仓库' AND mr = '1'"))
                 .toInt(),
             1);
    QCOMPARE(d.query(QStringLiteral("SELECT mc FROM DataDictionary WHERE lb = '仓库' AND mr = '1'"))
                 .toString(),
             QStringLiteral("二号库"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("Grid_4"));
    QCOMPARE(grid->rowCount(), 2);
    // Row 1 is the second warehouse, the one that took over the default; mr_show is the grid's
    // display form of mr.
    QCOMPARE(grid->displayText(1, QStringLiteral("mr_show")), QStringLiteral("√"));
    QVERIFY(!d.find<QCheckBox>(QStringLiteral("mr_4"))->isChecked());
    QVERIFY(d.find<QLineEdit>(QStringLiteral("mc_4"))->text().isEmpty());
}

void TestDictionary::windowModelUnderBrand()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    const QString shop = d.globals().ShopCode;
    // Both kinds are cleared because the row counts of the model grid and, at the end, of the
    // brand grid are exact.
    d.exec(QStringLiteral("DELETE FROM DataDictionary WHERE lb IN ('车型', '车型品牌')"));
    d.exec(QStringLiteral(
               "INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES ('车型品牌', '东风', ?)"),
           {shop});
    const QString brandId =
        d.query(QStringLiteral("SELECT id FROM DataDictionary WHERE mc = '东风'")).toString();
    // The brand row is inserted before the window opens, so that the selector has an entry for
    // findText to find.
    QVERIFY(d.open(QStringLiteral("ZL_A_2")));
    auto *brand = d.find<PinyinComboBox>(QStringLiteral("glid_1"));
    QVERIFY(brand->isPickOnly());
    QVERIFY(brand->currentText().isEmpty());
    // Saved while the selector is still empty, which is the case that must store glid "0".
    QVERIFY(d.type(QStringLiteral("mc_1"), QStringLiteral("无牌车")));
    QVERIFY(d.press(QStringLiteral("But_save_1")));
    brand->setCurrentIndex(brand->findText(QStringLiteral("东风")));
    QVERIFY(d.type(QStringLiteral("mc_1"), QStringLiteral("天龙")));
    QVERIFY(d.press(QStringLiteral("But_save_1")));
    QCOMPARE(
        d.query(QStringLiteral("SELECT glid FROM DataDictionary WHERE mc = '天龙'")).toString(),
        brandId);
    QCOMPARE(
        d.query(QStringLiteral("SELECT glid FROM DataDictionary WHERE mc = '无牌车'")).toString(),
        QStringLiteral("0"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("Grid_1"));
    QCOMPARE(grid->rowCount(), 1); // narrowed to the brand
    QCOMPARE(grid->value(0, QStringLiteral("mc")).toString(), QStringLiteral("天龙"));

    // Double-clicking the brand label clears the selector and lists every model again.
    QTest::mouseDClick(d.find<QLabel>(QStringLiteral("brandLabel")), Qt::LeftButton);
    QVERIFY(brand->currentText().isEmpty());
    QCOMPARE(grid->rowCount(), 2);

    // Another page lists its own kind.
    d.find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("Grid_0"))->rowCount(), 1);
}

void TestDictionary::windowAccountOpeningAmountFixed()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    d.exec(QStringLiteral("DELETE FROM DataDictionary WHERE lb = '收支帐户'"));
    QVERIFY(d.open(QStringLiteral("ZL_A_15")));
    QVERIFY(d.type(QStringLiteral("mc_14"), QStringLiteral("现金柜")));
    QVERIFY(d.type(QStringLiteral("qcje_14"), QStringLiteral("500")));
    QVERIFY(d.press(QStringLiteral("But_save_14")));
    QCOMPARE(
        d.query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金柜'")).toDouble(),
        500.0);
    auto *grid = d.find<FooterGrid>(QStringLiteral("Grid_14"));
    QCOMPARE(grid->rowCount(), 1);
    // Emitting the signal stands in for activating row 0 by hand. It loads the account into the
    // form, and from then on the opening amount is locked.
    Q_EMIT grid->activated(0);
    auto *amount = d.find<MoneyEdit>(QStringLiteral("qcje_14"));
    QVERIFY(amount->isReadOnly());
    QVERIFY(d.type(QStringLiteral("mc_14"), QStringLiteral("收银台")));
    // The value is set from code, not typed, so the checks after saving show what happens when a
    // changed amount is present in the form: both columns keep 500.
    amount->setValue(9);
    QVERIFY(d.press(QStringLiteral("But_edit_14")));
    QCOMPARE(
        d.query(QStringLiteral("SELECT qcje FROM DataDictionary WHERE mc = '收银台'")).toDouble(),
        500.0);
    QCOMPARE(
        d.query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '收银台'")).toDouble(),
        500.0);
    // A finished modification returns the form to its adding state, with the amount unlocked and
    // back at 0.
    QVERIFY(!amount->isReadOnly());
    QCOMPARE(amount->value(), 0.0);

    // A second account of the same name, and deleting the account holding 500, are refused.
    QVERIFY(d.type(QStringLiteral("mc_14"), QStringLiteral("收银台")));
    QVERIFY(d.press(QStringLiteral("But_save_14")));
    QVERIFY(d.expectNotice(QStringLiteral("收支帐户“收银台”已经存在，不能重复添加！")));
    // Loads the account again, since deleting acts on the chosen row.
    Q_EMIT grid->activated(0);
    // The reply has to be registered before the button is pressed, because the question comes up
    // during the press.
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("But_del_14")));
    QVERIFY(d.expectNotice(QStringLiteral("收支帐户“收银台”的帐面余额不为0，不能删除！")));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM DataDictionary WHERE lb = '收支帐户'"))
                 .toInt(),
             1);
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
SHOP_DB_TEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
