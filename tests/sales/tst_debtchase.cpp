/*
 * Exercises setting and clearing chase dates, the reminder count and the list title against a
 * database that init makes anew before each test function. The tests insert sales headers through
 * header, call the function under test, and read the stored columns back through chase. Most cases
 * put a second shop's row beside the first, because document numbers may repeat between shops and
 * only the caller's own row may change or count.
 */
#include "DebtChase.h"
#include "SalesFixture.h"

#include <QTest>

using namespace salesfixture;

// Chase dates written and cleared on one document of one shop (a missing document is a
// failure, not a success), the reminders panel's count of chase documents with a date, and the
// list print's title by kind.
class TestDebtChase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void setAndClear();
    void missingDocument();
    void reminderCount();
    void listTitle_data();
    void listTitle();

private:
    bool header(const QString &number, const QString &kd_bs, double owed, const QString &hkrq_bs,
                const QString &shop = schema::shopCode());
    QStringList chase(const QString &number);
    QSqlDatabase m_db;
    // Its date is fixed at 2026-12-15, so the tests do not depend on the clock.
    Globals m_g = client(QStringLiteral("token-a"));
};

// QtTest calls this before every test function and every data row. The static counter gives each
// call a new database name (chase1, chase2 and so on), so no rows carry over from one test to the
// next.
void TestDebtChase::init()
{
    static int n = 0;
    auto db = testdb::fresh(QStringLiteral("chase%1").arg(++n));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

// Sets the sales amount to owed + 100 with 100 already received, so that exactly `owed` remains:
// -20 gives 80 - 100. The flag "1" comes with a date, any other flag with empty text.
bool TestDebtChase::header(const QString &number, const QString &kd_bs, double owed,
                           const QString &hkrq_bs, const QString &shop)
{
    return sql::exec(m_db,
                     QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, C_xsje, C_ysf, C_yh, "
                                    "C_ysje, hkrq, hkrq_bs, oper_zv) VALUES (?, '0', ?, ?, 0, 0, "
                                    "100, ?, ?, ?)"),
                     {number, kd_bs, owed + 100,
                      hkrq_bs == u"1" ? QStringLiteral("2026-12-20") : QStringLiteral(""), hkrq_bs,
                      shop})
        .ok();
}

// Deliberately not limited to one shop: it returns one text per row holding the number, sorted by
// oper_zv, so a change to the wrong shop's document would show.
QStringList TestDebtChase::chase(const QString &number)
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT hkrq, hkrq_bs, oper_zv FROM Sales WHERE zvcode = ? "
                                 "ORDER BY oper_zv"),
                  {number});
}

void TestDebtChase::setAndClear()
{
    const QString number = QStringLiteral("XS-20261215-001");
    QVERIFY(header(number, QStringLiteral("4"), 100, QStringLiteral("0")));
    // Another shop's document of the same number is never touched.
    QVERIFY(header(number, QStringLiteral("4"), 100, QStringLiteral("0"), QStringLiteral("@B@")));
    // Expected unchanged after each call below. It comes first because chase sorts by shop code.
    const QString other = QStringLiteral("hkrq=|hkrq_bs=0|oper_zv=@B@");
    const QString mine = QStringLiteral("|oper_zv=") + schema::shopCode();
    SHOP_VERIFY_OK(chase_date_set(m_db, m_g, number, QDate(2026, 12, 31)));
    QCOMPARE(chase(number), (QStringList{other, "hkrq=2026-12-31|hkrq_bs=1" + mine}));
    // Set again: the last date wins.
    SHOP_VERIFY_OK(chase_date_set(m_db, m_g, number, QDate(2027, 1, 5)));
    QCOMPARE(chase(number), (QStringList{other, "hkrq=2027-01-05|hkrq_bs=1" + mine}));
    // Clearing resets the date and the flag together.
    SHOP_VERIFY_OK(chase_date_clear(m_db, m_g, number));
    QCOMPARE(chase(number), (QStringList{other, "hkrq=|hkrq_bs=0" + mine}));
    // The empty chase date is empty text, not NULL, as the lists compare it.
    QCOMPARE(value(m_db,
                   QStringLiteral("SELECT COUNT(*) FROM Sales WHERE hkrq = '' AND oper_zv = ?"),
                   {schema::shopCode()})
                 .toInt(),
             1);
    // Neither looks at the state: a document being settled gets its date too.
    const QString open = QStringLiteral("XS-20261215-002");
    // State "0" with nothing owed: neither the state nor the amount keeps a date from being set.
    QVERIFY(header(open, QStringLiteral("0"), 0, QStringLiteral("0")));
    SHOP_VERIFY_OK(chase_date_set(m_db, m_g, open, QDate(2026, 12, 31)));
    QCOMPARE(chase(open), QStringList{"hkrq=2026-12-31|hkrq_bs=1" + mine});
}

// The number exists, but only in another shop, so finding it by number alone would wrongly
// succeed. Both operations must fail with the same message and leave that row as it was.
void TestDebtChase::missingDocument()
{
    const QString number = QStringLiteral("XS-20261215-003");
    QVERIFY(header(number, QStringLiteral("4"), 100, QStringLiteral("0"), QStringLiteral("@B@")));
    for (const bool set : {true, false}) {
        const Status s = set ? chase_date_set(m_db, m_g, number, QDate(2026, 12, 31))
                             : chase_date_clear(m_db, m_g, number);
        QVERIFY(!s.ok());
        QCOMPARE(s.error(), chasenotice::missing(number));
    }
    QCOMPARE(chase(number), QStringList{"hkrq=|hkrq_bs=0|oper_zv=@B@"});
    QVERIFY(!chase_date_set(m_db, m_g, number, QDate()).ok());
}

// Eight headers, of which three count: the sale owing 100, the pre-sale owing 5 in state "3", and
// the return at -20, since a negative balance is open too.
void TestDebtChase::reminderCount()
{
    QVERIFY(header(QStringLiteral("XS-20261215-001"), QStringLiteral("4"), 100, "1"));
    QVERIFY(header(QStringLiteral("YS-20261215-001"), QStringLiteral("3"), 5, "1"));
    QVERIFY(header(QStringLiteral("XT-20261215-001"), QStringLiteral("4"), -20, "1"));
    // Owes 50 but has no chase date, so it does not count.
    QVERIFY(header(QStringLiteral("DB-20261215-001"), QStringLiteral("4"), 50, "0"));
    // Never counted: a quotation, an unsettled document, one paid to below a cent, another
    // shop's.
    QVERIFY(header(QStringLiteral("BJ-20261215-001"), QStringLiteral("4"), 100, "1"));
    QVERIFY(header(QStringLiteral("XS-20261215-002"), QStringLiteral("2"), 100, "1"));
    // 100.004 less 100 leaves 0.004, which is treated as paid.
    QVERIFY(header(QStringLiteral("XS-20261215-003"), QStringLiteral("4"), 0.004, "1"));
    QVERIFY(header(QStringLiteral("XS-20261215-004"), QStringLiteral("4"), 100, "1",
                   QStringLiteral("@B@")));
    auto n = chase_reminder_count(m_db, m_g);
    SHOP_VERIFY_OK(n);
    QCOMPARE(*n, 3);
}

// The title follows from the letters at the start of the number; an empty number, when no row is
// current, gets the plain sales title.
void TestDebtChase::listTitle_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("title");
    QTest::newRow("sale") << "XS-20261215-001"
                          << "销售清单(欠款)";
    QTest::newRow("transfer out") << "DB-20261215-001"
                                  << "销售调拨清单(欠款)";
    QTest::newRow("return") << "XT-20261215-001"
                            << "销售退货清单(欠款)";
    QTest::newRow("pre-sale") << "YS-20261215-001"
                              << "预售清单(欠款)";
    QTest::newRow("nothing current") << ""
                                     << "销售清单(欠款)";
}

void TestDebtChase::listTitle()
{
    QFETCH(QString, number);
    QFETCH(QString, title);
    QCOMPARE(chase_list_title(number), title);
}

SHOP_DB_TEST_MAIN(TestDebtChase)
#include "tst_debtchase.moc"
