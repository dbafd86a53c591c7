/*
 * Checks the number handling of the dialect namespace without any database: rounding to cents,
 * reading typed numbers within their bounds, and building LIKE patterns. Qt Test calls the private
 * slots in turn; a slot with a _data partner runs once per row that the partner adds, and QFETCH
 * picks the columns up by name and type, so both must agree between the pair. The tests share no
 * state, so a new case needs nothing but its own row or line.
 */
#include "Dialect.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

class TestDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cents_data();
    void cents();
    void centsAgreeWithTheWrittenAmount();
    void parseNumber_data();
    void parseNumber();
    void amountsWithinBounds();
    void likePatterns();
};

void TestDialect::cents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("whole") << 12.0 << qint64(1200);
    // 0.125 is exact in binary, so 12.5 cents is a true tie: it goes up to 13, and the negative
    // row goes to -13, away from zero rather than towards the larger number.
    QTest::newRow("half cent up") << 0.125 << qint64(13);
    // The double nearest to 1.005 lies slightly below it, and times 100 it gives
    // 100.49999999999999. Adding a half and taking the floor would yield 100, so toCents has to
    // see past the binary noise to reach 101.
    QTest::newRow("binary 1.005") << 1.005 << qint64(101);
    QTest::newRow("binary 2.675") << 2.675 << qint64(268);
    QTest::newRow("negative half") << -0.125 << qint64(-13);
    QTest::newRow("below half") << 0.124999 << qint64(12);
    QTest::newRow("large") << 12345678.905 << qint64(1234567891);
    QTest::newRow("zero") << 0.0 << qint64(0);
}

void TestDialect::cents()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    QCOMPARE(dialect::toCents(amount), cents);
    QCOMPARE(dialect::round2(amount), static_cast<double>(cents) / 100.0);
}

// Rounding directly must give what reading the amount as written (15 significant digits, then
// cents) gives, for every amount: whole cents, half cents and the binary noise around them, from
// small change to the largest amounts, on both signs.
void TestDialect::centsAgreeWithTheWrittenAmount()
{
    // The reference is slow but plain: 15 digits drop the noise once from the amount and again
    // after the multiplication. 1.005 becomes 100.49999999999999, then 100.5, then floor(101.0) =
    // 101. Working on the magnitude and putting the sign back makes halves go away from zero.
    const auto asWritten = [](double amount) {
        const double exact = QString::number(std::fabs(amount), 'g', 15).toDouble();
        const double scaled = QString::number(exact * 100.0, 'g', 15).toDouble();
        const auto cents = static_cast<qint64>(std::floor(scaled + 0.5));
        return amount < 0 ? -cents : cents;
    };
    // The fixed seed draws the same amounts on each run, so a failure can be repeated.
    QRandomGenerator random(20261217);
    // Amounts stay below 1e12, so with three decimals they still fit the 15 digits that the
    // reference reads.
    for (double scale : {1.0, 100.0, 1e4, 1e6, 1e8, 1e10, 1e12}) {
        for (int i = 0; i < 20000; ++i) {
            // Mills: every tenth one a half cent exactly as typed.
            const qint64 mills = qint64(random.bounded(1.0) * scale * 1000.0);
            // For mills = 1234 these are 1.234, the half cent 1.235, the doubles directly below
            // and above 1.234, 1.23 after a multiplication and division that may leave noise, and
            // -1.234.
            for (double amount :
                 {mills / 1000.0, (mills / 10 * 10 + 5) / 1000.0,
                  std::nextafter(mills / 1000.0, 0.0), std::nextafter(mills / 1000.0, 1e300),
                  (mills / 10) / 100.0 * 3.0 / 3.0, -(mills / 1000.0)}) {
                QCOMPARE(dialect::toCents(amount), asWritten(amount));
            }
        }
    }
}

void TestDialect::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused"); // "": taken; "number": no number; "bounds": too large
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "12"
                             << "" << 12.0;
    QTest::newRow("spaces") << " 7 "
                            << "" << 7.0;
    QTest::newRow("negative decimal") << "-3.5"
                                      << "" << -3.5;
    QTest::newRow("leading dot") << ".5"
                                 << "" << 0.5;
    QTest::newRow("thousands") << "1,234.50"
                               << "" << 1234.5;
    QTest::newRow("empty") << ""
                           << "number" << 0.0;
    QTest::newRow("letters") << "12a"
                             << "number" << 0.0;
    QTest::newRow("two dots") << "1.2.3"
                              << "number" << 0.0;
    // Commas count only as thousands separators in their proper places, so this is refused and not
    // read as 1234.
    QTest::newRow("bad grouping") << "12,34"
                                  << "number" << 0.0;
    QTest::newRow("inf") << "inf"
                         << "number" << 0.0;
    QTest::newRow("nan") << "nan"
                         << "number" << 0.0;
    QTest::newRow("exponent") << "1e5"
                              << "number" << 0.0;
    QTest::newRow("sign only") << "-"
                               << "number" << 0.0;
    // The bounds of every number: ten integer digits with cents.
    QTest::newRow("largest amount") << "9,999,999,999.99"
                                    << "" << 9999999999.99;
    QTest::newRow("smallest amount") << "-9999999999.99"
                                     << "" << -9999999999.99;
    // Well-formed text beyond the limit has its own refusal, so the user can be told that the
    // amount is too large and not that it is no number.
    QTest::newRow("a cent more") << "10000000000.00"
                                 << "bounds" << 0.0;
    QTest::newRow("price hidden by the grid") << "999,999,999,999.99"
                                              << "bounds" << 0.0;
    QTest::newRow("1 and 308 zeros")
        << QString(QStringLiteral("1") + QString(308, u'0')) << "bounds" << 0.0;
    // The digits exceed the range of a double, about 1.8e308, yet the answer must still be
    // "bounds". The row above, 1e308, is still finite.
    QTest::newRow("beyond a double")
        << QString(QStringLiteral("-9") + QString(400, u'9')) << "bounds" << 0.0;
}

void TestDialect::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, refused);
    QFETCH(double, value);
    const auto v = dialect::parseNumber(text);
    QCOMPARE(v.has_value(), refused.isEmpty());
    // Refused rows carry 0.0 as a filler that is not compared.
    if (v)
        QCOMPARE(*v, value);
    // numberRefusal must agree with parseNumber on the same text: an empty string when it is
    // taken, otherwise the message for the matching reason.
    QCOMPARE(dialect::numberRefusal(text), refused.isEmpty()      ? QString()
                                           : refused == u"number" ? dialect::notANumberMessage()
                                                                  : dialect::outOfBoundsMessage());
}

void TestDialect::amountsWithinBounds()
{
    // 1000 times 9,999,999.99 is 9,999,999,990.00, just inside. The products are judged one by
    // one: adding the 10.00 from the second price would pass the limit.
    QVERIFY(dialect::amountsWithinBounds(1000, {9999999.99, 0.01}));
    QVERIFY(!dialect::amountsWithinBounds(1001, {9999999.99}));     // 10,009,999,989.99
    QVERIFY(!dialect::amountsWithinBounds(1, {qInf()}));            // not finite
    QVERIFY(!dialect::amountsWithinBounds(qQNaN(), {1}));           // not a number
    QVERIFY(!dialect::amountsWithinBounds(1e-3, {1e13}));           // the price itself
    // The limit holds for the size of an amount on either sign: -5 times 1,999,999,999.99 is
    // -9,999,999,999.95.
    QVERIFY(dialect::amountsWithinBounds(-5, {-2, 1999999999.99})); // returns and credits
}

void TestDialect::likePatterns()
{
    // The outer percent signs are the wildcards; the typed one gets a backslash so that it matches
    // itself. The C++ literal doubles each backslash, so the pattern is %50\%%.
    QCOMPARE(dialect::containsPattern(QStringLiteral("50%")), QStringLiteral("%50\\%%"));
    QCOMPARE(dialect::startsWithPattern(QStringLiteral("a_b")), QStringLiteral("a\\_b%"));
    QCOMPARE(dialect::endsWithPattern(QStringLiteral("c\\d")), QStringLiteral("%c\\\\d"));
    QVERIFY(dialect::isPlainIdentifier(QStringLiteral("zvqpdata12")));
    QVERIFY(!dialect::isPlainIdentifier(QStringLiteral("x; drop table y")));
    QVERIFY(!dialect::isPlainIdentifier(QStringLiteral("1abc")));
}

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
