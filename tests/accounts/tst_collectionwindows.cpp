/*
 * Seeds open documents through SQL, opens the account windows by menu code, works their widgets by
 * object name and checks the outcome both on screen and in the tables. One Driver carries the
 * login, the windows and the database for the length of a test, and the helpers depend on it.
 * Documents are inserted before the window that lists them is opened, because the collection
 * windows are expected to be filled without a search. The cash account starts at 1000, so balances
 * are checked as absolute figures: 1000 plus what was collected, or less what was paid.
 */
#include "CollectionWindow.h"
#include "Driver.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The receivables and payables windows driven as a clerk would: select documents, collect part
// of them by hand with a discount, the rest automatically, and pay a supplier.
class TestCollectionWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void collectFromACustomer();
    void payASupplier();
    void debtLists();
    void historyDeleteUndoesTheCollection();
    void partyNameFilter_data();
    void partyNameFilter();

private:
    // The party goes to the customer or the supplier column depending on the table, and the
    // number's prefix matters: the lists treat XS, XT, BJ, RK and DH documents differently.
    void document(const QString &table, const QString &number, const QString &party, double due);
    // Toggles the tick of a row, so a second call on the same row takes it off again.
    bool select(const QString &gridName, int row);
    bool backTo(const QString &window);
    // Counts come back as doubles too, because QCOMPARE needs the same type on both sides;
    // COUNT(*) is therefore compared with 2.0.
    double value(const QString &statement, const QVariantList &values = {})
    {
        return d->query(statement, values).toDouble();
    }

    // Lives from init() to cleanup(). The helpers dereference it unchecked and must not be called
    // outside that span.
    std::unique_ptr<Driver> d;
};

// Qt Test calls this before each test function and before each data row. The order matters: the
// driver must be ready before the login, and the shop code is read after the login because the
// rows below are stamped with it.
void TestCollectionWindows::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    const QString shop = d->globals().ShopCode;
    // Emptied first, so that the two rows inserted next are the only payment method and the only
    // account the dialogs can find.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    // The payment method names its account in szzh, which lets the manual dialog fill in the
    // account once the method is chosen. The account's zmje of 1000 is the base of the balances
    // checked later.
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, zmje, oper_zv) "
                               "VALUES ('付款方式', '现金', '1', '1', '现金帐户', 0, ?), "
                               "('收支帐户', '现金帐户', '', '', '', 1000, ?)"),
                {shop, shop}));
    // Each person carries a different set of flags, so that a filter listing the wrong group shows
    // up: 周开单 has kdy_bs and must appear in the zdy box, 吴业务 has ywy_bs and must appear in the ywy
    // box.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO StaffInformation (ygxm, cny_bs, yxx_bs, kdy_bs, "
                                   "ywy_bs, oper_zv) VALUES ('李会计', '1', '1', '0', '0', ?), "
                                   "('周开单', '0', '1', '1', '0', ?), ('吴业务', '0', '1', '0', "
                                   "'1', ?)"),
                    {shop, shop, shop}));
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, khdm, yck, oper_zv) "
                                   "VALUES ('宏达汽修', 'HDQX', 'K1', 0, ?)"),
                    {shop}));
}

// Runs after a failed test as well, so the next init() starts without the previous driver.
void TestCollectionWindows::cleanup()
{
    d.reset();
}

// Inserts one document that is wholly unpaid: the amount goes into C_xsje or pjje and the other
// money columns are 0. C_sq is not written here, yet the tests expect to read the full amount from
// it. A failing QVERIFY leaves this helper only; the test is marked as failed but the caller runs
// on.
void TestCollectionWindows::document(const QString &table, const QString &number,
                                     const QString &party, double due)
{
    const QString date = d->globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    // Any table name other than Sales ends up in Storage.
    if (table == u"Sales")
        QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, "
                                       "C_xsje, C_ysf, C_yh, C_ysje, oper_zv) VALUES (?, '0', "
                                       "'4', ?, ?, ?, 0, 0, 0, ?)"),
                        {number, date, party, due, d->globals().ShopCode}));
    else
        QVERIFY(d->exec(QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, zvdate, gysmc, "
                                       "pjje, yf_je, yh_je, yifuje, oper_zv) VALUES (?, '0', "
                                       "'4', ?, ?, ?, 0, 0, 0, ?)"),
                        {number, date, party, due, d->globals().ShopCode}));
}

// Returns false for a missing grid or a row past the end, so the caller's QVERIFY fails at the
// line that asked for the row.
bool TestCollectionWindows::select(const QString &gridName, int row)
{
    auto *g = d->find<FooterGrid>(gridName);
    if (!g || row >= g->rowCount())
        return false;
    // Space acts on the current row, so the row has to be made current before the key is sent.
    g->setCurrentRow(row);
    return d->key(gridName, Qt::Key_Space);
}

// Needed after a dialog has closed: the list window must be active again before keys are sent to
// it.
bool TestCollectionWindows::backTo(const QString &window)
{
    QWidget *w = d->window(window);
    if (!w)
        return false;
    w->activateWindow();
    // Activation is asynchronous in Qt, so the wait lasts until the application itself reports the
    // window as active.
    return d->waitFor([w] { return QApplication::activeWindow() == w; });
}

// Follows 800 owed to the end. By hand, 400 in cash and a discount of 20 settle 420: the first
// document's 300 is closed and 120 comes off the second, leaving 500 - 120 = 380. The automatic
// collection then takes the 380, and the cash account goes 1000, 1400, 1780.
void TestCollectionWindows::collectFromACustomer()
{
    document(QStringLiteral("Sales"), QStringLiteral("XS-20261201-001"), QStringLiteral("宏达汽修"),
             300);
    document(QStringLiteral("Sales"), QStringLiteral("XS-20261201-002"), QStringLiteral("宏达汽修"),
             500);
    // Carries an amount of its own, so the footer would read 890.00 if it were listed by mistake.
    document(QStringLiteral("Sales"), QStringLiteral("BJ-20261201-001"), QStringLiteral("宏达汽修"),
             90);
    QVERIFY(d->open(QStringLiteral("ZW_A_1")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yszk_sk")));
    auto *g = d->find<FooterGrid>(QStringLiteral("DBGrid_sk"));
    QCOMPARE(g->rowCount(), 2); // the quotation carries nothing
    QCOMPARE(g->footerText(QStringLiteral("C_sq")), QStringLiteral("800.00"));
    // The staff filters offer the billing clerks and the salesmen.
    QCOMPARE(d->find<PinyinComboBox>(QStringLiteral("zdy"))->matchItems(),
             QStringList{QStringLiteral("周开单")});
    QCOMPARE(d->find<PinyinComboBox>(QStringLiteral("ywy"))->matchItems(),
             QStringList{QStringLiteral("吴业务")});

    // Nothing selected: the manual collection says so.
    QVERIFY(d->press(QStringLiteral("Btn2")));
    QVERIFY(d->expectNotice(QStringLiteral("请先选择您要结款的单据！")));

    QVERIFY(select(QStringLiteral("DBGrid_sk"), 1));
    QVERIFY(select(QStringLiteral("DBGrid_sk"), 0));
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedCount"))->text(), QStringLiteral("2"));
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedSum"))->text(), QStringLiteral("800.00"));
    QCOMPARE(g->value(0, QStringLiteral("selected")).toString(), QStringLiteral("√"));
    // Sorted by a title, the ticks stay on their documents.
    g->sortBy(QStringLiteral("C_sq"), Qt::DescendingOrder);
    // Descending by C_sq puts the 500 document in row 0 and the 300 one in row 1, so the next
    // Space must hit the 500 document.
    QCOMPARE(g->value(0, QStringLiteral("zvcode")).toString(), QStringLiteral("XS-20261201-002"));
    QVERIFY(select(QStringLiteral("DBGrid_sk"), 0));
    QCOMPARE(g->value(0, QStringLiteral("selected")).toString(), QString());
    QCOMPARE(g->value(1, QStringLiteral("selected")).toString(), QStringLiteral("√"));
    // 800 - 500 = 300: the sum follows the document that lost its tick. The next Space puts it
    // back, because both documents are needed for the collection below.
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedSum"))->text(), QStringLiteral("300.00"));
    QVERIFY(select(QStringLiteral("DBGrid_sk"), 0));
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedSum"))->text(), QStringLiteral("800.00"));

    // 400 by hand with a discount of 20: the oldest document is paid with the discount.
    QVERIFY(d->press(QStringLiteral("Btn2")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yszk_sk_sgsk")));
    QVERIFY(d->type(QStringLiteral("yh_je"), QStringLiteral("20")));
    QVERIFY(d->key(QStringLiteral("yh_je"), Qt::Key_Return));
    // 800 selected less the discount of 20. The figure is read after Return, once the discount has
    // been entered.
    QCOMPARE(d->find<MoneyEdit>(QStringLiteral("yfje"))->value(), 780.0);
    // Enter went on to the next box; Left at its start comes back.
    QWidget *next = QApplication::focusWidget();
    // focusWidget() is null when nothing has the focus, so it is checked before its name is read.
    QVERIFY(next && next->objectName() != u"yh_je");
    // In a line edit Left moves the cursor through the text; only from position 0 can it mean
    // going back to the previous box.
    if (auto *box = qobject_cast<QLineEdit *>(next))
        box->setCursorPosition(0);
    QTest::keyClick(next, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), d->find<QWidget>(QStringLiteral("yh_je")));
    QVERIFY(d->type(QStringLiteral("bcfk"), QStringLiteral("400")));
    QVERIFY(d->key(QStringLiteral("bcfk"), Qt::Key_Return));
    // The first press comes without a payment method and must be refused with the dialog still
    // open and the 400 kept, since the second press below asks about that same amount.
    QVERIFY(d->press(QStringLiteral("But_sk")));
    QVERIFY(d->expectNotice(QStringLiteral("【付款方式】不能为空！")));
    // The text is set and the signal is then emitted by hand, to stand for a choice from the list.
    // The account box must follow with the szzh of the payment method inserted in init().
    d->find<PinyinComboBox>(QStringLiteral("fkfs"))->setText(QStringLiteral("现金"));
    Q_EMIT d->find<PinyinComboBox>(QStringLiteral("fkfs"))->itemChosen(QStringLiteral("现金"));
    QCOMPARE(d->find<PinyinComboBox>(QStringLiteral("szzh"))->text(), QStringLiteral("现金帐户"));
    d->find<PinyinComboBox>(QStringLiteral("skr"))->setText(QStringLiteral("李会计"));
    // The answer is lined up before the press, because the question comes up while the press is
    // being handled. Its text holds the amount, so a wrong total would not match.
    d->answer(QStringLiteral("本次结款【￥400.00】您确定要结款吗？"), true);
    QVERIFY(d->press(QStringLiteral("But_sk")));
    QVERIFY(d->expectNotice(QStringLiteral("手工结款成功！")));
    // The dialog has to be gone before the list is activated and the tables are read.
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zw_yszk_sk_sgsk")); }));
    QVERIFY(backTo(QStringLiteral("TForm_zw_yszk_sk")));
    QCOMPARE(value(QStringLiteral("SELECT C_sq FROM Sales WHERE zvcode = 'XS-20261201-001'")), 0.0);
    QCOMPARE(value(QStringLiteral("SELECT C_sq FROM Sales WHERE zvcode = 'XS-20261201-002'")),
             380.0);
    // 1000 + 400: only the cash reaches the account. The discount is booked apart, as the 20 in
    // IncomeExpend checked below.
    QCOMPARE(value(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'")),
             1400.0);
    QCOMPARE(value(QStringLiteral("SELECT zcje FROM IncomeExpend")), 20.0);

    // The rest automatically.
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedCount"))->text(), QStringLiteral("0"));
    QVERIFY(select(QStringLiteral("DBGrid_sk"), 0));
    QVERIFY(d->press(QStringLiteral("Btn1")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yszk_sk_zdsk")));
    // Proposes the whole open amount of the ticked document, the 380 left by the manual
    // collection.
    QCOMPARE(d->find<MoneyEdit>(QStringLiteral("skje"))->value(), 380.0);
    d->find<PinyinComboBox>(QStringLiteral("szzh"))->setText(QStringLiteral("现金帐户"));
    QVERIFY(d->press(QStringLiteral("But_sk")));
    QVERIFY(d->expectNotice(QStringLiteral("自动结款成功！")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zw_yszk_sk_zdsk")); }));
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(value(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'")),
             1780.0);
    // One row for the manual collection and one for the automatic one.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Sale_M_History")), 2.0);
}

// Pays two documents of one supplier in a single automatic payment: 100 + 250 = 350 leaves the
// account, so 1000 becomes 650. The list is exported in between, and the ticks must outlast that.
void TestCollectionWindows::payASupplier()
{
    document(QStringLiteral("Storage"), QStringLiteral("RK-20261201-001"),
             QStringLiteral("华南配件"), 100);
    document(QStringLiteral("Storage"), QStringLiteral("RK-20261201-002"),
             QStringLiteral("华南配件"), 250);
    QVERIFY(d->open(QStringLiteral("ZW_B_1")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yfzk_fk")));
    // This button must be absent here, so a null result from find() is the expected one.
    QVERIFY(!d->find<QWidget>(QStringLiteral("But_cwd")));
    auto *g = d->find<FooterGrid>(QStringLiteral("DBGrid_fk"));
    QCOMPARE(g->rowCount(), 2);
    QVERIFY(d->press(QStringLiteral("C_all")));
    QCOMPARE(d->find<QLabel>(QStringLiteral("selectedSum"))->text(), QStringLiteral("350.00"));

    // The list as a tab-delimited sheet: title, titles after "序号", numbered rows, footer.
    QTemporaryDir dir;
    // Chosen without an extension; the export is expected to add .xls itself. The directory and
    // the sheet in it are removed when dir goes out of scope.
    const QString chosen = dir.filePath(QStringLiteral("应付款"));
    d->prepareSaveFile(chosen, 1);
    d->answer(QStringLiteral("数据导出EXCEL成功,现在是否要打开导出的EXCEL文件？"), true);
    QVERIFY(d->press(QStringLiteral("exportButton")));
    QFile sheet(chosen + QStringLiteral(".xls"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The byte order mark is taken out so that the first line can be compared exactly. Five lines
    // each ending in \r\n split into six parts, the last of them empty.
    const QStringList lines =
        QString::fromUtf8(sheet.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6); // title, titles, two rows, footer, and the end of the last line
    QCOMPARE(lines[0], QStringLiteral("应付款(欠款)清单"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("序号\t选择\t业务日期\t")), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(QStringLiteral("1\t")), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith(QStringLiteral("2\t")) &&
                 lines[3].contains(QStringLiteral("\t250.00\t")),
             qPrintable(lines[3]));
    // The footer leaves the number column empty, then gives the label, the row count 2 and the sum
    // 350.00.
    QVERIFY2(lines[4].startsWith(QStringLiteral("\t合计\t2\t")) &&
                 lines[4].contains(QStringLiteral("350.00")),
             qPrintable(lines[4]));
    // Answering yes to the question must open the exported sheet, exactly once and under its full
    // name.
    QCOMPARE(d->messages().opened(), QStringList{chosen + QStringLiteral(".xls")});
    QVERIFY(d->press(QStringLiteral("Btn1")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yfzk_fk_zdfk")));
    d->find<PinyinComboBox>(QStringLiteral("szzh"))->setText(QStringLiteral("现金帐户"));
    QVERIFY(d->press(QStringLiteral("But_sk")));
    QVERIFY(d->expectNotice(QStringLiteral("自动付款成功！")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zw_yfzk_fk_zdfk")); }));
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(value(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'")), 650.0);
    // Both documents share one history row that carries the total, which is why the query needs no
    // WHERE.
    QCOMPARE(value(QStringLiteral("SELECT C_bcjk_hj FROM Storage_M_History")), 350.0);
}

// Checks what counts as a debt: a negative XT document lowers the total, 300 - 50 = 250, while BJ
// and DH documents stay out of the lists.
void TestCollectionWindows::debtLists()
{
    document(QStringLiteral("Sales"), QStringLiteral("XS-20261201-001"), QStringLiteral("宏达汽修"),
             300);
    document(QStringLiteral("Sales"), QStringLiteral("XT-20261201-001"), QStringLiteral("宏达汽修"),
             -50);
    document(QStringLiteral("Sales"), QStringLiteral("BJ-20261201-001"), QStringLiteral("宏达汽修"),
             90);
    QVERIFY(d->open(QStringLiteral("ZW_A_3")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yszk_qkqd")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 2); // searched at once; quotations never owe
    QCOMPARE(g->footerText(QStringLiteral("C_sq")), QStringLiteral("250.00"));
    // The XT kind is switched on at first, so this press switches it off and F1 searches again:
    // the -50 drops out and 300.00 is left.
    QVERIFY(d->press(QStringLiteral("kind_XT")));
    QVERIFY(d->key(QStringLiteral("TForm_zw_yszk_qkqd"), Qt::Key_F1));
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->footerText(QStringLiteral("C_sq")), QStringLiteral("300.00"));
    // Both debt windows name their grid GridEh. The first is closed here, and the grid is looked
    // up afresh in the second instead of using g again.
    QVERIFY(d->key(QStringLiteral("TForm_zw_yszk_qkqd"), Qt::Key_Escape));

    document(QStringLiteral("Storage"), QStringLiteral("RK-20261201-001"),
             QStringLiteral("华南配件"), 100);
    document(QStringLiteral("Storage"), QStringLiteral("DH-20261201-001"),
             QStringLiteral("华南配件"), 70);
    QVERIFY(d->open(QStringLiteral("ZW_B_3")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yfzk_fkqd")));
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
}

// Collects through the function rather than the dialog, then deletes the history record in its
// window. Both effects must be reversed: the document owes 300 again and the account falls from
// 1300 back to 1000.
void TestCollectionWindows::historyDeleteUndoesTheCollection()
{
    document(QStringLiteral("Sales"), QStringLiteral("XS-20261201-001"), QStringLiteral("宏达汽修"),
             300);
    CollectionInput in;
    // Sales holds a single document here, so its id can be read without a WHERE. The ids, numbers
    // and parties lists each get one entry for it.
    in.ids = {d->query(QStringLiteral("SELECT id FROM Sales")).toLongLong()};
    in.numbers = {QStringLiteral("XS-20261201-001")};
    in.parties = {QStringLiteral("宏达汽修")};
    // Equals the open amount of the document, as the list would show it.
    in.shownTotal = 300;
    in.szzh = QStringLiteral("现金帐户");
    in.jkrq = d->globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    SHOP_VERIFY_OK(collect_automatically(d->db(), d->globals(), receivables(), in));
    QCOMPARE(value(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'")),
             1300.0);

    QVERIFY(d->open(QStringLiteral("ZW_A_2")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_yszk_skls")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 0); // empty until the first search
    QVERIFY(d->key(QStringLiteral("TForm_zw_yszk_skls"), Qt::Key_F1));
    QCOMPARE(g->rowCount(), 1);
    d->answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d->press(QStringLiteral("But_del")));
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(value(QStringLiteral("SELECT C_sq FROM Sales")), 300.0);
    QCOMPARE(value(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'")),
             1000.0);
}

// The class is declared in a .cpp file, so its moc output has to be included here as well. The
// test functions below still run, because Qt finds them through the class declaration and not by
// where their bodies stand.
SHOP_DB_TEST_MAIN(TestCollectionWindows)
#include "tst_collectionwindows.moc"

void TestCollectionWindows::partyNameFilter_data()
{
    // The column names and types must match the QFETCH lines of partyNameFilter().
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    // Must be in sorted order, because the test sorts the listed numbers before it compares.
    QTest::addColumn<QStringList>("found");
    const QStringList both = {QStringLiteral("XS-1"), QStringLiteral("XS-2")};
    QStringList customers;
    // Padded to three digits, XS-C001 to XS-C120, so that sorting as text keeps the numeric order.
    for (int i = 1; i <= 120; ++i)
        customers << QStringLiteral("XS-C%1").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("part of the name") << "ZW_A_1"
                                      << "宏达" << false << both;
    // XS-2 has the same customer name but the initials OLD, so it must not be found through XS-1's
    // HDQX.
    QTest::newRow("initials in any case") << "ZW_A_1"
                                          << "hdqx" << false << QStringList{"XS-1"};
    QTest::newRow("other initials of the same name") << "ZW_A_1"
                                                     << "old" << false << QStringList{"XS-2"};
    QTest::newRow("wubi initials") << "ZW_A_1"
                                   << "DDIW" << false << QStringList{"XS-1"};
    QTest::newRow("several customers") << "ZW_A_1"
                                       << "汽" << false << QStringList{"XS-1", "XS-2", "XS-3"};
    // Taken as a wildcard, the percent sign would also let in XS-6, whose name is abc 500.
    QTest::newRow("percent sign literally") << "ZW_A_1"
                                            << "50%" << false << QStringList{"XS-5"};
    QTest::newRow("no such customer") << "ZW_A_1"
                                      << "无此客户" << false << QStringList{};
    QTest::newRow("exact name") << "ZW_A_1"
                                << "宏达汽修" << true << both;
    QTest::newRow("exact refuses a part") << "ZW_A_1"
                                          << "宏达" << true << QStringList{};
    QTest::newRow("more customers than are listed") << "ZW_A_1"
                                                    << "客户" << false << customers;
    QTest::newRow("more customers, one by initials") << "ZW_A_1"
                                                     << "kh007" << false << QStringList{"XS-C007"};
    // HNPJ contains hn and HBPJ does not, so RK-2 stays out.
    QTest::newRow("suppliers") << "ZW_B_1"
                               << "hn" << false << QStringList{"RK-1"};
}

// The party box finds the documents whose name or either of its initials holds the typed text,
// each document by its own initials, however many customers match.
void TestCollectionWindows::partyNameFilter()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, found);
    const QString shop = d->globals().ShopCode;
    // zvdate comes last so that the shop and the date can be appended to the four values of each
    // document.
    const QString sales = QStringLiteral(
        "INSERT INTO Sales (zvcode, bs, kd_bs, khmc, khmc_jm, khmc_wbjm, C_xsje, C_ysf, C_yh, "
        "C_ysje, oper_zv, zvdate) VALUES (?, '0', '4', ?, ?, ?, 100, 0, 0, 0, ?, ?)");
    const QString today = d->globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    // A null string, bound as NULL: a document without these initials. XS-4 has neither a name nor
    // initials and must not turn up in any result.
    const QVariant none(QMetaType::fromType<QString>());
    const QList<QVariantList> documents = {
        {"XS-1", "宏达汽修", "HDQX", "DDIW"}, {"XS-2", "宏达汽修", "OLD", none},
        {"XS-3", "远大汽配", "YDQP", none},   {"XS-4", "", none, none},
        {"XS-5", "abc 50%", "ABC", none},     {"XS-6", "abc 500", "ABC", none},
    };
    for (const QVariantList &row : documents)
        QVERIFY(d->exec(sales, row + QVariantList{shop, today}));
    // Inserted for each data row, not just the two about many customers, so the other searches
    // also have to pick their documents out of a long list.
    for (int i = 1; i <= 120; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(d->exec(sales,
                        {QString(QStringLiteral("XS-C") + n), QString(QStringLiteral("客户") + n),
                         QString(QStringLiteral("KH") + n), none, shop, today}));
    }
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, gysmc, gysmc_jm, "
                                   "pjje, yf_je, yh_je, yifuje, oper_zv, zvdate) VALUES ('RK-1', "
                                   "'0', '4', '华南配件', 'HNPJ', 100, 0, 0, 0, ?, ?), ('RK-2', "
                                   "'0', '4', '华北配件', 'HBPJ', 100, 0, 0, 0, ?, ?)"),
                    {shop, today, shop, today}));

    const bool customers = item == u"ZW_A_1";
    QVERIFY(d->open(item));
    const QString window =
        customers ? QStringLiteral("TForm_zw_yszk_sk") : QStringLiteral("TForm_zw_yfzk_fk");
    QVERIFY(d->window(window));
    auto *exactTick = d->window(window)->findChild<QAction *>(QStringLiteral("exactMatchAction"));
    QVERIFY(exactTick);
    // Set rather than toggled, so the outcome does not depend on the state the window opens with.
    exactTick->setChecked(exact);
    d->find<DropDownSearch>(customers ? QStringLiteral("khmc") : QStringLiteral("gysmc"))
        ->setText(text);
    QVERIFY(d->key(window, Qt::Key_F1));
    auto *g =
        d->find<FooterGrid>(customers ? QStringLiteral("DBGrid_sk") : QStringLiteral("DBGrid_fk"));
    QStringList listed;
    for (int row = 0; row < g->rowCount(); ++row)
        listed << g->value(row, QStringLiteral("zvcode")).toString();
    // The order of the grid is not under test, so it is evened out before comparing.
    listed.sort();
    QCOMPARE(listed, found);
}
