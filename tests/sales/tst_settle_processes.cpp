#include "Connection.h"
#include "Documents.h"
#include "SalesFixture.h"
#include "Settlement.h"
#include "TestDb.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace salesfixture;

// Two programs settling sales orders that draw on the same stock rows at the same moment, each
// through its own connection in its own process: no quantity is lost and every receipt is
// booked once. The test program starts itself twice as such a client.

namespace {

const DocumentParty kCustomer{QStringLiteral("宏达汽修"), QStringLiteral("13800000000"),
                              QStringLiteral("王先生"), QStringLiteral("李四")};
constexpr int kOrdersPerClient = 10;

SettlementInput settlementOf(const QString &number)
{
    SettlementInput in;
    in.zvcode = number;
    in.zvdate = QStringLiteral("2026-12-15");
    in.money.pjje = 500;
    in.money.paymentFlag = QStringLiteral("1");
    in.money.recompute(); // paid on the spot: 500 received
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    in.szzh = QStringLiteral("现金");
    in.party = kCustomer;
    return in;
}

// A client: settles the orders named on its command line in the database named there.
// Arguments: --client <data folder> <database prefix> <database> <number,number,...>
int runClient(const QStringList &args)
{
    if (args.size() < 6)
        return 2;
    ServerParams p = testdb::params();
    p.dataFolder = args[2];
    p.databasePrefix = args[3];
    int rc = 0;
    {
        auto db = connection::open(p, args[4], QStringLiteral("client"));
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(db.error()));
            return 1;
        }
        const Globals g =
            client(QStringLiteral("process-%1").arg(QCoreApplication::applicationPid()));
        for (const QString &number : args[5].split(u',')) {
            // The client opens the document (taking its lock) and settles it.
            if (!holdLock(*db, g, number)) {
                rc = 1;
                break;
            }
            auto settled = sales_settle(*db, g, settlementOf(number));
            if (!settled) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(number), qPrintable(settled.error()));
                rc = 1;
                break;
            }
        }
    }
    connection::close(QStringLiteral("client"));
    return rc;
}

} // namespace

class TestSettleProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoProcessesLoseNoQuantity();
};

void TestSettleProcesses::twoProcessesLoseNoQuantity()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    QVERIFY(addAccount(*db, QStringLiteral("现金")));
    const qint64 pads = addStock(*db, QStringLiteral("刹车片"), 100);
    const qint64 filters = addStock(*db, QStringLiteral("机油滤清器"), 200);
    const Globals g = client(QStringLiteral("setup"));

    // Every order: 2 + 1 pads and 4 filters, 500.00; half of them list the filters first.
    QStringList numbers[2];
    for (int i = 0; i < 2 * kOrdersPerClient; ++i) {
        DocumentModel model(*db, g, DocumentKind::SalesOrder);
        auto reserved = model.reserve();
        SHOP_VERIFY_OK(reserved);
        QCOMPARE(*reserved, DocumentModel::Reserved::Ready);
        const QString number = model.number();
        if (i % 2)
            QVERIFY(addLine(*db, g, number, filters, 4, 50) > 0);
        QVERIFY(addLine(*db, g, number, pads, 2, 100) > 0);
        QVERIFY(addLine(*db, g, number, pads, 1, 100) > 0);
        if (!(i % 2))
            QVERIFY(addLine(*db, g, number, filters, 4, 50) > 0);
        SHOP_VERIFY_OK(model.saveHeader(kCustomer));
        SHOP_VERIFY_OK(model.release());
        numbers[i % 2] << number;
    }

    const ServerParams p = testdb::params();
    QProcess clients[2];
    for (int c = 0; c < 2; ++c) {
        clients[c].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clients[c].start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--client"), p.dataFolder, p.databasePrefix,
                          testdb::lastDatabaseName(), numbers[c].join(u',')});
    }
    for (QProcess &c : clients) {
        QVERIFY(c.waitForFinished(180000));
        QCOMPARE(c.exitStatus(), QProcess::NormalExit);
        QCOMPARE(c.exitCode(), 0);
    }

    const int orders = 2 * kOrdersPerClient;
    QCOMPARE(stockOf(*db, pads), 100.0 - 3 * orders);
    QCOMPARE(stockOf(*db, filters), 200.0 - 4 * orders);
    QCOMPARE(balanceOf(*db, QStringLiteral("现金")), 500.0 * orders);
    QCOMPARE(value(*db, QStringLiteral("SELECT count(*) FROM Sales WHERE kd_bs = '4'")).toInt(),
             orders);
}

// Like SHOP_DB_TEST_MAIN (it runs on both engines), with the client mode in front.
int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--client") == 0) {
        QCoreApplication app(argc, argv);
        return runClient(app.arguments());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSettleProcesses tc;
    return testdb::runDbTests(&tc, argc, argv);
}

#include "tst_settle_processes.moc"
