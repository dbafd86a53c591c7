#include "Audit.h"
#include "Documents.h"
#include "IntegrityCheck.h"
#include "Pinyin.h"
#include "PurchaseFixture.h"
#include "ReceiptSettlement.h"
#include "ReturnLines.h"

#include <QTest>

using namespace purchasefixture;

// Purchase returns: one movement rule for every line (a line moves stock only with disposal
// "0", and `sl_s` is what it moved), so settling, settling again, editing and voiding move each
// quantity once; lines kept out of stock go into the returned-parts register once; the refund
// is booked once and follows a changed account; a refund taken on the spot leaves nothing owed.
class TestPurchaseReturns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void disposals_data();
    void disposals();
    void settledAgain();
    void editingAPostedLine();
    void refusedOrFailedChangesNothing_data();
    void refusedOrFailedChangesNothing();

private:
    qint64 addReturnLine(double sl, const QString &th_bs);
    ReceiptSettlementInput input(const QString &account, double paid, bool audit = false) const;
    double stockQuantity() const;
    int registered() const;

    QSqlDatabase m_db;
    Globals m_g = client(QStringLiteral("JJ"));
    qint64 m_row = 0;
};

namespace {
const QString number = QStringLiteral("RT-20261215-001");
} // namespace

void TestPurchaseReturns::init()
{
    m_db = freshDb();
    QVERIFY(addHeader(m_db, number, QStringLiteral("1"), QString()));
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 1000));
    QVERIFY(addAccount(m_db, QStringLiteral("银行"), 1000));
    // Opening balances, so that the books agree with the journal.
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE DataDictionary SET qcje = zmje WHERE lb = "
                                           "'收支帐户'"))
                .ok());
    m_row = addStock(m_db, Part{}, 10, 5);
    QVERIFY(holdLock(m_db, m_g, number));
}

qint64 TestPurchaseReturns::addReturnLine(double sl, const QString &th_bs)
{
    ReturnLine line;
    line.sl = sl;
    line.th_bs = th_bs;
    line.xsdj = 4.5;
    line.cx = QStringLiteral("桑塔纳");
    auto id = return_line_add(m_db, m_g, number, m_row, line);
    if (!id)
        qWarning("%s", qPrintable(id.error()));
    return id ? *id : 0;
}

ReceiptSettlementInput TestPurchaseReturns::input(const QString &account, double paid,
                                                  bool audit) const
{
    ReceiptSettlementInput in;
    in.zvcode = number;
    in.auditFirst = audit;
    in.zvdate = QStringLiteral("2026-12-15");
    in.money.pjje =
        value(m_db, QStringLiteral("SELECT COALESCE(SUM(jhje), 0) FROM StorageList")).toDouble();
    in.money.paymentFlag = QStringLiteral("1");
    in.money.setRate(1);
    in.money.bcfk = paid;
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("增值税发票");
    in.fplx_sl = 0.17;
    in.szzh = account;
    in.party = {QStringLiteral("华南配件"), QStringLiteral("020-8888"), QStringLiteral("陈经理"),
                QStringLiteral("王芳")};
    return in;
}

double TestPurchaseReturns::stockQuantity() const
{
    return value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {m_row}).toDouble();
}

int TestPurchaseReturns::registered() const
{
    return value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack")).toInt();
}

void TestPurchaseReturns::disposals_data()
{
    QTest::addColumn<QString>("th_bs");
    QTest::addColumn<bool>("audit");
    QTest::addColumn<double>("settled");     // stock after the settlement (and the audit)
    QTest::addColumn<int>("registeredRows"); // StockBack rows
    QTest::newRow("back to stock") << "0" << false << 8.0 << 0;
    QTest::newRow("to the supplier") << "1" << false << 10.0 << 1;
    QTest::newRow("broken") << "2" << false << 10.0 << 1;
    QTest::newRow("defective") << "3" << false << 10.0 << 1;
    QTest::newRow("back to stock, audited") << "0" << true << 8.0 << 0;
    QTest::newRow("broken, audited") << "2" << true << 10.0 << 1;
}

// Stock 10, a line of −2: settled (or settled for the audit and audited) and then voided.
void TestPurchaseReturns::disposals()
{
    QFETCH(QString, th_bs);
    QFETCH(bool, audit);
    QFETCH(double, settled);
    QFETCH(int, registeredRows);
    QVERIFY(addReturnLine(-2, th_bs));
    auto done = receipt_settle(m_db, m_g, input(QString(), 0, audit));
    SHOP_VERIFY_OK(done);
    QCOMPARE(registered(), registeredRows);
    if (audit) {
        QCOMPARE(done->kd_bs, QStringLiteral("2"));
        QCOMPARE(stockQuantity(), 10.0);
        SHOP_VERIFY_OK(audit_document(m_db, m_g, number));
    }
    QCOMPARE(stockQuantity(), settled);
    QCOMPARE(registered(), registeredRows);
    if (registeredRows == 1)
        QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT sl, th_bs, zvcode, glid_kc FROM StockBack")),
                 QStringList{QStringLiteral("sl=-2|th_bs=%1|zvcode=%2|glid_kc=%3")
                                 .arg(th_bs, number)
                                 .arg(m_row)});
    QCOMPARE(value(m_db, QStringLiteral("SELECT thcb FROM Storage")).toDouble(), -10.0);

    SHOP_VERIFY_OK(DocumentModel::voidPurchaseDocument(m_db, m_g, number));
    QCOMPARE(stockQuantity(), 10.0);
    QCOMPARE(registered(), registeredRows); // the register keeps what went back
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StorageList")).toInt(), 0);
}

// Settled with a refund on the spot into one account, then again with a new line, then into
// another account: each quantity moves once, each returned part is registered once, the refund
// is booked once and moves with the account, and nothing stays owed.
void TestPurchaseReturns::settledAgain()
{
    QVERIFY(addReturnLine(-2, QStringLiteral("0")));
    QVERIFY(addReturnLine(-1, QStringLiteral("2")));
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), -15)));
    QCOMPARE(stockQuantity(), 8.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1015.0);
    QCOMPARE(
        rowsOf(m_db, QStringLiteral("SELECT kd_bs, yfje, bcfk, yifuje, sqje, fkfs_bs, fplx_sl, "
                                    "gysmc_jm FROM Storage")),
        QStringList{QStringLiteral("kd_bs=4|yfje=-15|bcfk=-15|yifuje=-15|sqje=0|fkfs_bs=1|"
                                   "fplx_sl=0.17|gysmc_jm=") +
                    pinyin_initials(QStringLiteral("华南配件"))});

    // The same settlement again books nothing more and registers nothing twice.
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), -15)));
    QCOMPARE(stockQuantity(), 8.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1015.0);
    QCOMPARE(registered(), 1);

    // A line added to the settled return moves only itself; the refund goes to the bank.
    QVERIFY(addReturnLine(-3, QStringLiteral("0")));
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QStringLiteral("银行"), -30)));
    QCOMPARE(stockQuantity(), 5.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1000.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("银行")), 1030.0);
    QCOMPARE(registered(), 1);
    QCOMPARE(value(m_db, QStringLiteral("SELECT sqje FROM Storage")).toDouble(), 0.0);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT kd_bs, sl_s FROM StorageList ORDER BY id")),
             (QStringList{"kd_bs=1|sl_s=-2", "kd_bs=1|sl_s=0", "kd_bs=1|sl_s=-3"}));

    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));

    SHOP_VERIFY_OK(DocumentModel::voidPurchaseDocument(m_db, m_g, number));
    QCOMPARE(stockQuantity(), 10.0);
}

// The edit dialog starts from the stored disposal; a posted line changed to "broken" puts its
// quantity back at once, and changed back takes it out again.
void TestPurchaseReturns::editingAPostedLine()
{
    const qint64 id = addReturnLine(-2, QStringLiteral("3"));
    auto stored = return_line_read(m_db, m_g, number, id);
    SHOP_VERIFY_OK(stored);
    QCOMPARE(stored->th_bs, QStringLiteral("3"));
    QCOMPARE(stored->jhdj, 5.0);
    QCOMPARE(stored->sl, -2.0);

    ReturnLine line = *stored;
    line.th_bs = QStringLiteral("0");
    SHOP_VERIFY_OK(return_line_edit(m_db, m_g, number, line));
    QCOMPARE(stockQuantity(), 10.0); // not posted yet
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QString(), 0)));
    QCOMPARE(stockQuantity(), 8.0);

    line.th_bs = QStringLiteral("2");
    line.xsdj = 3;
    SHOP_VERIFY_OK(return_line_edit(m_db, m_g, number, line));
    QCOMPARE(stockQuantity(), 10.0);
    line.th_bs = QStringLiteral("0");
    line.sl = -4;
    SHOP_VERIFY_OK(return_line_edit(m_db, m_g, number, line));
    QCOMPARE(stockQuantity(), 6.0);
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl_s FROM StorageList")).toDouble(), -4.0);
    SHOP_VERIFY_OK(receipt_settle(m_db, m_g, input(QString(), 0)));
    QCOMPARE(stockQuantity(), 6.0);
}

void TestPurchaseReturns::refusedOrFailedChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("positive quantity added") << "add"
                                             << "退货时【数量】只能为负数！";
    QTest::newRow("positive quantity edited") << "edit"
                                              << "退货时【数量】只能为负数！";
    QTest::newRow("register fails") << "register"
                                    << "injected failure";
    QTest::newRow("header fails") << "header"
                                  << "injected failure";
}

void TestPurchaseReturns::refusedOrFailedChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const qint64 id = addReturnLine(-2, QStringLiteral("0"));
    QVERIFY(addReturnLine(-1, QStringLiteral("1")));
    const QString table =
        fault == u"register" ? QStringLiteral("StockBack") : QStringLiteral("Storage");
    const bool injected = fault == u"register" || fault == u"header";
    if (injected)
        QVERIFY(failOn(m_db, table,
                       fault == u"header" ? QStringLiteral("UPDATE") : QStringLiteral("INSERT")));
    const QStringList before = snapshot(m_db) << rowsOf(m_db, QStringLiteral("SELECT * FROM "
                                                                             "StockBack"));
    Status outcome;
    if (fault == u"add") {
        ReturnLine line;
        line.sl = 1;
        outcome = Status::from(return_line_add(m_db, m_g, number, m_row, line));
    } else if (fault == u"edit") {
        ReturnLine line;
        line.id = id;
        line.pjmc = QStringLiteral("刹车片");
        line.sl = 2;
        outcome = return_line_edit(m_db, m_g, number, line);
    } else {
        outcome = Status::from(receipt_settle(m_db, m_g, input(QStringLiteral("现金"), -15)));
    }
    const QStringList after = snapshot(m_db) << rowsOf(m_db, QStringLiteral("SELECT * FROM "
                                                                            "StockBack"));
    if (injected)
        QVERIFY(dropFailure(m_db, table));
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error().contains(message), qPrintable(outcome.error()));
    QCOMPARE(after, before);
}

SHOP_DB_TEST_MAIN(TestPurchaseReturns)
#include "tst_purchasereturns.moc"
