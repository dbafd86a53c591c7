/*
 * Drives the sales lists and histories through their real windows and checks what they show
 * against rows written straight into a test database. Each test gets a new Driver from init(),
 * inserts documents with header() and line(), opens a list by its menu item or by openHistory(),
 * runs it with F1 and reads the grid back through numbers(). Rows must be inserted before F1,
 * because the lists are compared with what the query finds at that moment. The urgent cost change
 * is tested twice, by a direct call and through the by-line list, and both times the header's cost
 * total is checked as well as the reply.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "SalesHistory.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "TForm_zorvane.h"
#include "TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// The sales lists: which documents each lists (kind, state, payment state, urgent parts), the
// part and customer histories, and the urgent cost change.
class TestSalesLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void paymentStates_data();
    void paymentStates();
    void listsByKindAndState();
    void histories();
    void urgentCostChangesRelatively();

private:
    // A sales-side header with parts amount `xsje` and `ysje` received, in state `kd_bs`.
    void header(const QString &number, double xsje, double ysje,
                const QString &kd_bs = QStringLiteral("4"),
                const QString &khmc = QStringLiteral("宏达汽修"));
    qint64 line(const QString &number, double sl, double jhdj,
                const QString &hw = QStringLiteral("A-1"),
                const QString &pjmc = QStringLiteral("刹车片"));
    QStringList numbers(const QString &grid = QStringLiteral("GridEh"));
    // Builds the window directly instead of by a menu item. The result of the last wait is
    // dropped, so a window that never becomes active shows up as a failure in the caller's next
    // check.
    void openHistory(SalesList list, const SalesListRequest &request = {})
    {
        auto *w = new SalesHistoryWindow(d->session(), list, request, d->mainWindow());
        // The window frees itself when Esc closes it, so w is not kept beyond this method.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        d->settle();
        w->activateWindow();
        d->waitFor([w] { return QApplication::activeWindow() == w; });
    }

    // Made in init() and destroyed in cleanup(), so no window, parameter or prepared answer passes
    // from one test to the next.
    std::unique_ptr<Driver> d;
};

void TestSalesLists::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // No cost-price password is in use, so Space on a grid shows the cost columns without a
    // question that the tests would have to answer.
    d->globals().parameters.insert(QStringLiteral("cbjbs"), QStringLiteral("0"));
}

void TestSalesLists::cleanup()
{
    d.reset();
}

// Freight (C_ysf) and discount (C_yh) are stored as 0, so what is owed is simply xsje less ysje. A
// failed insert marks the test as failed but returns only from this helper; the caller runs on.
void TestSalesLists::header(const QString &number, double xsje, double ysje, const QString &kd_bs,
                            const QString &khmc)
{
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, "
                                   "C_ysf, C_yh, C_ysje, C_jhje, oper_zv) VALUES (?, '0', ?, ?, ?, "
                                   "?, 0, 0, ?, 0, ?)"),
                    {number, kd_bs, d->globals().today().toString(QStringLiteral("yyyy-MM-dd")),
                     khmc, xsje, ysje, d->globals().ShopCode}));
}

// Returns the new line's id through RETURNING, or 0 when the insert gave no row. The place "*JJ*"
// in hw makes the line an urgent part. The line state is '1' whatever state the header has.
qint64 TestSalesLists::line(const QString &number, double sl, double jhdj, const QString &hw,
                            const QString &pjmc)
{
    const auto rows =
        d->rows(QStringLiteral(
                    "INSERT INTO SalesList (zvcode, pjbm, pjmc, sl, jhdj, xsdj, kddj, hw, "
                    "kd_bs, oper_zv) VALUES (?, 'P-1', ?, ?, ?, 50, 50, ?, '1', ?) RETURNING id"),
                {number, pjmc, sl, jhdj, hw, d->globals().ShopCode});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// Gives one entry per grid row, so a document with two listed lines appears twice. Sorting frees
// the tests from the grid's order. A grid that is not found gives an empty list, the same as a
// grid without rows.
QStringList TestSalesLists::numbers(const QString &name)
{
    QStringList found;
    auto *g = d->find<FooterGrid>(name);
    for (int r = 0; g && r < g->rowCount(); ++r)
        found << g->value(r, QStringLiteral("zvcode")).toString();
    found.sort();
    return found;
}

void TestSalesLists::paymentStates_data()
{
    // state is the object name of the radio button to press. The expected numbers are written in
    // sorted order because numbers() sorts what it reads.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("listed");
    // XS-1 paid, XS-2 unpaid, XS-3 part paid, XT-1 refunded, XT-2 not refunded, XT-3 part
    // refunded, XS-4 billed nothing, XS-5 short by less than a cent.
    QTest::newRow("己结款") << "R_paid" << QStringList{"XS-1", "XS-4", "XS-5", "XT-1"};
    // The sign of the amount does not matter: -50 with 0 received is as unpaid as 100 with 0
    // received.
    QTest::newRow("未结款") << "R_unpaid" << QStringList{"XS-2", "XT-2"};
    QTest::newRow("结款未付清") << "R_partial" << QStringList{"XS-3", "XT-3"};
    QTest::newRow("全部") << "R_all" << QStringList{"XS-1", "XS-2", "XS-3", "XS-4",
                                                    "XS-5", "XT-1", "XT-2", "XT-3"};
}

// Inserts the same documents for every payment state and lists them twice, once as sales and once
// as returns. The expected list is cut down by number prefix, so a return among the sales fails
// the test.
void TestSalesLists::paymentStates()
{
    QFETCH(QString, state);
    QFETCH(QStringList, listed);
    header(QStringLiteral("XS-1"), 100, 100);
    header(QStringLiteral("XS-2"), 100, 0);
    header(QStringLiteral("XS-3"), 100, 40);
    header(QStringLiteral("XT-1"), -50, -50);
    header(QStringLiteral("XT-2"), -50, 0);
    header(QStringLiteral("XT-3"), -50, -20);
    // Billed 0 and received 0 fits both "received in full" and "nothing received"; the list has to
    // show it as paid and not as unpaid.
    header(QStringLiteral("XS-4"), 0, 0);
    // 100 - 99.996 leaves 0.004, which is under a cent and must not make the document part paid.
    header(QStringLiteral("XS-5"), 100, 99.996);
    header(QStringLiteral("XS-6"), 100, 0, QStringLiteral("1")); // not settled: never listed
    for (const QString item : {QStringLiteral("XS_B_1"), QStringLiteral("XS_J_1")}) {
        QVERIFY(d->open(item));
        QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_ls_dh")));
        QVERIFY(d->press(state));
        QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_dh"), Qt::Key_F1));
        const QString kind = item == u"XS_B_1" ? QStringLiteral("XS") : QStringLiteral("XT");
        QStringList expected;
        for (const QString &n : listed)
            if (n.startsWith(kind))
                expected << n;
        QCOMPARE(numbers(), expected);
        // The pointer is only compared, never followed, after Esc. Without the wait the next round
        // could take the closing window for its own, since both menu items open the same window
        // class.
        QWidget *w = d->current();
        QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_dh"), Qt::Key_Escape));
        QVERIFY(d->waitFor([w, this] { return d->current() != w; }));
    }
}

// One sale and three returns in states 4, 2 and 1 are enough to show that each return list filters
// by both kind and state.
void TestSalesLists::listsByKindAndState()
{
    header(QStringLiteral("XT-20261215-001"), -50, 0);
    header(QStringLiteral("XS-20261215-001"), 100, 0);
    header(QStringLiteral("XT-20261215-002"), -20, 0, QStringLiteral("2"));
    header(QStringLiteral("XT-20261215-003"), -20, 0, QStringLiteral("1"));
    line(QStringLiteral("XT-20261215-001"), -2, 10);
    line(QStringLiteral("XT-20261215-001"), -1, 10, QStringLiteral("*JJ*"));
    line(QStringLiteral("XS-20261215-001"), 1, 10);

    // The return lists list returns only, each in its state.
    const QList<std::pair<QString, QStringList>> lists = {
        {QStringLiteral("XS_J_1"), {QStringLiteral("XT-20261215-001")}},
        {QStringLiteral("XS_J_3"), {QStringLiteral("XT-20261215-002")}},
        {QStringLiteral("XS_J_4"), {QStringLiteral("XT-20261215-003")}}};
    for (const auto &[item, expected] : lists) {
        QVERIFY(d->open(item));
        QWidget *w = d->current();
        QVERIFY(d->key(w->objectName(), Qt::Key_F1));
        QCOMPARE(numbers(), expected);
        QVERIFY(d->key(w->objectName(), Qt::Key_Escape));
        QVERIFY(d->waitFor([w, this] { return d->current() != w; }));
    }

    // By number: the current return's lines below; their cost columns start hidden.
    QVERIFY(d->open(QStringLiteral("XS_J_1")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_dh"), Qt::Key_F1));
    // Only one return is in state 4, so after F1 it is the current row and the lower grid holds
    // its two lines.
    auto *detail = d->find<FooterGrid>(QStringLiteral("GridEh_mx"));
    QCOMPARE(detail->rowCount(), 2);
    QVERIFY(detail->isColumnHidden(QStringLiteral("jhdj")));
    QVERIFY(d->key(QStringLiteral("GridEh_mx"), Qt::Key_Space));
    QVERIFY(!detail->isColumnHidden(QStringLiteral("jhdj")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_dh"), Qt::Key_Escape));

    // By line, with the urgent radios.
    QVERIFY(d->open(QStringLiteral("XS_J_2")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_ls_mx")));
    // The return has two lines, one of them urgent: 2 rows without a filter, then 2 - 1 = 1
    // without urgent parts and 1 with nothing else. The sale's line is in none of these counts.
    const QList<std::pair<QString, int>> urgent = {{QStringLiteral("R_jj_all"), 2},
                                                   {QStringLiteral("R_jj_no"), 1},
                                                   {QStringLiteral("R_jj_only"), 1}};
    for (const auto &[radio, rows] : urgent) {
        QVERIFY(d->press(radio));
        QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_mx"), Qt::Key_F1));
        QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), rows);
    }
}

// Two sales with three lines between them and one quotation with a single line, so that both the
// kind boxes and the customer filter change the row count.
void TestSalesLists::histories()
{
    header(QStringLiteral("XS-20261215-001"), 100, 0);
    header(QStringLiteral("BJ-20261215-001"), 100, 0);
    header(QStringLiteral("XS-20261215-002"), 100, 0, QStringLiteral("4"),
           QStringLiteral("远东物流"));
    line(QStringLiteral("XS-20261215-001"), 2, 10);
    line(QStringLiteral("BJ-20261215-001"), 5, 10);
    line(QStringLiteral("XS-20261215-002"), 1, 10, QStringLiteral("A-1"),
         QStringLiteral("100%机油"));
    QVERIFY(line(QStringLiteral("XS-20261215-002"), 1, 10, QStringLiteral("A-1"),
                 QStringLiteral("刹车片")) > 0);

    // Part history: quotations only when ticked; nothing ticked lists nothing.
    openHistory(SalesList::PartHistory);
    QVERIFY(d->window(QStringLiteral("TForm_xs_lscx_mx")));
    QVERIFY(!d->find<QCheckBox>(QStringLiteral("kind_BJ"))->isChecked());
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx"), Qt::Key_F1));
    // The rows are document lines, so the second sale is listed twice; the quotation is absent
    // while its box is not ticked.
    QCOMPARE(numbers(), (QStringList{"XS-20261215-001", "XS-20261215-002", "XS-20261215-002"}));
    QVERIFY(d->press(QStringLiteral("kind_BJ")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx"), Qt::Key_F1));
    // The three sales lines and the one quotation line.
    QCOMPARE(numbers().size(), 4);
    for (const char *kind : {"XS", "YS", "BJ", "DB", "XT"})
        d->find<QCheckBox>(QStringLiteral("kind_") + QLatin1String(kind))->setChecked(false);
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx"), Qt::Key_F1));
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx"), Qt::Key_Escape));

    // Customer history: the customer is required; the part filter is a value, "%" included.
    openHistory(SalesList::CustomerHistory);
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx_kh"), Qt::Key_F1));
    QVERIFY(d->expectNotice(QStringLiteral("【客户名称】为必选条件,必须输入！")));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("远东物流")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx_kh"), Qt::Key_F1));
    QCOMPARE(numbers(), (QStringList{"XS-20261215-002", "XS-20261215-002"}));
    // Taken as a LIKE wildcard, "%" would return both lines of this customer; as plain text it
    // fits just the name that contains the character.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("%")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx_kh"), Qt::Key_F1));
    QCOMPARE(numbers(), QStringList{"XS-20261215-002"});
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->value(0, QStringLiteral("pjmc")),
             QVariant(QStringLiteral("100%机油")));
    // The quotes must reach the query as part of the value. No part has such a name, so the list
    // is empty; read as SQL, the condition would hold for every row.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("' OR '1'='1")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_lscx_mx_kh"), Qt::Key_F1));
    QCOMPARE(numbers(), QStringList{});
    // The cost columns show: no cost-price password is in use.
    QVERIFY(!d->find<FooterGrid>(QStringLiteral("GridEh"))->isColumnHidden(QStringLiteral("jhdj")));
}

// A cost change must add quantity x (new - old cost) to the header's total instead of writing a
// total worked out earlier, or the second of two changes would undo the first.
void TestSalesLists::urgentCostChangesRelatively()
{
    const QString number = QStringLiteral("XS-20261215-001");
    header(number, 100, 0);
    const qint64 a = line(number, 2, 10, QStringLiteral("*JJ*"));
    const qint64 b = line(number, 3, 5, QStringLiteral("*JJ*"));
    // 2 x 10 + 3 x 5 = 35, set by hand because header() stores a cost of 0.
    QVERIFY(d->exec(QStringLiteral("UPDATE Sales SET C_jhje = 35 WHERE zvcode = ?"), {number}));
    // Two windows, each on its own line: neither change is lost.
    SHOP_VERIFY_OK(urgent_cost_change(d->db(), d->globals(), a, 12));
    // The first change added 2 x (12 - 10) = 4; this one adds 3 x (4 - 5) = -3, so the total goes
    // from 35 to 39 and then to 36.
    SHOP_VERIFY_OK(urgent_cost_change(d->db(), d->globals(), b, 4));
    QCOMPARE(
        d->query(QStringLiteral("SELECT C_jhje FROM Sales WHERE zvcode = ?"), {number}).toDouble(),
        35.0 + 4.0 - 3.0);
    QCOMPARE(d->query(QStringLiteral("SELECT jhdj FROM SalesList WHERE id = ?"), {a}).toDouble(),
             12.0);
    // A cost this large is refused. The total checked at the end still starts from 36, so the
    // refusal must leave the header alone.
    QVERIFY(!urgent_cost_change(d->db(), d->globals(), a, 1e15).ok());

    // Through the by-line list: a non-number is refused, a number changes the line.
    QVERIFY(d->open(QStringLiteral("XS_B_2")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ls_mx"), Qt::Key_F1));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 2);
    // The row is found by its id, as the order of the two lines in the grid is not assumed.
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("id")).toLongLong() == a)
            g->setCurrentRow(r);
    // The reply has to be prepared before the press, because the press is what brings up the
    // question.
    d->input(QStringLiteral("请输入配件的成本单价："), QStringLiteral("abc"));
    QVERIFY(d->press(QStringLiteral("But_jjcb")));
    QVERIFY(d->expectNotice(QStringLiteral("输入格式不正确，只能输入数字！")));
    d->input(QStringLiteral("请输入配件的成本单价："), QStringLiteral("15"));
    QVERIFY(d->press(QStringLiteral("But_jjcb")));
    // Line a goes from 12 to 15 on a quantity of 2, which adds 6 to 36 and gives 42. The refused
    // text in between added nothing.
    QCOMPARE(
        d->query(QStringLiteral("SELECT C_jhje FROM Sales WHERE zvcode = ?"), {number}).toDouble(),
        36.0 + 6.0);
}

SHOP_DB_TEST_MAIN(TestSalesLists)
#include "tst_saleslists.moc"
