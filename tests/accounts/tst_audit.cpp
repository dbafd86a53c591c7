#include "../purchasing/PurchaseFixture.h"
#include "Audit.h"
#include "ReceiptSettlement.h"
#include "ReturnLines.h"
#include "SalesLines.h"

#include <QTest>

#include <latch>
#include <thread>

using namespace purchasefixture;

// Auditing settled documents: each kind posts as its settlement would have, once, also when two
// computers audit the same document; failures leave everything as it was.
class TestAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void receiptAuditPostsWhatSettlementWould();
    void salesKinds_data();
    void salesKinds();
    void purchaseOrderCreatesNoStock();
    void purchaseReturnPostsByItsDisposals();
    void auditedOnce();
    void twoConnectionsAuditOneDocument();
    void failedAuditChangesNothing();
    void pendingCounts();

private:
    QString settledReceipt(const QSqlDatabase &db, bool audit);
    QSqlDatabase m_db;
    Globals m_g = client(QStringLiteral("JJ"));
};

namespace {
const QString receipt = QStringLiteral("RK-20261215-001");

// The amount of 100 matches the lines settledReceipt() adds: 10 × 6 + 4 × 10. The date lies one
// day before the one in the receipt's number, so a line dated 2026-12-14 shows that the date came
// from the settlement and not from the number. `audit` decides whether posting is left to the
// audit.
ReceiptSettlementInput settlement(bool audit)
{
    ReceiptSettlementInput in;
    in.zvcode = receipt;
    in.auditFirst = audit;
    in.zvdate = QStringLiteral("2026-12-14");
    in.money.pjje = 100;
    in.fkfs = QStringLiteral("挂帐");
    in.fplx = QStringLiteral("无");
    in.party = {QStringLiteral("华南配件"), {}, {}, QStringLiteral("王芳")};
    return in;
}
} // namespace

void TestAudit::init()
{
    m_db = freshDb();
}

// Returns the receipt's number, or an empty string if the header or the settlement failed; callers
// have to check for that before they go on. It takes the database as an argument so that the same
// receipt can be built in two of them.
QString TestAudit::settledReceipt(const QSqlDatabase &db, bool audit)
{
    if (!addHeader(db, receipt, QStringLiteral("1")))
        return QString();
    // Stock and first line are the same part at different prices, which forces an average on
    // posting: (10 × 5 + 10 × 6) / 20 = 5.50.
    addStock(db, Part{}, 10, 5);
    addLine(db, m_g, receipt, Part{}, 10, 6);
    Part other;
    other.pjmc = QStringLiteral("机油滤清器");
    addLine(db, m_g, receipt, other, 4, 10);
    auto settled = receipt_settle(db, m_g, settlement(audit));
    return settled ? receipt : QString();
}

void TestAudit::receiptAuditPostsWhatSettlementWould()
{
    QVERIFY(!settledReceipt(m_db, true).isEmpty());
    // Settling for the audit has not touched the stock yet; without this check a settlement that
    // posted at once could pass for the audit's work.
    QCOMPARE(stockRows(m_db), QStringList{"10@5.00"});
    auto audited = audit_document(m_db, m_g, receipt);
    SHOP_VERIFY_OK(audited);
    QCOMPARE(*audited, AuditOutcome::Audited);
    // Results of the audited path are taken into plain string lists here, before the second
    // database is created, and compared with the directly settled one afterwards.
    const QStringList viaAudit = stockRows(m_db);
    const QStringList lines =
        rowsOf(m_db, QStringLiteral("SELECT kd_bs, zvdate, sl_s FROM StorageList ORDER BY id"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM Storage")).toString(),
             QStringLiteral("3"));

    QSqlDatabase other = freshDb();
    QVERIFY(!settledReceipt(other, false).isEmpty());
    QCOMPARE(viaAudit, stockRows(other));
    QCOMPARE(lines, rowsOf(other, QStringLiteral("SELECT kd_bs, zvdate, sl_s FROM StorageList "
                                                 "ORDER BY id")));
    // The two paths agreeing is not enough, as both could be wrong in the same way, so the figures
    // are also checked against fixed ones.
    QCOMPARE(viaAudit, (QStringList{"20@5.50", "4@10.00"}));
}

// Each row starts from 10 in stock and a line of 3. Issues leave 10 - 3 = 7, the return with its
// quantity of -3 gives 10 + 3 = 13, and the quotation leaves both the stock and the line's state
// alone.
void TestAudit::salesKinds_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("stockAfter");
    QTest::addColumn<QString>("lineState");
    QTest::newRow("sales order issues") << "XS-20261215-001" << 7.0 << "1";
    QTest::newRow("pre-sale issues") << "YS-20261215-001" << 7.0 << "1";
    QTest::newRow("transfer out issues") << "DB-20261215-001" << 7.0 << "1";
    QTest::newRow("quotation only changes the header") << "BJ-20261215-001" << 10.0 << "0";
    QTest::newRow("return puts back, no return register") << "XT-20261215-001" << 13.0 << "1";
}

void TestAudit::salesKinds()
{
    QFETCH(QString, number);
    QFETCH(double, stockAfter);
    QFETCH(QString, lineState);
    const qint64 row = addStock(m_db, Part{}, 10, 5);
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, oper_zv) "
                                     "VALUES (?, '0', '2', '2026-12-14', '宏达汽修', ?)"),
                      {number, schema::shopCode()})
                .ok());
    SalesLine line;
    line.glid_kc = row;
    line.pjmc = QStringLiteral("刹车片");
    // A return is entered as a negative quantity with its th_bs set; the other kinds take a
    // positive quantity and a null th_bs.
    line.sl = number.startsWith(u"XT") ? -3 : 3;
    line.th_bs = number.startsWith(u"XT") ? QStringLiteral("0") : QString();
    line.xsdj = line.kddj = 9;
    QVERIFY(holdLock(m_db, m_g, number));
    SHOP_VERIFY_OK(sales_line_add(m_db, m_g, number, line));
    // Counted after the line is added and before the audit, so that the comparison at the end sees
    // only what the audit itself might write.
    const int registered = value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt();

    auto audited = audit_document(m_db, m_g, number);
    SHOP_VERIFY_OK(audited);
    QCOMPARE(*audited, AuditOutcome::Audited);
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             stockAfter);
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM SalesList")).toString(), lineState);
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM Sales")).toString(),
             QStringLiteral("3"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt(), registered);
}

// An order passes through the audit like a receipt, and its header and line change state, but the
// Stock table, empty from the start, must stay empty.
void TestAudit::purchaseOrderCreatesNoStock()
{
    const QString order = QStringLiteral("DH-20261215-001");
    QVERIFY(addHeader(m_db, order, QStringLiteral("2")));
    addLine(m_db, m_g, order, Part{}, 10, 6);
    SHOP_VERIFY_OK(audit_document(m_db, m_g, order));
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM Stock")).toInt(), 0);
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM StorageList")).toString(),
             QStringLiteral("1"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM Storage")).toString(),
             QStringLiteral("3"));
}

// A return settled for the audit is posted by its own rule through each line's stock row: only
// the line going back out of stock moves it, never the receipt's matching; its returned-parts
// row was written at the settlement and the audit adds none.
void TestAudit::purchaseReturnPostsByItsDisposals()
{
    const QString ret = QStringLiteral("RT-20261215-001");
    QVERIFY(addHeader(m_db, ret, QStringLiteral("1")));
    const qint64 row = addStock(m_db, Part{}, 10, 5);
    QVERIFY(holdLock(m_db, m_g, ret));
    // Two lines on the same stock row that differ in th_bs: -2 with "0" goes out of stock at the
    // audit, -1 with "2" does not. At a price of 5 they make up the -15 set below.
    for (const auto &[sl, th_bs] : {std::pair{-2.0, "0"}, std::pair{-1.0, "2"}}) {
        ReturnLine line;
        line.sl = sl;
        line.th_bs = QString::fromLatin1(th_bs);
        line.xsdj = 5;
        SHOP_VERIFY_OK(return_line_add(m_db, m_g, ret, row, line));
    }
    ReceiptSettlementInput in = settlement(true);
    in.zvcode = ret;
    in.money.pjje = -15;
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, in));
    // Still 10 after the settlement, so the drop to 8 further down belongs to the audit, whereas
    // the single StockBack row exists already.
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             10.0);
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt(), 1);

    SHOP_VERIFY_OK(audit_document(m_db, m_g, ret));
    QCOMPARE(stockRows(m_db), QStringList{"8@5.00"});
    // sl_s holds what each line really moved: -2 for the first and 0 for the second, although the
    // second line's quantity is -1.
    QCOMPARE(
        rowsOf(m_db, QStringLiteral("SELECT kd_bs, sl_s, zvdate FROM StorageList ORDER BY id")),
        (QStringList{"kd_bs=1|sl_s=-2|zvdate=2026-12-14", "kd_bs=1|sl_s=0|zvdate=2026-12-14"}));
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt(), 1);
    QCOMPARE(value(m_db, QStringLiteral("SELECT kd_bs FROM Storage")).toString(),
             QStringLiteral("3"));
}

// A repeated audit is a normal outcome, not an error: the call succeeds, reports AlreadyAudited
// and leaves the stock as the first one made it. Posting twice would have added the 10 and the 4
// again.
void TestAudit::auditedOnce()
{
    QVERIFY(!settledReceipt(m_db, true).isEmpty());
    SHOP_VERIFY_OK(audit_document(m_db, m_g, receipt));
    auto again = audit_document(m_db, m_g, receipt);
    SHOP_VERIFY_OK(again);
    QCOMPARE(*again, AuditOutcome::AlreadyAudited);
    QCOMPARE(stockRows(m_db), (QStringList{"20@5.50", "4@10.00"}));
}

void TestAudit::twoConnectionsAuditOneDocument()
{
    QVERIFY(!settledReceipt(m_db, true).isEmpty());
    const QString database = testdb::lastDatabaseName();
    constexpr int clients = 2;
    // Holds both threads until each has its connection, so that the two audits start as close
    // together as possible.
    std::latch start(clients);
    QList<int> audited(clients, -1);
    QStringList errors;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            // Each thread opens its own named connection, because Qt allows a connection to be
            // used only in the thread that created it. The inner block ends before
            // removeDatabase() so that no QSqlDatabase copy still refers to the name.
            const QString name = QStringLiteral("auditor%1").arg(i);
            {
                auto db = testdb::connect(database, name);
                if (!db) {
                    std::lock_guard lock(mutex);
                    errors << db.error();
                    // Counts down for the thread that gives up; otherwise the other one would wait
                    // at the latch for ever.
                    start.count_down();
                    return;
                }
                Globals g =
                    client(QStringLiteral("JJ"), fullStandard, QStringLiteral("token-%1").arg(i));
                start.arrive_and_wait();
                auto r = audit_document(*db, g, receipt);
                // Guards both shared lists. Failures are collected here and checked after the
                // join, since the QTest macros would only return from the thread's lambda.
                std::lock_guard lock(mutex);
                if (r)
                    audited[i] = *r == AuditOutcome::Audited ? 1 : 0;
                else
                    errors << r.error();
                db->close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (auto &t : threads)
        t.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // One thread must report Audited (1) and the other AlreadyAudited (0); two audits would give
    // 2.
    QCOMPARE(audited[0] + audited[1], 1);
    QCOMPARE(stockRows(m_db), (QStringList{"20@5.50", "4@10.00"}));
}

void TestAudit::failedAuditChangesNothing()
{
    QVERIFY(!settledReceipt(m_db, true).isEmpty());
    // The fault strikes when the audit updates the receipt's lines, so whatever it wrote before
    // that point has to be rolled back.
    QVERIFY(failOn(m_db, QStringLiteral("StorageList"), QStringLiteral("UPDATE")));
    const QStringList before = snapshot(m_db);
    auto audited = audit_document(m_db, m_g, receipt);
    const QStringList after = snapshot(m_db);
    // The fault is removed before the result is checked, because a failing check leaves the
    // function at once. The second snapshot is already taken, so this step cannot colour it.
    QVERIFY(dropFailure(m_db, QStringLiteral("StorageList")));
    QVERIFY(!audited.ok());
    QVERIFY2(audited.error().contains(QStringLiteral("injected failure")),
             qPrintable(audited.error()));
    QCOMPARE(after, before);
    // Once the fault is gone the document is still waiting and audits normally.
    SHOP_VERIFY_OK(audit_document(m_db, m_g, receipt));
    QCOMPARE(stockRows(m_db), (QStringList{"20@5.50", "4@10.00"}));
}

// Purchases count 2: the receipt and the order with kd_bs '2'. The receipt with '4' is left out,
// and the one sale is counted apart.
void TestAudit::pendingCounts()
{
    QVERIFY(addHeader(m_db, QStringLiteral("RK-20261215-002"), QStringLiteral("2")));
    QVERIFY(addHeader(m_db, QStringLiteral("RK-20261215-003"), QStringLiteral("4")));
    QVERIFY(addHeader(m_db, QStringLiteral("DH-20261215-001"), QStringLiteral("2")));
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, oper_zv) VALUES "
                                     "('XS-20261215-001', '0', '2', ?)"),
                      {schema::shopCode()})
                .ok());
    auto counts = audit_pending_counts(m_db, m_g);
    SHOP_VERIFY_OK(counts);
    QCOMPARE(counts->sales, 1);
    QCOMPARE(counts->purchases, 2);
}

SHOP_DB_TEST_MAIN(TestAudit)
#include "tst_audit.moc"
