/*
 * Seeds a document straight into the database, then opens the audit window through Driver,
 * searches, presses But_sh and checks the notice, the grids and the stock. The purchase test
 * follows an audit to its end; the sales test lets audit_document() get in between the search and
 * the press. Each test builds its own Driver and logs in before it opens a window. Answers to
 * questions are set before the press that raises them.
 */
#include "Audit.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "ReceiptLines.h"
#include "SalesLines.h"
#include "TestDb.h"

#include <QTest>

// The audit windows driven as a person would: the pending list with its lines, the audit with
// its question and notice, and the lists emptied once nothing waits.
class TestAuditWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void purchaseAudit();
    void salesAudit();
};

namespace {

// Inserts a stock row for the brake pad part and returns its id, or 0 if the insert gave no row.
// Text fields are fixed and match the line built in purchaseAudit(), so that the receipt is merged
// into this row.
qint64 stockRow(Driver &d, double sl, double jhdj)
{
    const auto rows = d.rows(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, cd, ck, sl, "
                                            "jhdj, oper_zv) VALUES ('0', 'BRK-01', '刹车片', "
                                            "'桑塔纳', '上海', '总仓', ?, ?, ?) RETURNING id"),
                             {sl, jhdj, d.globals().ShopCode});
    return rows.isEmpty() ? 0 : rows.front().value(0).toLongLong();
}

} // namespace

void TestAuditWindows::purchaseAudit()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    const QString number = QStringLiteral("RK-20261215-001");
    const QString today = d.globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 row = stockRow(d, 10, 5);
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, zvdate, gysmc, pjje, "
                                  "oper_zv) VALUES (?, '0', '2', ?, '华南配件', 60, ?)"),
                   {number, today, d.globals().ShopCode}));
    // Part number, name, cx, cd and ck repeat those of stockRow(). If one of them differed, the
    // receipt might open a new stock row and the checks on `row` would no longer see 20 at 5.5.
    // The 60 in the header is 10 × 6.
    ReceiptLine line;
    line.pjbm = QStringLiteral("BRK-01");
    line.pjmc = QStringLiteral("刹车片");
    line.cx = QStringLiteral("桑塔纳");
    line.cd = QStringLiteral("上海");
    line.ck = QStringLiteral("总仓");
    line.sl = 10;
    line.jhdj = 6;
    QVERIFY(testdb::holdLock(d.db(), d.globals(), number));
    QVERIFY(receipt_line_add(d.db(), d.globals(), number, line).ok());

    QVERIFY(d.open(QStringLiteral("ZW_C_2")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("zvcode")).toString(), number);
    // The lower grid shows the lines of the first document straight after the search, with no row
    // picked by the test.
    QCOMPARE(d.cell(QStringLiteral("GridEh_mx"), 0, QStringLiteral("pjmc")).toString(),
             QStringLiteral("刹车片"));
    // Stored in advance, as the question comes up while the press below is still running.
    d.answer(auditnotice::confirm(number), true);
    QVERIFY(d.press(QStringLiteral("But_sh")));
    QVERIFY(d.expectNotice(auditnotice::done()));
    QCOMPARE(
        d.query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {number}).toString(),
        QStringLiteral("3"));
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(), 20.0);
    // Average of old and new stock: (10 × 5 + 10 × 6) / 20 = 5.5.
    QCOMPARE(d.query(QStringLiteral("SELECT jhdj FROM Stock WHERE id = ?"), {row}).toDouble(), 5.5);
    // Nothing waits any more: both lists are empty.
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
    // The two lists empty in different ways: the upper grid has no rows, while the lower one is
    // closed altogether.
    QVERIFY(!d.find<FooterGrid>(QStringLiteral("GridEh_mx"))->isOpen());
    // Pressing again with nothing listed does nothing.
    QVERIFY(d.press(QStringLiteral("But_sh")));
    QVERIFY(d.unreadNotices().isEmpty());
}

void TestAuditWindows::salesAudit()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    const QString number = QStringLiteral("XS-20261215-001");
    const QString today = d.globals().today().toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 row = stockRow(d, 10, 5);
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, oper_zv) "
                                  "VALUES (?, '0', '2', ?, '宏达汽修', ?)"),
                   {number, today, d.globals().ShopCode}));
    SalesLine line;
    line.glid_kc = row;
    line.pjmc = QStringLiteral("刹车片");
    line.sl = 3;
    line.xsdj = line.kddj = 9;
    QVERIFY(testdb::holdLock(d.db(), d.globals(), number));
    QVERIFY(sales_line_add(d.db(), d.globals(), number, line).ok());
    // Another computer audits it first: this one is told and its list refreshed.
    QVERIFY(d.open(QStringLiteral("ZW_C_1")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("khmc")).toString(),
             QStringLiteral("宏达汽修"));
    // Has to come after the search, so that the window still lists a document which is already
    // audited in the database. Done earlier, it would leave nothing to press on.
    QVERIFY(audit_document(d.db(), d.globals(), number).ok());
    d.answer(auditnotice::confirm(number), true);
    QVERIFY(d.press(QStringLiteral("But_sh")));
    QVERIFY(d.expectNotice(auditnotice::already(number)));
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
    // 10 - 3 = 7, the effect of the direct audit alone; a second posting by the window would have
    // left 4.
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(), 7.0);
}

SHOP_DB_TEST_MAIN(TestAuditWindows)
#include "tst_auditwindows.moc"
