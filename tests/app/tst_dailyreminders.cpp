/*
 * Tests when the monthly stock snapshot is due and what it writes, on one installation that is set
 * up once and reset before each test. The day and its switch are written to the parameter table,
 * then the state is asked for with a date passed in, so the outcome doesn't depend on the real
 * calendar. The copy itself is run over two connections to show that the second caller finds the
 * first one's work. Row counts in the snapshot table tell what was copied and what was left alone.
 */
#include "SessionFixture.h"

#include "DailyReminders.h"
#include "Sql.h"

#include <QTest>

// The reminders' carry-forward day and the stock snapshot: due on the day (the month's last day
// for a day beyond it), made once a day by one computer, dated in the copy itself.
class TestDailyReminders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void carryForwardState_data();
    void carryForwardState();
    void carryForwardCopiesTheShopsStockOnce();

private:
    // Writes the day and the switch as text, so a row can also hold an empty day. True means that
    // the statement ran; it doesn't tell whether a row was there to change.
    bool setDay(const QString &day, const QString &on);
    int count(const QString &statement, const QVariantList &values = {});
    // Shared by all tests of the program. setUp has to succeed before db() is used, because db()
    // goes through the session that setUp creates.
    SessionFixture m_fx;
};

void TestDailyReminders::initTestCase()
{
    SHOP_VERIFY_OK(m_fx.setUp(QStringLiteral("reminders")));
    m_fx.logIn(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("*"));
}

void TestDailyReminders::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_fx.db()));
}

bool TestDailyReminders::setDay(const QString &day, const QString &on)
{
    return sql::exec(m_fx.db(),
                     QStringLiteral("UPDATE ParameterPrice SET stock_yjcr = ?, stock_yjcr_bs = ?"),
                     {day, on})
        .ok();
}

int TestDailyReminders::count(const QString &statement, const QVariantList &values)
{
    auto n = sql::scalar(m_fx.db(), statement, values);
    // A failed query gives -1, which no COUNT returns, so it can't pass for an expected 0.
    return n ? n->toInt() : -1;
}

void TestDailyReminders::carryForwardState_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("due");
    const QDate april30(2026, 4, 30);
    // April has no 31st, so the day moves to the 30th, and the caption names the day that applies,
    // not the 31 that was written.
    QTest::newRow("31 in a 30-day month, on the 30th") << "31"
                                                       << "1" << april30 << "〔√〕30号" << true;
    QTest::newRow("31 in a 30-day month, on the 29th")
        << "31"
        << "1" << april30.addDays(-1) << "〔－〕" << false;
    QTest::newRow("the day itself") << "15"
                                    << "1" << QDate(2026, 2, 15) << "〔√〕15号" << true;
    QTest::newRow("the day before") << "15"
                                    << "1" << QDate(2026, 2, 14) << "〔－〕" << false;
    // The date matches the day, so only the switch keeps it from being due. The caption is then
    // empty, unlike the 〔－〕 of a day that is merely not reached.
    QTest::newRow("switched off") << "15"
                                  << "0" << QDate(2026, 2, 15) << "" << false;
    // Switched on but without a day: this counts as not due and is no error.
    QTest::newRow("no day written") << ""
                                    << "1" << QDate(2026, 2, 15) << "〔－〕" << false;
}

void TestDailyReminders::carryForwardState()
{
    QFETCH(QString, day);
    QFETCH(QString, on);
    QFETCH(QDate, today);
    QFETCH(QString, caption);
    QFETCH(bool, due);
    QVERIFY(setDay(day, on));
    auto state = carry_forward_state(m_fx.db(), m_fx.globals, today);
    SHOP_VERIFY_OK(state);
    QCOMPARE(state->caption, caption);
    QCOMPARE(state->due, due);
    // Not due: nothing is copied, whatever the window showed.
    if (!due) {
        // The copy checks the day itself instead of relying on the caller. NotDue comes back as a
        // successful result, so callers have to look at the outcome and not just at ok.
        auto made = stock_carry_forward(m_fx.db(), m_fx.globals, today, QTime(9, 0));
        SHOP_VERIFY_OK(made);
        QCOMPARE(*made, CarryForwardOutcome::NotDue);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockSurplus")), 0);
    }
}

void TestDailyReminders::carryForwardCopiesTheShopsStockOnce()
{
    const QString shop = m_fx.globals.ShopCode;
    const QDate today(2026, 4, 30);
    // The 30th matches today below, so the snapshot is due and the first call may copy.
    QVERIFY(setDay(QStringLiteral("30"), QStringLiteral("1")));
    SHOP_VERIFY_OK(sql::exec(m_fx.db(),
                             QStringLiteral("INSERT INTO Stock (pjbm, pjmc, sl, jhdj, oper_zv) "
                                            "VALUES ('A', '刹车片', 3, 12.345, ?), ('B', '滤芯', "
                                            "5, 8, ?), ('X', '别家', 1, 1, 'OTHER')"),
                             {shop, shop}));
    // An older snapshot row left without its date keeps it: only today's copy is dated.
    SHOP_VERIFY_OK(sql::exec(m_fx.db(),
                             QStringLiteral("INSERT INTO StockSurplus (id, pjbm, sl, zvdate, "
                                            "oper_zv) VALUES (99, 'OLD', 1, '', ?)"),
                             {shop}));

    // Two computers click at once: the first copies, the second is told it is done.
    TData other(m_fx.settings, QStringLiteral("reminders-other"));
    // A data module of its own, with its own connection name, stands for the second computer on
    // the same database.
    SHOP_VERIFY_OK(other.open());
    auto first = stock_carry_forward(m_fx.db(), m_fx.globals, today, QTime(17, 5, 9));
    SHOP_VERIFY_OK(first);
    QCOMPARE(*first, CarryForwardOutcome::Done);
    // The second call has only the database in common with the first connection, so it must find
    // the snapshot there. Its time is one second later, which would show in any row it wrote.
    auto second = stock_carry_forward(other.Conn_zv(), m_fx.globals, today, QTime(17, 5, 10));
    SHOP_VERIFY_OK(second);
    QCOMPARE(*second, CarryForwardOutcome::AlreadyToday);

    // Two of the three stock rows belong to this shop. Both carry the time of the first call,
    // 17:05:09, so the second call neither added rows nor changed the time.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockSurplus WHERE zvdate = '2026-04-30' "
                                  "AND zvtime = '17:05:09' AND oper_zv = ?"),
                   {shop}),
             2);
    // Dating the copy afterwards, by filling in empty dates, would have changed this row as well.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockSurplus WHERE pjbm = 'OLD' AND "
                                  "zvdate = ''")),
             1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockSurplus WHERE pjbm = 'X'")), 0);
    // Column for column, the stock row's own id and cost included.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockSurplus s JOIN Stock k ON k.id = "
                                  "s.id WHERE s.jhdj = k.jhdj AND s.sl = k.sl AND s.pjmc = "
                                  "k.pjmc AND s.zvdate = '2026-04-30'")),
             2);
    // The date and setting are the same as before, but the finished copy now turns the state from
    // due to done, with a caption and hint of its own.
    auto state = carry_forward_state(m_fx.db(), m_fx.globals, today);
    SHOP_VERIFY_OK(state);
    QCOMPARE(state->caption, QStringLiteral("〔OK〕"));
    QCOMPARE(state->hint, QStringLiteral("今日库存己结存"));
    QVERIFY(!state->due);
}

SHOP_DB_TEST_MAIN(TestDailyReminders)
#include "tst_dailyreminders.moc"
