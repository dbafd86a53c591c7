#include "Driver.h"
#include "LoginThrottle.h"
#include "TForm_zorvane.h"
#include "TestDb.h"

// Guessing at the login gets slower: after a few wrong passwords each further try waits longer,
// and a try made before its wait is over is not checked at all.
class TestLoginThrottle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitsGrow_data();
    void waitsGrow();
    void earlyTryIsRefusedUnchecked();
};

void TestLoginThrottle::waitsGrow_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("wait");
    QTest::newRow("first wrong") << 1 << qint64(0);
    QTest::newRow("last free") << LoginThrottle::kFreeTries << qint64(0);
    QTest::newRow("one more") << LoginThrottle::kFreeTries + 1 << qint64(1000);
    QTest::newRow("two more") << LoginThrottle::kFreeTries + 2 << qint64(2000);
    QTest::newRow("five more") << LoginThrottle::kFreeTries + 5 << qint64(16000);
    QTest::newRow("capped") << LoginThrottle::kFreeTries + 40 << LoginThrottle::kLongestWaitMs;
}

void TestLoginThrottle::waitsGrow()
{
    QFETCH(int, failures);
    QFETCH(qint64, wait);
    qint64 now = 1000000;
    LoginThrottle t([&now] { return now; });
    for (int i = 0; i < failures; ++i)
        t.failed();
    QCOMPARE(t.remainingWaitMs(), wait);
    now += wait / 2;
    QCOMPARE(t.remainingWaitMs(), wait - wait / 2);
    now += wait;
    QCOMPARE(t.remainingWaitMs(), qint64(0));
    // A success starts the count again.
    t.failed();
    t.succeeded();
    QCOMPARE(t.failures(), 0);
    QCOMPARE(t.remainingWaitMs(), qint64(0));
}

void TestLoginThrottle::earlyTryIsRefusedUnchecked()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    const QString wrong = QStringLiteral("您输入的用户或密码不正确？");
    for (int i = 0; i <= LoginThrottle::kFreeTries; ++i) {
        QVERIFY(d.type(QStringLiteral("zv_username"), Driver::userName()));
        QVERIFY(d.type(QStringLiteral("zv_password"), QStringLiteral("guess-%1").arg(i)));
        QVERIFY(d.press(QStringLiteral("zv_ok")));
        QVERIFY(d.expectNotice(wrong));
    }
    // Even the right password is not checked before the wait is over.
    QVERIFY(d.type(QStringLiteral("zv_username"), Driver::userName()));
    QVERIFY(d.type(QStringLiteral("zv_password"), Driver::password()));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.expectNotice(QStringLiteral("密码错误次数太多,请等待 1 秒后再登录！")));
    QVERIFY(!d.mainWindow()->isVisible());
    // After it, the right password logs in.
    QTest::qWait(1100);
    QVERIFY(d.login());
}

SHOP_DB_TEST_MAIN(TestLoginThrottle)
#include "tst_loginthrottle.moc"
