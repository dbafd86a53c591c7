/*
 * Checks opening stock first through opening_stock_save, opening_stock_load and
 * opening_stock_delete, then through the register window and its dialog. The direct tests share
 * m_db and the identity in m_g, both filled once in initTestCase, and init resets the database
 * before each test. Opening and ordinary rows live in the same Stock table and differ in bs, so
 * the tests keep an ordinary row beside the opening ones and confirm that it survives. The window
 * test works through its own Driver.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "OpeningStock.h"
#include "Sql.h"
#include "TestDb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Opening stock: rows written with bs "1", initials computed, and edits and deletions that
// never reach ordinary stock rows.
class TestOpeningStock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void blankNameRefused();
    void addWritesOpeningRow();
    void editAndDeleteReachOnlyOpeningRows();
    void openingStockWindow();

private:
    QVariant value(const QString &statement, const QVariantList &values = {});
    int ordinaryRow();

    // Passed to each opening_stock call together with m_g, whose ShopCode decides which rows can
    // be reached.
    QSqlDatabase m_db;
    Globals m_g;
};

void TestOpeningStock::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("opening"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // Only the user is set. ShopCode keeps the value Globals starts with, and the tests refer to
    // m_g.ShopCode instead of writing a code out.
    m_g.CurrentUserCode = QStringLiteral("A01");
    m_g.CurrentUserName = QStringLiteral("管理员");
}

void TestOpeningStock::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

// Gives the first value of a query. On failure the database error is wrapped in the returned text,
// so a failed string comparison shows the cause.
QVariant TestOpeningStock::value(const QString &statement, const QVariantList &values)
{
    auto v = sql::scalar(m_db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

// Inserts a bs '0' row with SQL, as the functions under test write bs '1'. It belongs to the same
// shop, so only bs keeps it out of reach. RETURNING hands back the new id; 0 signals failure,
// which the caller rules out.
int TestOpeningStock::ordinaryRow()
{
    auto q = sql::exec(m_db,
                       QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, sl, jhdj, oper_zv) "
                                      "VALUES ('0', 'P-0', '普通件', 5, 2, ?) "
                                      "RETURNING id"),
                       {m_g.ShopCode});
    return q && q->next() ? q->value(0).toInt() : 0;
}

void TestOpeningStock::blankNameRefused()
{
    OpeningStockRow r;
    r.pjbm = QStringLiteral("P-1");
    // Part number and quantity are given, so the missing name is the only ground for refusal.
    r.sl = 3;
    auto saved = opening_stock_save(m_db, m_g, r);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), QStringLiteral("【配件名称】不能为空！"));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock")).toInt(), 0);
}

// Saves a row with id 0 semantics left at the struct's initial state and compares the stored
// columns, several of which the caller never supplied.
void TestOpeningStock::addWritesOpeningRow()
{
    OpeningStockRow r;
    r.pjbm = QStringLiteral("BRK-04512-A");
    r.pjmc = QStringLiteral("刹车片");
    r.pjmc_jm = QStringLiteral("SCP");
    r.cx = QStringLiteral("桑塔纳");
    r.ck = QStringLiteral("总库");
    r.sl = 4;
    r.jhdj = 12.5;
    r.pfdj = 16;
    auto id = opening_stock_save(m_db, m_g, r);
    SHOP_VERIFY_OK(id);
    auto q = sql::exec(
        m_db,
        QStringLiteral(
            "SELECT bs, cx_jm, pjmc_wbjm, sl, jhje, oper_zv, oper_name FROM Stock WHERE id = ?"),
        {*id});
    SHOP_VERIFY_OK(q);
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toString(), QStringLiteral("1"));
    // Not set by the caller: save derives these initials from cx.
    QCOMPARE(q->value(1).toString(), QStringLiteral("STN"));
    QVERIFY(!q->value(2).toString().isEmpty());
    QCOMPARE(q->value(3).toDouble(), 4.0);
    // The amount is computed as sl times jhdj: 4 × 12.5 = 50.
    QCOMPARE(q->value(4).toDouble(), 50.0);
    // Shop and user name are taken from the Globals argument, not from the row.
    QCOMPARE(q->value(5).toString(), m_g.ShopCode);
    QCOMPARE(q->value(6).toString(), m_g.CurrentUserName);
    // Reads the row back through the module itself, covering fields that the SQL above does not
    // select.
    auto loaded = opening_stock_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    QCOMPARE(loaded->pfdj, 16.0);
    QCOMPARE(loaded->ck, QStringLiteral("总库"));
}

void TestOpeningStock::editAndDeleteReachOnlyOpeningRows()
{
    const int ordinary = ordinaryRow();
    QVERIFY(ordinary > 0);
    // An ordinary stock row cannot be loaded, changed or deleted as opening stock.
    QVERIFY(!opening_stock_load(m_db, m_g, ordinary).ok());
    OpeningStockRow r;
    // A nonzero id turns save into an update. As the id belongs to a bs '0' row, the update has to
    // fail.
    r.id = ordinary;
    r.pjmc = QStringLiteral("改名");
    QVERIFY(!opening_stock_save(m_db, m_g, r).ok());
    // Unlike load and save, delete reports success even when it matches no row, so the proof is
    // the name that can still be read below.
    SHOP_VERIFY_OK(opening_stock_delete(m_db, m_g, ordinary));
    QCOMPARE(value(QStringLiteral("SELECT pjmc FROM Stock WHERE id = ?"), {ordinary}).toString(),
             QStringLiteral("普通件"));

    // The row object is reused; with id 0 the next save inserts instead of updating.
    r.id = 0;
    r.pjmc = QStringLiteral("机油");
    r.sl = 2;
    auto id = opening_stock_save(m_db, m_g, r);
    SHOP_VERIFY_OK(id);
    auto loaded = opening_stock_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    // Changing the loaded copy keeps its id, so the save reaches the same row; the counts below
    // confirm that no second one appeared.
    loaded->sl = 7;
    loaded->pjmc = QStringLiteral("机油滤清器");
    SHOP_VERIFY_OK(opening_stock_save(m_db, m_g, *loaded));
    QCOMPARE(value(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {*id}).toDouble(), 7.0);
    QCOMPARE(value(QStringLiteral("SELECT bs FROM Stock WHERE id = ?"), {*id}).toString(),
             QStringLiteral("1"));
    // The ordinary list (bs "0") never contains the opening row; the opening list only it.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE bs = '0'")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE bs = '1'")).toInt(), 1);

    // Another shop's opening row is out of reach.
    Globals other = m_g;
    // Everything but the shop code is copied, so the shop alone accounts for the refusal.
    other.ShopCode = QStringLiteral("OTHER");
    QVERIFY(!opening_stock_load(m_db, other, *id).ok());
    SHOP_VERIFY_OK(opening_stock_delete(m_db, other, *id));
    // The delete from the other shop returned success yet removed nothing, just as it did for the
    // ordinary row.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ?"), {*id}).toInt(), 1);

    SHOP_VERIFY_OK(opening_stock_delete(m_db, m_g, *id));
    // The one row left is the ordinary row from the start of the test.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock")).toInt(), 1);
}

void TestOpeningStock::openingStockWindow()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    // The ordinary row gets the logged-in shop's code. With a different code it would be hidden
    // for its shop, and the listing would prove nothing about bs.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, sl, jhdj, oper_zv) VALUES "
                                  "('0', 'P-0', '普通件', 5, 2, ?)"),
                   {d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("ZL_E")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_qckc"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("期初库存登记"));

    QVERIFY(d.press(QStringLiteral("addButton")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("期初库存(新增)"));
    // While a new row is being added there is no neighbour to step to, so both buttons are off.
    QVERIFY(!d.find<QPushButton>(QStringLiteral("nextButton"))->isEnabled());
    QVERIFY(!d.find<QPushButton>(QStringLiteral("prevButton"))->isEnabled());
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【配件名称】不能为空！")));
    QVERIFY(d.type(QStringLiteral("pjbm"), QStringLiteral("BRK-1")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车片")));
    // The initials appear as soon as the name is typed, before anything is saved.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("SCP"));
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("4")));
    QVERIFY(d.type(QStringLiteral("jhdj"), QStringLiteral("12.5")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // The dialog stays open for the next row.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_qckc_ae"));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("机油")));
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("2")));
    QVERIFY(d.type(QStringLiteral("jhdj"), QStringLiteral("10")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // Saving a new row does not close the dialog, so it has to be closed before the list window
    // can be used.
    QVERIFY(d.key(QStringLiteral("TForm_zl_qckc_ae"), Qt::Key_Escape));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE bs = '1'")).toInt(), 2);

    // Only opening rows are listed; the footer sums their quantity and amount.
    QVERIFY(d.press(QStringLiteral("searchButton")));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->footerText(QStringLiteral("sl")), QStringLiteral("6"));
    // 4 × 12.5 + 2 × 10 = 70, shown with two decimals, while the quantity 4 + 2 is shown as a
    // plain 6. The ordinary row's 5 would make it 11.
    QCOMPARE(grid->footerText(QStringLiteral("jhje")), QStringLiteral("70.00"));
    // The row added last is listed first, which is why stepping on from row 0 below leads to the
    // earlier one.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("pjmc")).toString(),
             QStringLiteral("机油"));

    // Edit the first row, step to the next, save: the second row changes.
    grid->setCurrentRow(0);
    QVERIFY(d.press(QStringLiteral("editButton")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("期初库存(修改)"));
    QVERIFY(d.press(QStringLiteral("nextButton")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    QVERIFY(d.press(QStringLiteral("nextButton"))); // already the last row: nothing changes
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    // The dialog was opened on row 0 but now shows row 1. The 9 must go to the row on display, and
    // the other must keep its 2.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("9")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // Saving a modification closes the dialog, whereas saving a new row leaves it open.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_qckc"));
    QCOMPARE(
        d.query(QStringLiteral("SELECT sl FROM Stock WHERE pjmc = ?"), {QStringLiteral("刹车片")})
            .toDouble(),
        9.0);
    QCOMPARE(
        d.query(QStringLiteral("SELECT sl FROM Stock WHERE pjmc = ?"), {QStringLiteral("机油")})
            .toDouble(),
        2.0);

    // Registered ahead of the press, because the question is asked while the button is being
    // handled.
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("deleteButton")));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE bs = '1'")).toInt(), 1);
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE bs = '0'")).toInt(), 1);
}

SHOP_DB_TEST_MAIN(TestOpeningStock)
#include "tst_openingstock.moc"
