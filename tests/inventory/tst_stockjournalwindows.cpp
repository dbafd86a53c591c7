/*
 * Drives the journal windows as a user would: log in, open a window by its code, press named
 * buttons and read the grid. The rows are put in by SQL beforehand, those of StockModRecord in
 * init() and those of StockBack in the test that needs them. A list is filled by pressing the
 * search button, so each change of filter is followed by a new search. Deletions are checked both
 * in the grid and in the tables.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "TestDb.h"

#include <QDialog>
#include <QTest>

// The stock journal's lists: modifications as written, deletions read as numbers (blank and
// foreign texts left out of the sums, group separators dropped); deleting a record leaves the
// stock alone.
class TestStockJournalWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void modificationsAndDeletions();
    void returnedParts();

private:
    // Made new in init() and destroyed in cleanup(), which Qt Test also calls after a failed test,
    // so no window state carries over.
    std::unique_ptr<Driver> d;
};

void TestStockJournalWindows::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    const QString shop = d->globals().ShopCode;
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Stock (pjbm, pjmc, sl, oper_zv) VALUES ('P1', "
                                   "'刹车片', 7, ?)"),
                    {shop}));
    // One modification and three deletions belong to this shop; P11 belongs to another and must
    // stay out of the lists. The dates rise from row to row, so newest first puts P10 on top and
    // P8 last.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO StockModRecord (edit_del, glkc_id, zvdate, pjbm, pjmc, sl, "
                       "jhdj, oper_zv) VALUES "
                       "('1', '1', '2026-12-01', 'P1', '刹车片', '［5］→［7］', '10', ?), "
                       "('0', '8', '2026-12-02', 'P8', '机油', '3', '1,200.50', ?), "
                       "('0', '9', '2026-12-03', 'P9', '滤芯', '', '5', ?), "
                       "('0', '10', '2026-12-04', 'P10', '雨刷', 'abc', '2', ?), "
                       "('0', '11', '2026-12-05', 'P11', '别家', '1', '1', 'OTHER')"),
        {shop, shop, shop, shop}));
}

void TestStockJournalWindows::cleanup()
{
    d.reset();
}

void TestStockJournalWindows::modificationsAndDeletions()
{
    QVERIFY(d->open(QStringLiteral("KC_D")));
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcscgz")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 3);
    // Newest first; a blank or foreign quantity shows blank and is left out.
    QCOMPARE(g->value(0, QStringLiteral("pjbm")).toString(), QStringLiteral("P10"));
    QVERIFY(g->value(0, QStringLiteral("sl")).isNull());
    QVERIFY(g->value(1, QStringLiteral("sl")).isNull());
    QCOMPARE(g->value(2, QStringLiteral("jhdj")).toDouble(), 1200.5);
    QCOMPARE(g->footerText(QStringLiteral("sl")), QStringLiteral("3"));
    // jhje is sl times jhdj: 3 * 1200.50 = 3601.50. P9 and P10 have no usable sl and add nothing,
    // though their jhdj is filled.
    QCOMPARE(g->footerText(QStringLiteral("jhje")), QStringLiteral("3601.50"));
    qobject_cast<QDialog *>(d->current())->reject();

    QVERIFY(d->open(QStringLiteral("KC_C")));
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcxggz")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The second window has its own grid, so the pointer is fetched again.
    g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->value(0, QStringLiteral("sl")).toString(), QStringLiteral("［5］→［7］"));
    g->setCurrentRow(0);
    // The answer is set before the press, because the question comes up while the press is being
    // handled.
    d->answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(g->rowCount(), 0);
    // Five rows were inserted, the other shop's included, and one is gone.
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 4);
    // Deleting the record does not undo the change it describes: sl stays 7 and does not go back
    // to 5.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE pjbm = 'P1'")).toDouble(), 7.0);
}

void TestStockJournalWindows::returnedParts()
{
    const QString shop = d->globals().ShopCode;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // One row for each th_bs value, with sl 1, 2 and 3 at jhdj 10, so the footer adds 10 + 20 + 30
    // = 60.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO StockBack (zvcode, zvdate, th_bs, pjbm, sl, jhdj, "
                                   "oper_zv) VALUES ('XT-1', ?, '1', 'R1', 1, 10, ?), ('XT-2', ?, "
                                   "'2', 'R2', 2, 10, ?), ('XT-3', ?, '3', 'R3', 3, 10, ?)"),
                    {today, shop, today, shop, today, shop}));
    QVERIFY(d->open(QStringLiteral("KC_E")));
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcthgz")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 3);
    // The grid shows a name in place of the stored code.
    QCOMPARE(g->value(0, QStringLiteral("th_bs")).toString(), QStringLiteral("残次"));
    QCOMPARE(g->footerText(QStringLiteral("jhje")), QStringLiteral("60.00"));
    // The kinds: "坏件" unticked leaves two; none ticked lists nothing.
    QVERIFY(d->press(QStringLiteral("kind_2")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(g->rowCount(), 2);
    // Each press flips a tick: these two clear the remaining kinds, and pressing kind_1 again
    // later brings back its single row.
    QVERIFY(d->press(QStringLiteral("kind_1")));
    QVERIFY(d->press(QStringLiteral("kind_3")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(g->rowCount(), 0);
    // Deleting a record leaves the others.
    QVERIFY(d->press(QStringLiteral("kind_1")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(g->rowCount(), 1);
    g->setCurrentRow(0);
    d->answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(g->rowCount(), 0);
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt(), 2);
}

SHOP_DB_TEST_MAIN(TestStockJournalWindows)
#include "tst_stockjournalwindows.moc"
