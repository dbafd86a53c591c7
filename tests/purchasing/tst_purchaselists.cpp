/*
 * Runs the program's purchase list windows through a Driver that opens menu items, types, presses
 * buttons and reads grid cells. Before each test, init logs in and writes seven documents whose
 * numbers tell their kind and whose states differ; a test then opens a list, searches, and
 * compares the document numbers shown. Documents are inserted by direct SQL, so a state can be set
 * without going through the windows that lead to it. Windows are found by object name and share
 * grid names, so tests close one with Escape before they look into the next.
 */
#include "DateRange.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PurchaseHistoryWindow.h"
#include "TForm_zorvane.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

// The purchase lists driven as a person would: each list of each kind shows the documents of
// its states only, with the menu's captions; the order list shows what was transferred; the
// part history lists the kinds ticked (nothing when none is), a document handed over over all
// time; the reservation list by its state options; typed filters match % and _ literally.
class TestPurchaseLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row too, so each row of a table of cases
    // starts from the same seven documents.
    void init();
    void cleanup();
    void listsByKindAndState_data();
    void listsByKindAndState();
    void orderListShowsTransfers();
    void typedFiltersMatchLiterally();
    void partHistoryByKinds();
    void reservationsByState();
    void salesWindowOpensPurchaseLists();
    void purchaseWindowsOpenPartHistory_data();
    void purchaseWindowsOpenPartHistory();

private:
    // A document header of a kind and state, dated `daysAgo` before today, with one line.
    void document(const QString &number, const QString &state, const QString &supplier,
                  int daysAgo = 0, double sl = 5, double slR = 0);
    // Gives one entry per grid row, sorted. A list by lines would repeat a document that has
    // several lines, but the documents here have one each.
    QStringList numbers(const QString &grid = QStringLiteral("GridEh"));
    std::unique_ptr<Driver> m_d;
};

void TestPurchaseLists::init()
{
    m_d = std::make_unique<Driver>();
    QVERIFY2(m_d->ready(), qPrintable(m_d->setupError()));
    QVERIFY(m_d->login());
    // The receipts differ in state alone: 3, 2 and 1. A list that ignored the state would show all
    // of them.
    document(QStringLiteral("RK-20261201-001"), QStringLiteral("3"), QStringLiteral("华南配件"));
    document(QStringLiteral("RK-20261201-002"), QStringLiteral("2"), QStringLiteral("华南配件"));
    document(QStringLiteral("RK-20261201-003"), QStringLiteral("1"), QStringLiteral("华南配件"));
    // The only order, with 2 of its 5 pieces transferred, which leaves 3 for the order list to
    // show.
    document(QStringLiteral("DH-20261201-001"), QStringLiteral("3"), QStringLiteral("华北配件"), 0,
             5, 2);
    document(QStringLiteral("RD-20261201-001"), QStringLiteral("1"), QStringLiteral("华北配件"));
    // The two returns have states 2 and 4, so the list awaiting audit and the history each have
    // one to show and one to leave out.
    document(QStringLiteral("RT-20261201-001"), QStringLiteral("2"), QStringLiteral("华东配件"));
    document(QStringLiteral("RT-20261201-002"), QStringLiteral("4"), QStringLiteral("华东配件"));
}

void TestPurchaseLists::cleanup()
{
    // Drops the driver before the next init builds a new one, so the two do not exist together.
    m_d.reset();
}

// The same state and date go to the header and to its line, because some lists read documents and
// others read lines. A failed check is recorded and returns from this helper alone.
void TestPurchaseLists::document(const QString &number, const QString &state,
                                 const QString &supplier, int daysAgo, double sl, double slR)
{
    // Counts back from the program's today, so the documents fall into the lists' default period
    // whatever the day. The date inside a number is mere text and need not agree.
    const QString date =
        m_d->globals().today().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
    // A positive slR marks the order as partly transferred with dh_bs 1; there is no case here for
    // a wholly transferred one. The amount of 60 fits the default 5 pieces at 12.
    QVERIFY(
        m_d->exec(QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, dh_bs, zvdate, gysmc, "
                                 "pjje, oper_zv) VALUES (?, '0', ?, ?, ?, ?, 60, ?)"),
                  {number, state, slR > 0 ? QStringLiteral("1") : QStringLiteral("0"), date,
                   supplier, m_d->globals().ShopCode}));
    // The line leaves yd_bs unset, which is what keeps it out of the reservation list.
    QVERIFY(m_d->exec(QStringLiteral("INSERT INTO StorageList (zvcode, pjbm, pjmc, sl, sl_r, jhdj, "
                                     "kd_bs, zvdate, oper_zv) VALUES (?, 'BRK-01', '刹车片', ?, "
                                     "?, 12, ?, ?, ?)"),
                      {number, sl, slR, state, date, m_d->globals().ShopCode}));
}

QStringList TestPurchaseLists::numbers(const QString &grid)
{
    QStringList out;
    auto *g = m_d->find<FooterGrid>(grid);
    // A missing or closed grid gives an empty list, the same as a search that finds nothing. Tests
    // that care about the difference ask isOpen themselves.
    if (!g || !g->isOpen())
        return out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QStringLiteral("zvcode")).toString();
    // Sorting makes the comparison independent of the order in which the grid shows its rows.
    out.sort();
    return out;
}

// Each row names a menu item, the window it must open, that window's caption and the documents
// expected after a search.
void TestPurchaseLists::listsByKindAndState_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("listed");
    // Only the receipt in state 3 belongs here; those in states 2 and 1 must stay out.
    QTest::newRow("receipts by number")
        << "JH_B_1"
        << "TForm_jh_rkd_ls_dh"
        << "入库历史(单号)查询" << QStringList{QStringLiteral("RK-20261201-001")};
    // The list by lines takes the receipts in all three states, but no return, transfer or order.
    QTest::newRow("receipt lines, every state")
        << "JH_B_2"
        << "TForm_jh_rkd_ls_mx"
        << "入库历史(明细)查询"
        << QStringList{QStringLiteral("RK-20261201-001"), QStringLiteral("RK-20261201-002"),
                       QStringLiteral("RK-20261201-003")};
    // For returns the history shows the one in state 4 and not the one in state 2.
    QTest::newRow("returns by number")
        << "JH_H_1"
        << "TForm_jh_rkd_ls_dh"
        << "退货历史(单号)查询" << QStringList{QStringLiteral("RT-20261201-002")};
    QTest::newRow("returns awaiting audit")
        << "JH_H_3"
        << "TForm_jh_rkd_ls_sh"
        << "退货单据查询(待审核)" << QStringList{QStringLiteral("RT-20261201-001")};
    // State 1 is the saved one, here for a transfer.
    QTest::newRow("transfers saved")
        << "JH_F_4"
        << "TForm_jh_rkd_ls_bc"
        << "未调拨单据查询(保存)" << QStringList{QStringLiteral("RD-20261201-001")};
    // The only order has state 3, so this list must be empty. It uses the same window as the
    // returns awaiting audit, and the caption tells them apart.
    QTest::newRow("orders awaiting audit: none") << "JH_D_3"
                                                 << "TForm_jh_rkd_ls_sh"
                                                 << "订货单据查询(待审核)" << QStringList{};
}

void TestPurchaseLists::listsByKindAndState()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, listed);
    Driver &d = *m_d;
    // Opening by the menu item and then asking for the window by name proves that the item leads
    // to the right one.
    QVERIFY(d.open(item));
    QVERIFY(d.window(window));
    QCOMPARE(d.current()->windowTitle(), caption);
    // These lists stay empty until a search is asked for.
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), listed);
    // The header lists show the current document's lines; with no document they close.
    if (auto *lines = d.find<FooterGrid>(QStringLiteral("GridEh_mx"))) {
        // The lines grid is open exactly when a document is listed. Windows without such a grid
        // skip this check.
        QCOMPARE(lines->isOpen(), !listed.isEmpty());
        if (!listed.isEmpty())
            QCOMPARE(d.cell(QStringLiteral("GridEh_mx"), 0, QStringLiteral("pjmc")).toString(),
                     QStringLiteral("刹车片"));
    }
    // Closes the window the way a user does, which also checks that Escape works in each kind of
    // list.
    QVERIFY(d.key(window, Qt::Key_Escape));
}

void TestPurchaseLists::orderListShowsTransfers()
{
    Driver &d = *m_d;
    QVERIFY(d.open(QStringLiteral("JH_D_1")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), QStringList{QStringLiteral("DH-20261201-001")});
    // The stored dh_bs of 1 is shown as a half-filled circle, not as a digit.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("dh_bs")).toString(),
             QStringLiteral("◑"));
    auto *lines = d.find<FooterGrid>(QStringLiteral("GridEh_mx"));
    QVERIFY(lines);
    // The remaining column is visible for orders. It must show 5 - 2 = 3, although the document
    // helper stores no sl_w.
    QVERIFY(!lines->isColumnHidden(QStringLiteral("sl_w")));
    QCOMPARE(d.cell(QStringLiteral("GridEh_mx"), 0, QStringLiteral("sl_r")).toDouble(), 2.0);
    QCOMPARE(d.cell(QStringLiteral("GridEh_mx"), 0, QStringLiteral("sl_w")).toDouble(), 3.0);
    QVERIFY(d.find<QLabel>(QStringLiteral("transferLegend")));
    // The receipt list opened next uses the same window and grid names, so the order list must be
    // gone before they are looked up again.
    QVERIFY(d.key(QStringLiteral("TForm_jh_rkd_ls_dh"), Qt::Key_Escape));
    // The receipt list keeps these columns hidden.
    QVERIFY(d.open(QStringLiteral("JH_B_1")));
    QVERIFY(d.find<FooterGrid>(QStringLiteral("GridEh"))->isColumnHidden(QStringLiteral("dh_bs")));
    QVERIFY(
        d.find<FooterGrid>(QStringLiteral("GridEh_mx"))->isColumnHidden(QStringLiteral("sl_r")));
}

void TestPurchaseLists::typedFiltersMatchLiterally()
{
    Driver &d = *m_d;
    // The names come in pairs in which the second fits the first only as a pattern: "50%" would
    // also match 500配件, and "a_b" would also match AXB配件. All four have state 3, so the supplier
    // filter alone decides.
    document(QStringLiteral("RK-20261201-004"), QStringLiteral("3"), QStringLiteral("50%配件"));
    document(QStringLiteral("RK-20261201-005"), QStringLiteral("3"), QStringLiteral("500配件"));
    document(QStringLiteral("RK-20261201-006"), QStringLiteral("3"), QStringLiteral("A_B配件"));
    document(QStringLiteral("RK-20261201-007"), QStringLiteral("3"), QStringLiteral("AXB配件"));
    QVERIFY(d.open(QStringLiteral("JH_B_1")));
    QVERIFY(d.type(QStringLiteral("gysmc"), QStringLiteral("50%")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), QStringList{QStringLiteral("RK-20261201-004")});
    // Typed in lower case and still expected to find A_B配件, so the filter ignores case while it
    // takes the underscore literally.
    QVERIFY(d.type(QStringLiteral("gysmc"), QStringLiteral("a_b")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), QStringList{QStringLiteral("RK-20261201-006")});
}

void TestPurchaseLists::partHistoryByKinds()
{
    Driver &d = *m_d;
    // Dated 700 days back, far outside the last month, so it must be missing from the first search
    // and present in the last one.
    document(QStringLiteral("RK-20240101-001"), QStringLiteral("3"), QStringLiteral("华南配件"),
             700);
    // Names a part and asks for the search without a press of the button. The window is built
    // directly here, as other windows do when they hand a part over.
    PurchaseListRequest r;
    r.pjbm = QStringLiteral("BRK-01");
    r.atOnce = true;
    auto *w = new PurchaseHistoryWindow(d.session(), PurchaseList::PartHistory, r, d.mainWindow());
    // The window deletes itself once closed, so w must not be used after close until it points to
    // the new window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    d.settle();
    QCOMPARE(w->windowTitle(), QStringLiteral("入库历史查询"));
    // Searched at once over the last month: receipts, transfers and returns, not orders.
    QCOMPARE(numbers(),
             (QStringList{QStringLiteral("RD-20261201-001"), QStringLiteral("RK-20261201-001"),
                          QStringLiteral("RK-20261201-002"), QStringLiteral("RK-20261201-003"),
                          QStringLiteral("RT-20261201-001"), QStringLiteral("RT-20261201-002")}));
    // No kind ticked: nothing is listed.
    for (const char *kind : {"RK", "RD", "RT"})
        d.find<QCheckBox>(QStringLiteral("kind_") + QLatin1String(kind))->setChecked(false);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    // With no kind chosen the grid is closed, rather than open with no rows or filled with all
    // kinds.
    QVERIFY(!d.find<FooterGrid>(QStringLiteral("GridEh"))->isOpen());
    d.find<QCheckBox>(QStringLiteral("kind_DH"))->setChecked(true);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), QStringList{QStringLiteral("DH-20261201-001")});
    // The list's title follows the kinds ticked, here orders alone.
    QCOMPARE(w->listTitle(), QStringLiteral("订货清单(明细)"));
    w->close();
    d.settle();

    // A document handed over is listed over all time.
    PurchaseListRequest old;
    // Only a number is given and no part, so the document itself decides what is listed.
    old.number = QStringLiteral("RK-20240101-001");
    old.atOnce = true;
    w = new PurchaseHistoryWindow(d.session(), PurchaseList::PartHistory, old, d.mainWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    d.settle();
    QCOMPARE(numbers(), QStringList{QStringLiteral("RK-20240101-001")});
    // The period is lifted by clearing the tick of its start date, so the user can see that no
    // lower limit applies.
    QVERIFY(!d.find<DateRange>(QStringLiteral("dateRange"))->fromTick()->isChecked());
    w->close();
    d.settle();
}

void TestPurchaseLists::reservationsByState()
{
    Driver &d = *m_d;
    const QString today = d.globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    // Reservations are lines without a document number that carry yd_bs. The two differ in name
    // and state, so either one shows which option was applied.
    for (const auto &[name, state] : {std::pair{QStringLiteral("火花塞"), QStringLiteral("1")},
                                      std::pair{QStringLiteral("机油滤芯"), QStringLiteral("2")}})
        QVERIFY(
            d.exec(QStringLiteral("INSERT INTO StorageList (pjbm, pjmc, sl, jhdj, yd_bs, yd_rq, "
                                  "oper_zv) VALUES ('P-1', ?, 2, 30, ?, ?, ?)"),
                   {name, state, today, d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("JH_I")));
    QVERIFY(d.window(QStringLiteral("TForm_jh_ydpjcx")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    // Before an option is touched the list shows state 1 alone.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("pjmc")).toString(),
             QStringLiteral("火花塞"));
    // The cell gives the state's wording in place of the stored 1.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("yd_bs")).toString(),
             QStringLiteral("未订"));
    d.find<QRadioButton>(QStringLiteral("state_all"))->setChecked(true);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    // The same grid is filled again by the second search, so the pointer found earlier can still
    // be used.
    QCOMPARE(grid->rowCount(), 2);
    // Both cells are collected and sorted, since the order of the two reservations does not matter
    // here.
    QStringList states{d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("yd_bs")).toString(),
                       d.cell(QStringLiteral("GridEh"), 1, QStringLiteral("yd_bs")).toString()};
    states.sort();
    QCOMPARE(states, (QStringList{QStringLiteral("己订"), QStringLiteral("未订")}));
    // Document lines are never reservations.
    d.find<QRadioButton>(QStringLiteral("state_ordered"))->setChecked(true);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    // Counts the reservation in state 2 and none of the seven document lines, which have no yd_bs.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("pjmc")).toString(),
             QStringLiteral("机油滤芯"));
}

// The sales window's "进货历史(&R)" and "订单查询(&Y)" list the current part at once.
void TestPurchaseLists::salesWindowOpensPurchaseLists()
{
    // Needs the part in stock, so that the sales window can find it, and one open reservation for
    // the same part.
    Driver &d = *m_d;
    QVERIFY(
        d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, sl, jhdj, xsdj, "
                              "oper_zv) VALUES ('0', 'BRK-01', '刹车片', 'SCP', 10, 12, 20, ?)"),
               {d.globals().ShopCode}));
    QVERIFY(
        d.exec(QStringLiteral("INSERT INTO StorageList (pjbm, pjmc, sl, jhdj, yd_bs, yd_rq, "
                              "oper_zv) VALUES ('BRK-01', '刹车片', 2, 30, '1', ?, ?)"),
               {d.globals().today().toString(QStringLiteral("yyyy-MM-dd")), d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("XS_A")));
    // Types the short code from pjmc_jm; the row it finds becomes the current part for both
    // buttons.
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QVERIFY(d.press(QStringLiteral("But_7")));
    QVERIFY(d.window(QStringLiteral("TForm_jh_lscx_mx")));
    // No search is pressed here. The six are three receipts, one transfer and two returns; the
    // order stays out because its kind is not ticked by default.
    QCOMPARE(numbers().size(), 6);
    // Leaves the history so that the next button is pressed in the sales window.
    QVERIFY(d.key(QStringLiteral("TForm_jh_lscx_mx"), Qt::Key_Escape));
    QVERIFY(d.press(QStringLiteral("But_8")));
    QVERIFY(d.window(QStringLiteral("TForm_jh_ydpjcx")));
    // One reservation is listed at once, with no press of the search button.
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("pjbm")).toString(),
             QStringLiteral("BRK-01"));
}

void TestPurchaseLists::purchaseWindowsOpenPartHistory_data()
{
    // The second column says whether the history must open with orders ticked, which holds for the
    // order window alone.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("orders");
    QTest::newRow("receipt") << "JH_A" << false;
    QTest::newRow("order") << "JH_C" << true;
    QTest::newRow("transfer in") << "JH_E" << false;
}

// "入库历史(&R)" of the purchase document windows opens the part history at once; the order
// window's ticks "订货" as well.
void TestPurchaseLists::purchaseWindowsOpenPartHistory()
{
    // The same steps run for all three windows; only the expected tick differs.
    QFETCH(QString, item);
    QFETCH(bool, orders);
    Driver &d = *m_d;
    QVERIFY(d.open(item));
    // No part is entered first, so the history opens without one and can list the documents
    // written by init.
    QVERIFY(d.press(QStringLiteral("But_6")));
    QVERIFY(d.window(QStringLiteral("TForm_jh_lscx_mx")));
    QCOMPARE(d.find<QCheckBox>(QStringLiteral("kind_DH"))->isChecked(), orders);
    // The tick must also take effect: the order is listed exactly when its kind is ticked, and the
    // receipt in either case.
    QCOMPARE(numbers().contains(QStringLiteral("DH-20261201-001")), orders);
    QCOMPARE(numbers().contains(QStringLiteral("RK-20261201-001")), true);
    QVERIFY(d.key(QStringLiteral("TForm_jh_lscx_mx"), Qt::Key_Escape));
}

// The test class is declared in this source file, so the moc output has to be included after it
// for its slots to be found.
SHOP_DB_TEST_MAIN(TestPurchaseLists)
#include "tst_purchaselists.moc"
