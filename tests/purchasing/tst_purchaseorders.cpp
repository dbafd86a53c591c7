/*
 * Runs purchase orders, transfers in and reservations through settlement, audit, order import and
 * reservation transfer, then judges each call by reading the tables back as text. Every test
 * starts from the database init() fills: one cash account holding 1000 and one stock row of 10 at
 * 5. The helpers add reservations and build settlement input on top of that, so the expected
 * balances, averages and row texts all depend on those opening figures. Checks that nothing
 * changed compare row texts taken before and after the call, and the failure and two-client tests
 * also depend on who holds the order's lock.
 */
#include "Audit.h"
#include "OrderImport.h"
#include "Pinyin.h"
#include "PurchaseFixture.h"
#include "ReceiptSettlement.h"
#include "ReservationTransfer.h"
#include "Wubi.h"

#include <QTest>

using namespace purchasefixture;

// Purchase orders and transfers in: settling an order moves no stock and books no money (also
// when it is reopened awaiting the audit, given new lines and audited); a transfer in receives
// exactly like a receipt; reservations are taken into an order once, whoever else takes them
// at the same time, and a failure takes none.
class TestPurchaseOrders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row, so rows of a
    // table-driven test never see each other's stock, money or documents.
    void init();

    // QtTest pairs a `_data` slot with its test by name alone. Renaming one without the other
    // leaves QFETCH without its columns. The same holds for the other pairs below.
    void orderSettlementMovesNothing_data();
    void orderSettlementMovesNothing();
    void awaitingOrderEditedAndAuditedMakesNoStock();
    void transferInReceivesLikeAReceipt_data();
    void transferInReceivesLikeAReceipt();

    // The tests from here on call reservation_transfer() or the search behind it. Those that
    // expect a transfer to succeed first take the target order's lock with holdLock().
    void reservationsTakenIntoOrder();
    void reservationSearch_data();
    void reservationSearch();
    void twoClientsTakeAReservationOnce();
    void failedTransferTakesNothing();
    void reservationOrderedAndTransferredIn();

private:
    ReceiptSettlementInput input(const QString &number, bool audit) const;
    // The default date is part of the test data: reservationSearch() leaves it out for P2 and
    // expects P2 inside the range ending on 2026-12-15.
    qint64 reserve(const QString &pjbm, const QString &pjmc, const QString &pjmc_jm, double sl,
                   const QString &yd_rq = QStringLiteral("2026-12-15"));
    QString reservationState(qint64 id) const;
    int orderLines(const QString &order) const;

    QSqlDatabase m_db;
    // The client used unless a test builds its own. With "JJ" received goods are averaged into the
    // existing stock row, which the last test relies on for its final price.
    Globals m_g = client(QStringLiteral("JJ"));
};

namespace {
// Shared by nearly all tests. It can be reused because init() supplies a new database each time.
const QString order = QStringLiteral("DH-20261215-001");
const DocumentParty supplier{QStringLiteral("华南配件"), QStringLiteral("020-8888"),
                             QStringLiteral("陈经理"), QStringLiteral("王芳")};
} // namespace

void TestPurchaseOrders::init()
{
    // The handle is replaced before anything is added, so the account and the stock row below land
    // in the new database. Tests that open a further database have to add both again themselves.
    m_db = freshDb();
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 1000));
    QVERIFY(addStock(m_db, Part{}, 10, 5));
}

// Builds a settlement paid in full: 100 due, rate 1, 100 paid from the cash account. For a
// document that books money this takes the balance from 1000 to 900. Tests needing other amounts
// change the returned copy.
ReceiptSettlementInput TestPurchaseOrders::input(const QString &number, bool audit) const
{
    ReceiptSettlementInput in;
    in.zvcode = number;
    // Chooses between settling at once and leaving the document for audit_document(); for an order
    // the header then ends at state "4" or "2".
    in.auditFirst = audit;
    in.zvdate = QStringLiteral("2026-12-15");
    in.money.pjje = 100;
    in.money.paymentFlag = QStringLiteral("1");
    in.money.setRate(1);
    in.money.bcfk = 100;
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    in.szzh = QStringLiteral("现金");
    in.party = supplier;
    return in;
}

// Writes a free reservation straight into StorageList, the table that also holds document lines.
// It gets no document number, which is how the tests tell a reservation from the order line made
// out of it. Returns the new id, or 0 after a warning when the insert fails.
qint64 TestPurchaseOrders::reserve(const QString &pjbm, const QString &pjmc, const QString &pjmc_jm,
                                   double sl, const QString &yd_rq)
{
    // The fixed values (prices 8, 12 and 11, model, origin, note) appear again word for word in
    // the rows expected by reservationsTakenIntoOrder(), so change both together. Operator B02
    // deliberately differs from the A01 expected on the order line. A free reservation is `yd_bs`
    // '1' with `selected` 0.
    auto q =
        sql::exec(m_db,
                  QStringLiteral(
                      "INSERT INTO StorageList (pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, cd, dw, "
                      "sl, jhdj, pjfl, cxpp, pjgg, xsdj, pfdj, pjbz, yd_rq, yd_bs, selected, "
                      "oper_zv, oper_no, oper_name) VALUES (?, ?, ?, 'WB', '桑塔纳', 'STN', "
                      "'上海', '套', ?, 8, '刹车', '大众', '大', 12, 11, '张先生订', ?, '1', 0, ?, "
                      "'B02', '李明') RETURNING id"),
                  {pjbm, pjmc, pjmc_jm, sl, yd_rq, schema::shopCode()});
    if (!q)
        qWarning("%s", qPrintable(q.error()));
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

// Gives the row as one text such as "yd_bs=2|gysmc=华南配件|selected=0". COALESCE makes a supplier
// that is NULL read the same as an empty one.
QString TestPurchaseOrders::reservationState(qint64 id) const
{
    const auto rows = rowsOf(m_db,
                             QStringLiteral("SELECT yd_bs, COALESCE(gysmc, '') AS gysmc, selected "
                                            "FROM StorageList WHERE id = ?"),
                             {id});
    // value(0) yields an empty string when the id has no row, so a vanished reservation fails the
    // comparison instead of reading past the end of the list.
    return rows.value(0);
}

// Counts by document number, so reservations still waiting, which carry none, are not included.
int TestPurchaseOrders::orderLines(const QString &number) const
{
    return value(m_db, QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ?"),
                 {number})
        .toInt();
}

// --- settling orders --------------------------------------------------------------------------

void TestPurchaseOrders::orderSettlementMovesNothing_data()
{
    QTest::addColumn<bool>("audit");
    QTest::addColumn<QString>("state");
    QTest::newRow("settled at once") << false << "4";
    QTest::newRow("settled for the audit") << true << "2";
}

// The order's lines count as settled, its header and supplier are written, and no stock row,
// money account or journal entry changes.
void TestPurchaseOrders::orderSettlementMovesNothing()
{
    QFETCH(bool, audit);
    QFETCH(QString, state);
    QVERIFY(addHeader(m_db, order, QStringLiteral("1"), QString()));
    // The two lines come to 10 × 6 + 4 × 10 = 100, the amount input() settles and pays.
    QVERIFY(addLine(m_db, m_g, order, Part{}, 10, 6));
    Part other;
    other.pjmc = QStringLiteral("机油滤清器");
    QVERIFY(addLine(m_db, m_g, order, other, 4, 10));
    // Whole rows are kept, not only quantities, so a changed price or any other column of a stock
    // row would show up as well.
    const QStringList stock = rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id"));
    const QStringList money = rowsOf(m_db, QStringLiteral("SELECT mc, zmje FROM DataDictionary "
                                                          "ORDER BY id"));
    const QStringList journal = rowsOf(m_db, QStringLiteral("SELECT count(*) FROM MoneyJournal"));

    auto settled = receipt_settle(m_db, m_g, input(order, audit));
    SHOP_VERIFY_OK(settled);
    QCOMPARE(settled->kd_bs, state);
    QCOMPARE(settled->bookings.size(), 0);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id")), stock);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT mc, zmje FROM DataDictionary ORDER BY id")),
             money);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT count(*) FROM MoneyJournal")), journal);
    // The first line's part is one init() has put in stock, yet `glid_kc` must stay NULL: an order
    // line is not tied to a stock row even when a matching one exists.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT kd_bs, zvdate, CASE WHEN glid_kc IS NULL THEN "
                                   "'none' ELSE 'row' END AS stock FROM StorageList WHERE "
                                   "zvcode = ? ORDER BY id"),
                    {order}),
             (QStringList{"kd_bs=1|zvdate=2026-12-15|stock=none",
                          "kd_bs=1|zvdate=2026-12-15|stock=none"}));
    // The expected code is looked up in the same database, then checked to be non-empty; otherwise
    // a header without a code would match an expectation without one.
    auto wubi = wubi_initials(m_db, supplier.name);
    SHOP_VERIFY_OK(wubi);
    QVERIFY(!wubi->isEmpty());
    // `yifuje` and `bcfk` keep the 100 entered on the order's header although no account was
    // touched, so the header's paid amount alone is no proof of a booking.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT kd_bs, gysmc, gysmc_jm, gysmc_wbjm, szzh, yifuje, bcfk "
                                   "FROM Storage WHERE zvcode = ?"),
                    {order}),
             QStringList{QStringLiteral("kd_bs=%1|gysmc=华南配件|gysmc_jm=%2|gysmc_wbjm=%3|"
                                        "szzh=现金|yifuje=100|bcfk=100")
                             .arg(state, pinyin_initials(supplier.name), *wubi)});
    // The supplier is not added by the test, so this one row comes from the settlement.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM Supplier WHERE khmc = '华南配件'"))
                 .toInt(),
             1);
}

// An order settled for the audit, opened again, given a line of a part nobody stocks and
// audited: still no stock row is made or moved; the new line counts as settled.
void TestPurchaseOrders::awaitingOrderEditedAndAuditedMakesNoStock()
{
    QVERIFY(addHeader(m_db, order, QStringLiteral("1"), QString()));
    QVERIFY(addLine(m_db, m_g, order, Part{}, 10, 6));
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(order, true)));
    // A different code and name from the seeded part, so a receipt of this line would have to open
    // a new stock row. That is what the comparison after the audit would catch.
    Part fresh;
    fresh.pjbm = QStringLiteral("NEW-9");
    fresh.pjmc = QStringLiteral("火花塞");
    QVERIFY(addLine(m_db, m_g, order, fresh, 3, 12));
    // Taken after the settlement and the added line, so the comparison below covers the audit
    // alone.
    const QStringList stock = rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id"));

    auto audited = audit_document(m_db, m_g, order);
    SHOP_VERIFY_OK(audited);
    QCOMPARE(*audited, AuditOutcome::Audited);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id")), stock);
    // The audit moves the header from "2" to "3", while an order settled at once ends at "4".
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {order})
                 .toString(),
             QStringLiteral("3"));
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT kd_bs, CASE WHEN glid_kc IS NULL THEN 'none' ELSE "
                                   "'row' END AS stock FROM StorageList WHERE zvcode = ? "
                                   "ORDER BY id"),
                    {order}),
             (QStringList{"kd_bs=1|stock=none", "kd_bs=1|stock=none"}));
}

// --- transfers in -------------------------------------------------------------------------------

void TestPurchaseOrders::transferInReceivesLikeAReceipt_data()
{
    QTest::addColumn<QString>("rkjg");
    QTest::addColumn<QStringList>("stock");
    // Each row starts from 10 at 5 and receives 10 at 6 plus 4 of a new part at 12.50. "JJ"
    // averages: (50 + 60) / 20 = 5.50. "XR" keeps the old price 5.00, "HR" takes the new price
    // 6.00, and "FJ" leaves the old row alone and opens a second one. The new part gets its own
    // row in every case.
    QTest::newRow("JJ") << "JJ" << QStringList{"20@5.50", "4@12.50"};
    QTest::newRow("XR") << "XR" << QStringList{"20@5.00", "4@12.50"};
    QTest::newRow("HR") << "HR" << QStringList{"20@6.00", "4@12.50"};
    QTest::newRow("FJ") << "FJ" << QStringList{"10@5.00", "10@6.00", "4@12.50"};
}

// The same lines settled as a receipt and as a transfer in, each on its own copy of the stock,
// give the same stock rows, line states and money.
void TestPurchaseOrders::transferInReceivesLikeAReceipt()
{
    QFETCH(QString, rkjg);
    QFETCH(QStringList, stock);
    const Globals g = client(rkjg);
    QStringList outcome[2];
    // The document number is the only thing that differs between the two runs, so any difference
    // in outcome comes from the kind of document.
    const QString numbers[2] = {QStringLiteral("RK-20261215-001"),
                                QStringLiteral("RD-20261215-001")};
    for (int i = 0; i < 2; ++i) {
        // The first run uses the database init() filled. The second opens its own and must repeat
        // the same account and stock, or the outcomes could not be equal.
        const QSqlDatabase db = i == 0 ? m_db : freshDb();
        if (i == 1) {
            QVERIFY(addAccount(db, QStringLiteral("现金"), 1000));
            QVERIFY(addStock(db, Part{}, 10, 5));
        }
        QVERIFY(addHeader(db, numbers[i], QStringLiteral("1"), QString()));
        QVERIFY(addLine(db, g, numbers[i], Part{}, 10, 6));
        Part fresh;
        fresh.pjbm = QStringLiteral("NEW-9");
        fresh.pjmc = QStringLiteral("火花塞");
        QVERIFY(addLine(db, g, numbers[i], fresh, 4, 12.5));
        SHOP_VERIFY_OK(receipt_settle(db, g, input(numbers[i], false)));
        QCOMPARE(stockRows(db), stock);
        // `glid_kc` holds row ids, which agree between the runs because both databases are filled
        // in the same order. Adding a row to only one of them would break the comparison.
        outcome[i] << stockRows(db)
                   << rowsOf(db, QStringLiteral("SELECT kd_bs, sl_s, glid_kc FROM StorageList "
                                                "ORDER BY id"))
                   << rowsOf(db, QStringLiteral("SELECT kd_bs, yifuje FROM Storage"))
                   << QString::number(balanceOf(db, QStringLiteral("现金")));
    }
    QCOMPARE(outcome[1], outcome[0]);
    // Guards against both runs being equally wrong: the balance, appended last, must be 1000 − 100
    // = 900.
    QCOMPARE(outcome[1].last(), QStringLiteral("900"));
}

// --- reservations -------------------------------------------------------------------------------

// The rows ticked in this computer's list become order lines with the reservation's part and
// prices; they are marked ordered with the order's supplier. A row another computer ticked
// (its `selected` set) is not taken.
void TestPurchaseOrders::reservationsTakenIntoOrder()
{
    QVERIFY(addHeader(m_db, order, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, order));
    const qint64 a =
        reserve(QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 2);
    const qint64 b =
        reserve(QStringLiteral("P2"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 3);
    const qint64 elsewhere =
        reserve(QStringLiteral("P3"), QStringLiteral("雨刮器"), QStringLiteral("YGQ"), 1);
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE StorageList SET selected = 1 WHERE id = ?"),
                      {elsewhere})
                .ok());

    // The ids are passed as b, a on purpose. The order lines, read back by id, must come out P2
    // then P1, so lines follow the order of the list given and not the age of the reservations.
    auto taken = reservation_transfer(m_db, m_g, order, QStringLiteral("华南配件"), {b, a});
    SHOP_VERIFY_OK(taken);
    QCOMPARE(*taken, 2);
    QCOMPARE(
        rowsOf(m_db,
               QStringLiteral("SELECT pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, cd, dw, sl, "
                              "jhdj, pjfl, cxpp, pjgg, xsdj, pfdj, pjbz, kd_bs, oper_no, "
                              "COALESCE(yd_bs, '1') AS yd_bs FROM StorageList WHERE "
                              "zvcode = ? ORDER BY id"),
               {order}),
        (QStringList{"pjbm=P2|pjmc=火花塞|pjmc_jm=HHS|pjmc_wbjm=WB|cx=桑塔纳|cx_jm=STN|cd=上海|"
                     "dw=套|sl=3|jhdj=8|pjfl=刹车|cxpp=大众|pjgg=大|xsdj=12|pfdj=11|"
                     "pjbz=张先生订|kd_bs=0|oper_no=A01|yd_bs=1",
                     "pjbm=P1|pjmc=刹车片|pjmc_jm=SCP|pjmc_wbjm=WB|cx=桑塔纳|cx_jm=STN|cd=上海|"
                     "dw=套|sl=2|jhdj=8|pjfl=刹车|cxpp=大众|pjgg=大|xsdj=12|pfdj=11|"
                     "pjbz=张先生订|kd_bs=0|oper_no=A01|yd_bs=1"}));
    for (qint64 id : {a, b})
        QCOMPARE(reservationState(id), QStringLiteral("yd_bs=2|gysmc=华南配件|selected=0"));
    // Still free, without a supplier, and with the other computer's tick left in place.
    QCOMPARE(reservationState(elsewhere), QStringLiteral("yd_bs=1|gysmc=|selected=1"));
    // What is left to order.
    const SqlStatement left = reservations_to_order(engineOf(m_db), m_g, {});
    // The one row is `elsewhere`: being ticked does not hide a reservation from the list. The two
    // new order lines, kept in the same table, do not appear in it either.
    QCOMPARE(rowsOf(m_db, left.statement, left.values).size(), 1);

    // Taken ones cannot be taken again.
    auto again = reservation_transfer(m_db, m_g, order, QStringLiteral("华南配件"), {a});
    SHOP_VERIFY_OK(again);
    QCOMPARE(*again, 0);
    QCOMPARE(orderLines(order), 2);
}

void TestPurchaseOrders::reservationSearch_data()
{
    QTest::addColumn<QString>("pjmc");
    QTest::addColumn<QString>("pjbm");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("found"); // codes, newest first
    // Newest means last inserted, not latest date: P%3 has the earliest date, 2026-12-10, but is
    // added last and comes first. P2-X is missing throughout because it is already ordered.
    QTest::newRow("everything") << ""
                                << ""
                                << ""
                                << "" << QStringList{"P%3", "P2", "P1"};
    QTest::newRow("name") << "火花"
                          << ""
                          << ""
                          << "" << QStringList{"P2"};
    QTest::newRow("initials, any case") << "scp"
                                        << ""
                                        << ""
                                        << "" << QStringList{"P1"};
    // The percent sign must be matched as a character. Taken as a wildcard it would find all three
    // free codes.
    QTest::newRow("code, % literally") << ""
                                       << "%"
                                       << ""
                                       << "" << QStringList{"P%3"};
    // Both ends count: P1 lies on the first day and P2 on the last.
    QTest::newRow("between dates") << ""
                                   << ""
                                   << "2026-12-14"
                                   << "2026-12-15" << QStringList{"P2", "P1"};
    // A start date alone means that single day, not everything since; otherwise P1 and P2, which
    // are later, would be found too.
    QTest::newRow("one day") << ""
                             << ""
                             << "2026-12-10"
                             << "" << QStringList{"P%3"};
    // An end date alone has no lower limit and includes the day itself, so P1 of 2026-12-14 is
    // found and P2 of the 15th is not.
    QTest::newRow("up to a day") << ""
                                 << ""
                                 << ""
                                 << "2026-12-14" << QStringList{"P%3", "P1"};
}

// Only reservations not yet ordered, by name or initials, code and reservation date.
void TestPurchaseOrders::reservationSearch()
{
    QFETCH(QString, pjmc);
    QFETCH(QString, pjbm);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, found);
    reserve(QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 1,
            QStringLiteral("2026-12-14"));
    reserve(QStringLiteral("P2"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 1);
    // Shares name and initials with P2, so only its `yd_bs` of '2' can keep it out of the name
    // search.
    const qint64 ordered =
        reserve(QStringLiteral("P2-X"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 1);
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE StorageList SET yd_bs = '2' WHERE id = ?"),
                      {ordered})
                .ok());
    reserve(QStringLiteral("P%3"), QStringLiteral("雨刮器"), QStringLiteral("YGQ"), 1,
            QStringLiteral("2026-12-10"));
    // The dates start out unset and are filled only when the data row gives one, because an absent
    // date and a given one select differently.
    ReservationSearch search{pjmc, pjbm, std::nullopt, std::nullopt};
    if (!from.isEmpty())
        search.from = QDate::fromString(from, Qt::ISODate);
    if (!to.isEmpty())
        search.to = QDate::fromString(to, Qt::ISODate);
    const SqlStatement list = reservations_to_order(engineOf(m_db), m_g, search);
    QStringList codes;
    auto q = sql::exec(m_db, list.statement, list.values);
    QVERIFY2(q.ok(), qPrintable(q.error()));
    // Reads the code by position, so the second column of the statement from
    // reservations_to_order() has to remain the part code.
    while (q->next())
        codes << q->value(1).toString();
    QCOMPARE(codes, found);
}

// Two computers transferring the same reservation into their own orders: one order line
// overall. The second takes only what is still free.
void TestPurchaseOrders::twoClientsTakeAReservationOnce()
{
    const QString other = QStringLiteral("DH-20261215-002");
    QVERIFY(addHeader(m_db, order, QStringLiteral("0"), QString()));
    QVERIFY(addHeader(m_db, other, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, order));
    // A second connection to the same database, so that the second client does not share the first
    // one's session.
    auto second = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("second client"));
    SHOP_VERIFY_OK(second);
    // A token of its own makes this a different client, and each client locks only its own order.
    const Globals g2 = client(QStringLiteral("JJ"), fullStandard, QStringLiteral("token-b"));
    QVERIFY(holdLock(*second, g2, other));
    const qint64 a =
        reserve(QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 2);
    const qint64 b =
        reserve(QStringLiteral("P2"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 3);

    // The calls run one after another, so the outcome does not depend on timing: by the second
    // call the first transfer has finished and `a` is already marked as ordered.
    auto first = reservation_transfer(m_db, m_g, order, QStringLiteral("华南配件"), {a});
    SHOP_VERIFY_OK(first);
    QCOMPARE(*first, 1);
    auto late = reservation_transfer(*second, g2, other, QStringLiteral("东方汽配"), {a});
    SHOP_VERIFY_OK(late);
    QCOMPARE(*late, 0);
    // A mixed request is not refused as a whole: `a` is skipped, `b` is taken, and the count is 1.
    auto rest = reservation_transfer(*second, g2, other, QStringLiteral("东方汽配"), {a, b});
    SHOP_VERIFY_OK(rest);
    QCOMPARE(*rest, 1);

    QCOMPARE(orderLines(order), 1);
    QCOMPARE(orderLines(other), 1);
    // The reservation itself has no document number, so the filter leaves just the order lines
    // made from P1, across all orders.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM StorageList WHERE pjbm = 'P1' AND "
                                        "zvcode IS NOT NULL AND zvcode <> ''"))
                 .toInt(),
             1);
    // The late attempts must not have overwritten the first order's supplier on `a`.
    QCOMPARE(reservationState(a), QStringLiteral("yd_bs=2|gysmc=华南配件|selected=0"));
    QCOMPARE(reservationState(b), QStringLiteral("yd_bs=2|gysmc=东方汽配|selected=0"));
}

// A failure appending the second line leaves every reservation free and the order without
// lines; without the order's lock nothing is taken either.
void TestPurchaseOrders::failedTransferTakesNothing()
{
    QVERIFY(addHeader(m_db, order, QStringLiteral("0"), QString()));
    const qint64 a =
        reserve(QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 2);
    const qint64 b =
        reserve(QStringLiteral("P2"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 3);
    const QStringList before = snapshot(m_db);
    // The header exists and both reservations are free, so the lock not yet taken is the one thing
    // that separates this call from the successful ones.
    auto unlocked = reservation_transfer(m_db, m_g, order, QStringLiteral("华南配件"), {a, b});
    QVERIFY(!unlocked.ok());
    QCOMPARE(snapshot(m_db), before);

    QVERIFY(holdLock(m_db, m_g, order));
    // Taken anew after holdLock(), so that anything the lock itself stores is not mistaken for a
    // change made by the transfer.
    const QStringList locked = snapshot(m_db);
    // The failure strikes only at P2. As lines are appended in the order of the ids, P1's line has
    // already been inserted by then and must be undone, which a failure on the first insert would
    // not show.
    QVERIFY(failOnWhen(m_db, QStringLiteral("StorageList"), QStringLiteral("INSERT"),
                       QStringLiteral("NEW.pjbm = 'P2'")));
    auto failed = reservation_transfer(m_db, m_g, order, QStringLiteral("华南配件"), {a, b});
    // The state is captured first and the injected failure removed next, before the result is
    // checked: QVERIFY leaves the function when it fails, and would skip the removal.
    const QStringList after = snapshot(m_db);
    QVERIFY(dropFailure(m_db, QStringLiteral("StorageList")));
    QVERIFY(!failed.ok());
    // Makes sure the transfer stopped at the injected failure and not earlier for another reason,
    // such as a refused lock.
    QVERIFY2(failed.error().contains(QStringLiteral("injected failure")),
             qPrintable(failed.error()));
    QCOMPARE(after, locked);
    for (qint64 id : {a, b})
        QCOMPARE(reservationState(id), QStringLiteral("yd_bs=1|gysmc=|selected=0"));
    QCOMPARE(orderLines(order), 0);
}

// The whole road: a customer's reservation taken into an order, the order settled (no stock),
// transferred whole into a transfer in, and the transfer in settled into stock.
void TestPurchaseOrders::reservationOrderedAndTransferredIn()
{
    QVERIFY(addHeader(m_db, order, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, order));
    // 6 pieces at the reservation price of 8 make the 48 used in both settlements below. Code and
    // name are meant to match the part init() stocked, since the last stock check expects a single
    // merged row.
    const qint64 r =
        reserve(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 6);
    QVERIFY(
        sql::exec(m_db,
                  QStringLiteral("UPDATE StorageList SET cx = '桑塔纳', cd = '上海' WHERE id = ?"),
                  {r})
            .ok());
    auto taken = reservation_transfer(m_db, m_g, order, supplier.name, {r});
    SHOP_VERIFY_OK(taken);
    QCOMPARE(*taken, 1);
    // The order's line is completed in the line dialog: its warehouse.
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE StorageList SET ck = '总仓' WHERE zvcode = ?"),
                      {order})
                .ok());
    // The order is settled with nothing paid; the whole 48 is paid later, on the transfer in.
    ReceiptSettlementInput settleOrder = input(order, false);
    settleOrder.money.pjje = 48;
    settleOrder.money.bcfk = 0;
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, settleOrder));
    QCOMPARE(stockRows(m_db), QStringList{"10@5.00"});

    const QString transferIn = QStringLiteral("RD-20261215-001");
    QVERIFY(addHeader(m_db, transferIn, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, transferIn));
    auto imported = order_import_whole(m_db, m_g, transferIn, order);
    SHOP_VERIFY_OK(imported);
    QCOMPARE(imported->kind, OrderImportOutcome::Kind::Imported);
    // The new line carries the order's number and the order's header carries the transfer's, so
    // the link can be followed from either side.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT sl, jhdj, zvcode_dh FROM StorageList WHERE zvcode = ?"),
                    {transferIn}),
             QStringList{QStringLiteral("sl=6|jhdj=8|zvcode_dh=") + order});
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT dh_bs, zvcode_dh FROM Storage WHERE zvcode = ?"),
                    {order}),
             QStringList{QStringLiteral("dh_bs=2|zvcode_dh=") + transferIn});
    ReceiptSettlementInput settleIn = input(transferIn, false);
    settleIn.money.pjje = 48;
    settleIn.money.bcfk = 48;
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, settleIn));
    // 10 at 5.00 and 6 at 8.00 average to 6.13.
    QCOMPARE(stockRows(m_db), QStringList{"16@6.13"});
    // 1000 − 48: the goods are paid for once, by the transfer in.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 952.0);
}

// Supplies the program's entry point. The .moc include after it is required because a Q_OBJECT
// class is defined in this .cpp and not in a header.
SHOP_DB_TEST_MAIN(TestPurchaseOrders)
#include "tst_purchaseorders.moc"
