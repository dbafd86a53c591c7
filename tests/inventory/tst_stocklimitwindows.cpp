/*
 * Fills Stock with rows below, at and beyond their limits, then opens the shortage and overstock
 * windows through a Driver and compares the rows, differences and footer in the grid. The login in
 * init() has to come before the rows, because they carry the shop code read from the driver's
 * globals. The shortage window is searched, filtered and closed before the overstock window is
 * reached through the reminders panel.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "TestDb.h"

#include <QDialog>
#include <QTest>

// The shortage and overstock lists: rows beyond their limit with the difference, by name; opened
// from the reminders panel they list at once.
class TestStockLimitWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shortageAndOverstock();

private:
    std::unique_ptr<Driver> d;
};

void TestStockLimitWindows::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    const QString shop = d->globals().ShopCode;
    QVERIFY(d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES "
                                   "('仓库', '总仓', ?), ('仓库', '分仓', ?)"),
                    {shop, shop}));
    // P6 is 9 short but carries another shop's code, so it must stay out of both lists. P2 and P5
    // sit exactly on a limit and must not be listed either.
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO Stock (pjbm, pjmc, ck, sl, kcxx, kcsx, oper_zv) VALUES "
                               "('P1', '刹车片', '总仓', 2, 5, 100, ?), " // short by 3
                               "('P2', '机油', '总仓', 5, 5, 100, ?), "   // at the lower limit
                               "('P3', '滤芯', '分仓', 60, 0, 50, ?), "   // over by 10
                               "('P4', '火花塞', '分仓', 1, 4, 50, ?), "  // short by 3
                               "('P5', '雨刷', '总仓', 50, 0, 50, ?), "   // at the upper limit
                               "('P6', '别家', '总仓', 0, 9, 1, 'OTHER')"),
                {shop, shop, shop, shop, shop}));
}

void TestStockLimitWindows::cleanup()
{
    d.reset();
}

void TestStockLimitWindows::shortageAndOverstock()
{
    // From the menu: nothing until "查询(F1)".
    QVERIFY(d->open(QStringLiteral("KC_K")));
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcqhcx")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 0);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // P1 and P4 are each 3 short, so the footer adds up to 6.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->value(0, QStringLiteral("pjmc")).toString(), QStringLiteral("刹车片"));
    QCOMPARE(g->value(0, QStringLiteral("jjcz")).toDouble(), 3.0);
    QCOMPARE(g->footerText(QStringLiteral("jjcz")), QStringLiteral("6"));
    // The warehouse filter.
    d->find<PinyinComboBox>(QStringLiteral("ck"))->setText(QStringLiteral("分仓"));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->value(0, QStringLiteral("pjbm")).toString(), QStringLiteral("P4"));
    // g points into the window closed here, so it is looked up again once the overstock window is
    // open.
    qobject_cast<QDialog *>(d->current())->reject();

    // From the reminders panel: listed at once.
    QVERIFY(d->press(QStringLiteral("tx_title")));
    QVERIFY(d->press(QStringLiteral("tx_kcjy")));
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcjycx")));
    g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    // No search is pressed here. P3 holds 60 against an upper limit of 50, which gives the 10
    // below.
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->value(0, QStringLiteral("pjbm")).toString(), QStringLiteral("P3"));
    QCOMPARE(g->value(0, QStringLiteral("jjcz")).toDouble(), 10.0);
}

SHOP_DB_TEST_MAIN(TestStockLimitWindows)
#include "tst_stocklimitwindows.moc"
