/*
 * Runs the stock-in, the stocked-in query and the delete of urgent parts against a real database
 * and compares the tables, read back as text, with expected rows. A test seeds Stock through
 * addStock and UrgentFiles through addUrgent, makes the call under a client's Globals, then reads
 * both tables through stockRows, rowsOf and urgentState. Stock rows go in before the call because
 * the call chooses among them by what it finds. The tests share only m_db, which init() replaces,
 * so ids and row counts start afresh. The concurrency test also opens one connection per thread.
 */
#include "../purchasing/PurchaseFixture.h"
#include "IntegrityCheck.h"
#include "Pinyin.h"
#include "UrgentStockIn.h"
#include "Wubi.h"

#include <QTest>

#include <latch>
#include <mutex>
#include <thread>

using namespace purchasefixture;

// Putting the surplus of an urgent part into stock: by each price standard onto the matching
// row with the lowest id or into a new row carrying every search key; once only, also when two
// computers try at the same moment; a failure leaves the part unclaimed and stock unchanged.
// Deleting an urgent part touches nothing else.
class TestUrgentStockIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row of standards(), so a
    // row never sees stock left by the one before it.
    void init();

    // Qt Test pairs this with standards() by the _data suffix and runs standards() once per row.
    void standards_data();
    void standards();
    void newRowCarriesThePartAndItsSearchKeys();
    void stockedInOnce();
    void twoConnectionsStockInOneRow();
    void failureLeavesEverythingAsItWas();
    void refusals();
    void deleteTouchesNothingElse();

private:
    // Used by the main thread only; a Qt SQL connection belongs to the thread that opened it, so
    // worker threads open their own.
    QSqlDatabase m_db;
};

namespace {

// An urgent part as the urgent-part dialog writes it: `sold` sold, `fetched` fetched at `jhdj`,
// by another user than the one stocking it in.
qint64 addUrgent(const QSqlDatabase &db, double sold, double fetched, double jhdj,
                 const Part &p = Part{})
{
    // ck and the two flags are left out of the insert, so a new row reads "00@" in urgentState. No
    // search key for cx is written either; the stock-in has to work that one out.
    auto q = sql::exec(
        db,
        QStringLiteral("INSERT INTO UrgentFiles (zvcode, pjbm, pjmc, pjmc_jm, cx, cd, dw, hw, "
                       "ck_jj, pjgg, pjbz, sl, rksl, xsdj, jhdj, fkfs, szzh, nhrq, nhr, gysmc, "
                       "oper_zv, oper_no, oper_name) VALUES ('XS-20261215-001', ?, ?, ?, ?, ?, "
                       "'套', '*JJ*', '急件库', '前轮', '原装', ?, ?, 15, ?, '现金', '现金', "
                       "'2026-12-15', '张三', '华南配件', ?, 'B02', '李强') RETURNING id"),
        {p.pjbm, p.pjmc, pinyin_initials(p.pjmc), p.cx, p.cd, sold, fetched, jhdj,
         schema::shopCode()});
    if (!q)
        qWarning("%s", qPrintable(q.error()));
    // Returns 0 when the insert failed, after the warning above; callers can test for id > 0.
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

QString urgentState(const QSqlDatabase &db, qint64 id)
{
    // Joins both flags and the warehouse into one text: "00@" while waiting, "11@总仓" once stocked
    // in there. COALESCE is needed because || with a NULL ck would make the whole result NULL.
    return value(db,
                 QStringLiteral("SELECT rk_bs || kd_bs || '@' || COALESCE(ck, '') FROM "
                                "UrgentFiles WHERE id = ?"),
                 {id})
        .toString();
}

// "sl@jhdj[@warehouse]".
void splitRow(const QString &text, double &sl, double &jhdj, Part &p)
{
    // "10@5" gives sl 10 and jhdj 5 and leaves p.ck at the Part default; a third field replaces
    // it. value() yields an empty string for a missing field, which reads as 0, where at() would
    // assert.
    const QStringList f = text.split(u'@');
    sl = f.value(0).toDouble();
    jhdj = f.value(1).toDouble();
    if (f.size() > 2)
        p.ck = f.at(2);
}

} // namespace

void TestUrgentStockIn::init()
{
    m_db = freshDb();
}

void TestUrgentStockIn::standards_data()
{
    // The order and types of these columns must match the << chains below, and the names must
    // match the QFETCH calls in standards().
    QTest::addColumn<QString>("rkjg");
    QTest::addColumn<QStringList>("stock"); // rows before, "sl@jhdj[@warehouse]"
    QTest::addColumn<QString>("urgent");    // "sold@fetched@jhdj"
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QStringList>("after"); // rows after, "sl@jhdj[ warehouse]"
    QTest::addColumn<bool>("newRow");

    const QString total = QStringLiteral("总仓");
    // The surplus is fetched minus sold, 12 - 2 = 10. JJ weighs both prices: (10 * 5 + 10 * 6) /
    // 20 = 5.50.
    QTest::newRow("JJ averages") << "JJ" << QStringList{"10@5"} << "2@12@6" << total
                                 << QStringList{"20@5.50"} << false;
    QTest::newRow("XR keeps the price")
        << "XR" << QStringList{"10@5"} << "2@12@6" << total << QStringList{"20@5.00"} << false;
    QTest::newRow("HR takes the urgent cost")
        << "HR" << QStringList{"10@5"} << "2@12@6" << total << QStringList{"20@6.00"} << false;
    // Under FJ the price is part of the match: 6 does not match the row at 5, so that row stays as
    // it was.
    QTest::newRow("FJ at another price: a new row at the urgent cost")
        << "FJ" << QStringList{"10@5"} << "2@12@6" << total << QStringList{"10@5.00", "10@6.00"}
        << true;
    QTest::newRow("FJ at the same price")
        << "FJ" << QStringList{"10@6"} << "2@12@6" << total << QStringList{"20@6.00"} << false;
    // -10 + 10 = 0, so the average would divide by zero; the row's old price 5 has to survive.
    QTest::newRow("JJ onto -10: quantity 0 keeps the price")
        << "JJ" << QStringList{"-10@5"} << "2@12@6" << total << QStringList{"0@5.00"} << false;
    // The surplus is 3 - 3 = 0 on a row of 0, the other way to reach a zero total. The part still
    // counts as stocked in.
    QTest::newRow("JJ, nothing over onto an empty row keeps the price")
        << "JJ" << QStringList{"0@5"} << "3@3@6" << total << QStringList{"0@5.00"} << false;
    // Both rows match equally. Only the first becomes 20 at 5.50; the second must not change or be
    // merged.
    QTest::newRow("duplicate rows: the lowest id takes it")
        << "JJ" << QStringList{"10@5", "10@5"} << "2@12@6" << total
        << QStringList{"20@5.50", "10@5.00"} << false;
    // The warehouse is part of the match too, so the same part at 总仓 is passed over.
    QTest::newRow("another warehouse: a new row there")
        << "JJ" << QStringList{"10@5"} << "2@12@6"
        << "B仓" << QStringList{"10@5.00", "10@6.00 B仓"} << true;
    QTest::newRow("no row: a new row")
        << "JJ" << QStringList{} << "2@12@6" << total << QStringList{"10@6.00"} << true;
    // A surplus of 0 still creates a row, which keeps the part and its price 6 on file.
    QTest::newRow("nothing over and no row: a row of 0")
        << "JJ" << QStringList{} << "3@3@6" << total << QStringList{"0@6.00"} << true;
}

void TestUrgentStockIn::standards()
{
    QFETCH(QString, rkjg);
    QFETCH(QStringList, stock);
    QFETCH(QString, urgent);
    QFETCH(QString, warehouse);
    QFETCH(QStringList, after);
    QFETCH(bool, newRow);
    const Globals g = client(rkjg);
    for (const QString &row : stock) {
        double sl, jhdj;
        Part p;
        splitRow(row, sl, jhdj, p);
        QVERIFY(addStock(m_db, p, sl, jhdj) > 0);
    }
    const QStringList u = urgent.split(u'@');
    // at() asserts on a missing field, so the urgent column must hold three values in every data
    // row.
    const qint64 id = addUrgent(m_db, u.at(0).toDouble(), u.at(1).toDouble(), u.at(2).toDouble());
    QVERIFY(id > 0);

    auto done = urgent_stock_in(m_db, g, id, warehouse);
    SHOP_VERIFY_OK(done);
    QCOMPARE(done->outcome, UrgentStockInOutcome::StockedIn);
    QCOMPARE(done->newRow, newRow);
    QCOMPARE(stockRows(m_db), after);
    QCOMPARE(urgentState(m_db, id), QStringLiteral("11@") + warehouse);
    // The row that received it: the first matching one, or the new one.
    const qint64 expected =
        newRow ? value(m_db, QStringLiteral("SELECT MAX(id) FROM Stock")).toLongLong()
               : value(m_db, QStringLiteral("SELECT MIN(id) FROM Stock")).toLongLong();
    // MIN and MAX identify the row only because Stock holds nothing but this data row's parts,
    // inserted in order.
    QCOMPARE(done->stockId, expected);
}

void TestUrgentStockIn::newRowCarriesThePartAndItsSearchKeys()
{
    const Globals g = client(QStringLiteral("JJ"));
    Part p;
    p.pjmc = QStringLiteral("机油滤清器");
    p.cx = QStringLiteral("桑塔纳");
    // 4 fetched and 1 sold leave 3, the sl expected below.
    const qint64 id = addUrgent(m_db, 1, 4, 7.5, p);
    auto done = urgent_stock_in(m_db, g, id, QStringLiteral("总仓"));
    SHOP_VERIFY_OK(done);
    QVERIFY(done->newRow);
    auto wubi = wubi_initials(m_db, p.pjmc);
    SHOP_VERIFY_OK(wubi);
    // The expected text is built from this same lookup, so an empty key on both sides would
    // compare equal and prove nothing.
    QVERIFY(!wubi->isEmpty());
    // oper_no and oper_name must be those addUrgent wrote, so the new row keeps the operator of
    // the urgent part and not the user stocking it in.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, cd, dw, ck, "
                                   "pjgg, pjbz, sl, jhdj, xsdj, oper_zv, oper_no, oper_name FROM "
                                   "Stock WHERE id = ?"),
                    {done->stockId}),
             QStringList{QStringLiteral("pjbm=BRK-01|pjmc=机油滤清器|pjmc_jm=JYLQQ|pjmc_wbjm=") +
                         *wubi +
                         QStringLiteral("|cx=桑塔纳|cx_jm=STN|cd=上海|dw=套|ck=总仓|pjgg=前轮|"
                                        "pjbz=原装|sl=3|jhdj=7.5|xsdj=15|oper_zv=") +
                         schema::shopCode() + QStringLiteral("|oper_no=B02|oper_name=李强")});
}

void TestUrgentStockIn::stockedInOnce()
{
    const Globals g = client(QStringLiteral("JJ"));
    QVERIFY(addStock(m_db, Part{}, 10, 5) > 0);
    const qint64 id = addUrgent(m_db, 2, 12, 6);
    SHOP_VERIFY_OK(urgent_stock_in(m_db, g, id, QStringLiteral("总仓")));
    auto stocked = urgent_stocked_in(m_db, g, id);
    SHOP_VERIFY_OK(stocked);
    // There are two layers: the optional is empty when the part does not exist, and the bool
    // inside says whether it is stocked in.
    QVERIFY(stocked->has_value() && **stocked);
    // A second stock-in (a list not re-read) changes nothing, not even the warehouse.
    auto again = urgent_stock_in(m_db, g, id, QStringLiteral("B仓"));
    SHOP_VERIFY_OK(again);
    QCOMPARE(again->outcome, UrgentStockInOutcome::AlreadyIn);
    // No stock row was touched, so the id is 0.
    QCOMPARE(again->stockId, qint64(0));
    QCOMPARE(stockRows(m_db), QStringList{"20@5.50"});
    QCOMPARE(urgentState(m_db, id), QStringLiteral("11@总仓"));
}

void TestUrgentStockIn::twoConnectionsStockInOneRow()
{
    QVERIFY(addStock(m_db, Part{}, 10, 5) > 0);
    const qint64 id = addUrgent(m_db, 2, 12, 6);
    const QString database = testdb::lastDatabaseName();
    constexpr int clients = 2;
    const QStringList warehouses{QStringLiteral("总仓"), QStringLiteral("B仓")};
    // Holds each thread until both are connected, so the two calls start as close together as
    // possible.
    std::latch start(clients);
    // -1 stays for a thread that got no result; such a thread adds to errors, which is checked
    // before the sum.
    QList<int> outcomes(clients, -1); // 1 stocked in, 0 refused
    QStringList errors;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("urgent%1").arg(i);
            {
                auto db = testdb::connect(database, name);
                if (!db) {
                    std::lock_guard lock(mutex);
                    errors << db.error();
                    // A thread that cannot connect must still count down, or the other would wait
                    // at the latch forever.
                    start.count_down();
                    return;
                }
                const Globals g =
                    client(QStringLiteral("JJ"), fullStandard, QStringLiteral("token-%1").arg(i));
                start.arrive_and_wait();
                auto r = urgent_stock_in(*db, g, id, warehouses.at(i));
                // Taken only after the stock-in, so the mutex guards the shared results without
                // making the two calls run one after the other.
                std::lock_guard lock(mutex);
                if (r)
                    outcomes[i] = r->outcome == UrgentStockInOutcome::StockedIn ? 1 : 0;
                else
                    errors << r.error();
                db->close();
            }
            // The inner block has ended, so db no longer refers to the connection; Qt warns if a
            // connection is removed while still in use.
            QSqlDatabase::removeDatabase(name);
        });
    }
    // Join before any QVERIFY: a failed check returns from the function, and destroying a joinable
    // std::thread terminates the program.
    for (auto &t : threads)
        t.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // With no errors each outcome is 0 or 1, so a sum of 1 means exactly one thread stocked the
    // part in.
    QCOMPARE(outcomes[0] + outcomes[1], 1);
    const QString winner = warehouses.at(outcomes[0] == 1 ? 0 : 1);
    QCOMPARE(urgentState(m_db, id), QStringLiteral("11@") + winner);
    // The surplus reached stock once, where the winner put it.
    const QStringList expected =
        winner == u"总仓" ? QStringList{"20@5.50"} : QStringList{"10@5.00", "10@6.00 B仓"};
    QCOMPARE(stockRows(m_db), expected);
    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));
}

void TestUrgentStockIn::failureLeavesEverythingAsItWas()
{
    const Globals g = client(QStringLiteral("FJ"));
    QVERIFY(addStock(m_db, Part{}, 10, 5) > 0);
    const qint64 id = addUrgent(m_db, 2, 12, 6);
    // The new row (another price under FJ) cannot be written.
    QVERIFY(failOn(m_db, QStringLiteral("Stock"), QStringLiteral("INSERT")));
    // SELECT * takes in every column of both tables, so a changed flag, warehouse or price would
    // show as well as a changed quantity.
    const auto tables = [&] {
        return QStringList{} << rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id"))
                             << rowsOf(m_db,
                                       QStringLiteral("SELECT * FROM UrgentFiles ORDER BY id"));
    };
    const QStringList before = tables();
    auto done = urgent_stock_in(m_db, g, id, QStringLiteral("总仓"));
    const QStringList after = tables();
    // Has to come before the retry below, which inserts the same kind of row.
    QVERIFY(dropFailure(m_db, QStringLiteral("Stock")));
    QVERIFY(!done.ok());
    // Makes sure the call failed at the blocked insert and not earlier for some other reason,
    // which would leave the rollback untested.
    QVERIFY2(done.error().contains(QStringLiteral("injected failure")), qPrintable(done.error()));
    QCOMPARE(after, before);
    // Still waiting: it can be stocked in once the fault is gone.
    auto retried = urgent_stock_in(m_db, g, id, QStringLiteral("总仓"));
    SHOP_VERIFY_OK(retried);
    QCOMPARE(retried->outcome, UrgentStockInOutcome::StockedIn);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(stockRows(m_db), (QStringList{"10@5.00", "10@6.00"}));
    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));
}

void TestUrgentStockIn::refusals()
{
    const Globals g = client(QStringLiteral("JJ"));
    const qint64 id = addUrgent(m_db, 2, 12, 6);
    // No warehouse: nothing changes.
    for (const QString &blank : {QString(), QStringLiteral("  ")}) {
        // Runs with a null string and with spaces only; both count as no warehouse.
        auto r = urgent_stock_in(m_db, g, id, blank);
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), urgentnotice::noWarehouse());
    }
    QCOMPARE(urgentState(m_db, id), QStringLiteral("00@"));
    // Another shop's row, or one deleted meanwhile, is not there.
    Globals other = g;
    // Only the shop code differs, so the refusal can come from nothing else.
    other.ShopCode = QStringLiteral("@OTHER@");
    auto foreign = urgent_stock_in(m_db, other, id, QStringLiteral("总仓"));
    QVERIFY(!foreign.ok());
    QCOMPARE(foreign.error(), urgentnotice::missing());
    // The table holds one urgent part, so id + 100 does not exist. The query reports that as
    // success with an empty optional, while the stock-in above reports a missing part as an error.
    auto unknown = urgent_stocked_in(m_db, g, id + 100);
    SHOP_VERIFY_OK(unknown);
    QVERIFY(!unknown->has_value());
    QCOMPARE(urgentState(m_db, id), QStringLiteral("00@"));
    QVERIFY(stockRows(m_db).isEmpty());
}

void TestUrgentStockIn::deleteTouchesNothingElse()
{
    const Globals g = client(QStringLiteral("JJ"));
    QVERIFY(addStock(m_db, Part{}, 10, 5) > 0);
    const qint64 waiting = addUrgent(m_db, 2, 12, 6);
    const qint64 stocked = addUrgent(m_db, 1, 3, 6);
    // Puts 3 - 1 = 2 into stock, so one part is deleted while waiting and one after its surplus
    // has arrived; the second delete must not take those 2 back out.
    SHOP_VERIFY_OK(urgent_stock_in(m_db, g, stocked, QStringLiteral("总仓")));
    // This sales line has the same zvcode as both urgent parts, so a delete that went by that
    // number would show up here.
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjmc, sl, ck, hw, "
                                     "oper_zv) VALUES ('XS-20261215-001', 0, '刹车片', 2, "
                                     "'急件库', '*JJ*', ?)"),
                      {schema::shopCode()})
                .ok());
    const auto others = [&] {
        return QStringList{} << rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id"))
                             << rowsOf(m_db, QStringLiteral("SELECT * FROM SalesList ORDER BY id"));
    };
    // Taken after the stock-in, so the comparison covers the deletes alone.
    const QStringList before = others();
    for (const qint64 id : {waiting, stocked}) {
        auto deleted = urgent_delete(m_db, g, id);
        SHOP_VERIFY_OK(deleted);
        QVERIFY(*deleted);
    }
    QCOMPARE(others(), before);
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM UrgentFiles")).toInt(), 0);
    // Deleted elsewhere already: nothing to delete.
    auto again = urgent_delete(m_db, g, waiting);
    SHOP_VERIFY_OK(again);
    // A part that is already gone gives false, not an error.
    QVERIFY(!*again);
}

// The moc output is included below because a Q_OBJECT class declared in a .cpp needs its generated
// code in the same translation unit.
SHOP_DB_TEST_MAIN(TestUrgentStockIn)
#include "tst_urgentstockin.moc"
