/*
 * Runs receipt_settle and the operations around it directly on a database, without a window.
 * Before each data row init builds a new database holding one stock row, one open receipt of two
 * lines worth 100.00 and two money accounts of 1000. The tests then settle, settle again, audit,
 * void or import, and read stock, header, balances and supplier back with SQL. Failure tests
 * compare a snapshot from before the call with one from after it, so a partial write shows up. The
 * expected figures all rest on the quantities and prices in init and on the money set up in input.
 */
#include "Audit.h"
#include "OrderImport.h"
#include "PurchaseFixture.h"
#include "ReceiptSettlement.h"
#include "SheetImport.h"

#include <QTest>

using namespace purchasefixture;

// Settling purchase receipts: posting or leaving the lines for the audit, the header, the
// supplier, the money paid and its correction when settled again, and failures that leave
// everything as it was.
class TestReceiptSettlement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void settleWithAndWithoutAudit_data();
    void settleWithAndWithoutAudit();
    void settlingAgainCorrectsTheAccount_data();
    void settlingAgainCorrectsTheAccount();
    void refusedOrFailedSettlementChangesNothing_data();
    void refusedOrFailedSettlementChangesNothing();
    void lockTakenOverWritesNothing_data();
    void lockTakenOverWritesNothing();
    void voidTakesBackWhatWasReceived_data();
    void voidTakesBackWhatWasReceived();

private:
    ReceiptSettlementInput input(const QString &account, double paid, bool audit) const;
    QString header(const QString &column) const;

    QSqlDatabase m_db;
    // Built once with the test object and not renewed by init, so a test that changed it would
    // hand the change on to the tests after it. "JJ" is the price standard that averages the cost.
    Globals m_g = client(QStringLiteral("JJ"));
    qint64 m_row = 0;
};

namespace {
const QString number = QStringLiteral("RK-20261215-001");
// The first three values come back as khmc, lxdh and lxr of the Supplier row, and the name alone
// yields the initials HNPJ in the header.
const DocumentParty supplier{QStringLiteral("华南配件"), QStringLiteral("020-8888"),
                             QStringLiteral("陈经理"), QStringLiteral("王芳")};
} // namespace

// QTest calls this before each data row, so no row sees the stock, locks or bookings of the row
// before it.
void TestReceiptSettlement::init()
{
    m_db = freshDb();
    QVERIFY(addHeader(m_db, number, QStringLiteral("1"), QString()));
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 1000));
    QVERIFY(addAccount(m_db, QStringLiteral("银行"), 1000));
    // The same default Part as the first receipt line, so posting that line adds to this row: (10
    // × 5 + 10 × 6) / 20 = 5.50. The second line has another name and no stock row, so posting it
    // must create one.
    m_row = addStock(m_db, Part{}, 10, 5);
    QVERIFY(addLine(m_db, m_g, number, Part{}, 10, 6)); // 60.00
    Part other;
    other.pjmc = QStringLiteral("机油滤清器");
    QVERIFY(addLine(m_db, m_g, number, other, 4, 10)); // 40.00
}

// The money matches the two lines of init: pjje 100, less the 10.00 discount, plus yf_je 20, gives
// 110 to pay. A test that pays 110 therefore leaves nothing open. If the lines in init change,
// pjje and the expected balances must change with them.
ReceiptSettlementInput TestReceiptSettlement::input(const QString &account, double paid,
                                                    bool audit) const
{
    ReceiptSettlementInput in;
    in.zvcode = number;
    in.auditFirst = audit;
    in.zvdate = QStringLiteral("2026-12-15");
    in.money.pjje = 100;
    in.money.yf_je = 20;
    in.money.paymentFlag = QStringLiteral("1");
    in.money.setRate(0.9); // discount 10.00
    in.money.bcfk = paid;
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    in.szzh = account;
    in.ywy = QStringLiteral("小李");
    in.djbz = QStringLiteral("月底对账");
    in.party = supplier;
    return in;
}

QString TestReceiptSettlement::header(const QString &column) const
{
    // A column name cannot be bound as a query parameter, so it is joined into the text, and the
    // receipt number is bound.
    return value(m_db,
                 QStringLiteral("SELECT ") + column +
                     QStringLiteral(" FROM Storage WHERE zvcode = ?"),
                 {number})
        .toString();
}

void TestReceiptSettlement::settleWithAndWithoutAudit_data()
{
    QTest::addColumn<bool>("audit");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QString>("lines"); // kd_bs of the lines
    QTest::newRow("posted at once") << false << "4" << QStringList{"20@5.50", "4@10.00"} << "1,1";
    QTest::newRow("left for the audit") << true << "2" << QStringList{"10@5.00"} << "0,0";
}

void TestReceiptSettlement::settleWithAndWithoutAudit()
{
    QFETCH(bool, audit);
    QFETCH(QString, state);
    QFETCH(QStringList, stock);
    QFETCH(QString, lines);
    // Pays exactly the 110 that is due, in both rows.
    auto settled = receipt_settle(m_db, m_g, input(QStringLiteral("现金"), 110, audit));
    SHOP_VERIFY_OK(settled);
    QCOMPARE(settled->kd_bs, state);
    QCOMPARE(stockRows(m_db), stock);
    QStringList states;
    auto q = sql::exec(m_db, QStringLiteral("SELECT kd_bs FROM StorageList ORDER BY id"));
    // The test on q stops the loop when the query failed; states then stays empty and the
    // comparison below reports it.
    while (q && q->next())
        states << q->value(0).toString();
    QCOMPARE(states.join(u','), lines);
    QCOMPARE(header(QStringLiteral("kd_bs")), state);
    QCOMPARE(header(QStringLiteral("gysmc")), supplier.name);
    QCOMPARE(header(QStringLiteral("gysmc_jm")), QStringLiteral("HNPJ"));
    QVERIFY(!header(QStringLiteral("gysmc_wbjm")).isEmpty());
    QCOMPARE(header(QStringLiteral("fkfs_bs")), QStringLiteral("0"));
    QCOMPARE(header(QStringLiteral("yfje")).toDouble(), 110.0);
    QCOMPARE(header(QStringLiteral("bcfk")).toDouble(), 110.0);
    QCOMPARE(header(QStringLiteral("yifuje")).toDouble(), 110.0);
    // Due 110 less paid 110 leaves 0.
    QCOMPARE(header(QStringLiteral("sqje")).toDouble(), 0.0);
    QCOMPARE(header(QStringLiteral("djbz")), QStringLiteral("月底对账"));
    // 1000 − 110, also in the row left for the audit: the money moves at the settlement, whatever
    // happens to the stock.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 890.0);
    // init records no supplier, so this single row was written by the settlement itself.
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT khmc, lxdh, lxr FROM Supplier")),
             QStringList{QStringLiteral("khmc=华南配件|lxdh=020-8888|lxr=陈经理")});
}

void TestReceiptSettlement::settlingAgainCorrectsTheAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("bank");
    QTest::newRow("same account, same amount") << "现金" << 110.0 << 890.0 << 1000.0;
    // The first settlement took 110 and the second says 150, so only 40 more leaves the account:
    // 890 − 40 = 850.
    QTest::newRow("same account, more paid") << "现金" << 150.0 << 850.0 << 1000.0;
    // Cash gets its 110 back and returns to 1000, while the bank pays 110 and falls to 890.
    QTest::newRow("another account") << "银行" << 110.0 << 1000.0 << 890.0;
    // With a blank account the second settlement leaves the balances alone, and the first booking
    // of 110 stays.
    QTest::newRow("no account: nothing booked") << "" << 110.0 << 890.0 << 1000.0;
}

void TestReceiptSettlement::settlingAgainCorrectsTheAccount()
{
    QFETCH(QString, account);
    QFETCH(double, paid);
    QFETCH(double, cash);
    QFETCH(double, bank);
    // Left for the audit, so no stock has moved yet and the second call is the one that posts the
    // lines.
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), 110, true)));
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(account, paid, false)));
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), cash);
    QCOMPARE(balanceOf(m_db, QStringLiteral("银行")), bank);
    // The receipt was settled twice but its quantities came in once; a double posting would show
    // 30 and 8 pieces.
    QCOMPARE(stockRows(m_db), (QStringList{"20@5.50", "4@10.00"}));
}

void TestReceiptSettlement::refusedOrFailedSettlementChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("no payment method") << "fkfs"
                                       << "【付款方式】不能为空！";
    QTest::newRow("no invoice type") << "fplx"
                                     << "【发票类型】不能为空！";
    QTest::newRow("no supplier") << "gysmc"
                                 << "【供应商名称】不能为空！";
    // The account is looked up after the lines were posted, so this row needs the stock changes to
    // be rolled back too.
    QTest::newRow("unknown account, after posting") << "account"
                                                    << "不存在";
    QTest::newRow("failure writing the header") << "header"
                                                << "injected failure";
    QTest::newRow("failure recording the supplier") << "supplier"
                                                    << "injected failure";
    QTest::newRow("failure making a stock row") << "stock"
                                                << "injected failure";
}

void TestReceiptSettlement::refusedOrFailedSettlementChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    ReceiptSettlementInput in = input(QStringLiteral("现金"), 110, false);
    if (fault == u"fkfs")
        in.fkfs.clear();
    else if (fault == u"fplx")
        in.fplx = QStringLiteral(" ");
    else if (fault == u"gysmc")
        in.party.name.clear();
    else if (fault == u"account")
        in.szzh = QStringLiteral("不存在的帐户");
    // For rows without an injected failure the table name falls through to Stock but is not used.
    const QString table = fault == u"header"     ? QStringLiteral("Storage")
                          : fault == u"supplier" ? QStringLiteral("Supplier")
                                                 : QStringLiteral("Stock");
    // The header already exists from init and is updated, while the supplier and the filter's
    // stock row are new and are inserted.
    const QString event = fault == u"header" ? QStringLiteral("UPDATE") : QStringLiteral("INSERT");
    const bool injected = fault == u"header" || fault == u"supplier" || fault == u"stock";
    if (injected)
        QVERIFY(failOn(m_db, table, event));
    // Both snapshots are taken while the injected failure is in place, and it is removed before
    // the checks, because a failing check returns at once.
    const QStringList before = snapshot(m_db);
    auto settled = receipt_settle(m_db, m_g, in);
    const QStringList after = snapshot(m_db);
    if (injected)
        QVERIFY(dropFailure(m_db, table));
    QVERIFY(!settled.ok());
    QVERIFY2(settled.error().contains(message), qPrintable(settled.error()));
    QCOMPARE(after, before);
}

void TestReceiptSettlement::lockTakenOverWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op :
         {"settle", "add line", "edit line", "delete line", "sheet import", "order import", "void"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// A program whose lock on the receipt was taken over by another (it was cut off longer than the
// expiry) writes nothing and is told who has the document now.
void TestReceiptSettlement::lockTakenOverWritesNothing()
{
    QFETCH(QString, operation);
    const QString order = QStringLiteral("DH-20261210-001");
    // Only the order import row uses this order, but it stands in the database for all rows.
    QVERIFY(addHeader(m_db, order, QStringLiteral("4")));
    QVERIFY(addLine(m_db, m_g, order, Part{}, 3, 6));
    // The lowest id is the receipt's first line, the one to be edited or deleted.
    const qint64 line =
        value(m_db, QStringLiteral("SELECT min(id) FROM StorageList WHERE zvcode = ?"), {number})
            .toLongLong();
    // The lock left behind is taken over by another computer.
    QVERIFY(
        sql::exec(m_db, QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {number}).ok());
    // Another token makes this a different client from m_g; the changed user name is what the
    // refusal must mention.
    Globals other = client(QStringLiteral("JJ"), fullStandard, QStringLiteral("token-b"));
    other.CurrentUserName = QStringLiteral("李四");
    other.ComputerIP = QStringLiteral("192.168.1.9");
    QVERIFY(holdLock(m_db, other, number));

    // Taken after the takeover, so the new holder's lock belongs to the state that must survive.
    const QStringList before = snapshot(m_db);
    Status done;
    // The operations return different result types; Status::from brings them to one type, so the
    // checks at the end serve all of them.
    if (operation == u"settle") {
        done = Status::from(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), 110, false)));
    } else if (operation == u"add line") {
        ReceiptLine l;
        l.pjmc = QStringLiteral("火花塞");
        l.ck = QStringLiteral("总仓");
        l.sl = 1;
        done = Status::from(receipt_line_add(m_db, m_g, number, l));
    } else if (operation == u"edit line") {
        ReceiptLine l;
        l.id = line;
        l.pjmc = QStringLiteral("刹车片");
        l.ck = QStringLiteral("总仓");
        l.sl = 99;
        done = receipt_line_edit(m_db, m_g, number, l);
    } else if (operation == u"delete line") {
        done = receipt_line_delete(m_db, m_g, number, line);
    } else if (operation == u"sheet import") {
        const QList<QStringList> sheet = {{QStringLiteral("配件名称"), QStringLiteral("数量")},
                                          {QStringLiteral("火花塞"), QStringLiteral("2")}};
        done = Status::from(sheet_import(m_db, m_g, number, {sheet, sheet.first(), false}));
    } else if (operation == u"order import") {
        done = Status::from(order_import_whole(m_db, m_g, number, order));
    } else {
        done = DocumentModel::voidPurchaseDocument(m_db, m_g, number);
    }
    QVERIFY(!done.ok());
    QVERIFY2(done.error().contains(QStringLiteral("李四")), qPrintable(done.error()));
    QCOMPARE(snapshot(m_db), before);
}

void TestReceiptSettlement::voidTakesBackWhatWasReceived_data()
{
    QTest::addColumn<bool>("audited");
    QTest::addColumn<QStringList>("stockAfter");
    // The receipt is still as init left it, with unposted lines, so the void has nothing to take
    // out of stock.
    QTest::newRow("saved: nothing was received") << false << QStringList{"10@5.00"};
    // Audited while it was open in its window: the quantities go back out (the average cost
    // stays, as after any issue).
    QTest::newRow("audited meanwhile") << true << QStringList{"10@5.50", "0@10.00"};
}

// Voiding a receipt deletes header and lines and takes out of stock exactly what its posted
// lines brought in.
void TestReceiptSettlement::voidTakesBackWhatWasReceived()
{
    QFETCH(bool, audited);
    QFETCH(QStringList, stockAfter);
    if (audited) {
        SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), 110, true)));
        SHOP_VERIFY_OK(audit_document(m_db, m_g, number));
        // Makes sure the quantities really came in, or the check after the void would prove
        // nothing.
        QCOMPARE(stockRows(m_db), (QStringList{"20@5.50", "4@10.00"}));
    }
    SHOP_VERIFY_OK(DocumentModel::voidPurchaseDocument(m_db, m_g, number));
    QCOMPARE(stockRows(m_db), stockAfter);
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM Storage WHERE zvcode = ?"), {number})
                 .toInt(),
             0);
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ?"), {number})
            .toInt(),
        0);
    // The void also removes the lock, otherwise the number would stay blocked.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {number})
            .toInt(),
        0);
}

// The moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
SHOP_DB_TEST_MAIN(TestReceiptSettlement)
#include "tst_receiptsettlement.moc"
