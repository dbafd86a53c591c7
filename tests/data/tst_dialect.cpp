#include "Dialect.h"

#include <QTest>

class TestDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cents_data();
    void cents();
    void parseNumber_data();
    void parseNumber();
    void likePatterns();
};

void TestDialect::cents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("whole") << 12.0 << qint64(1200);
    QTest::newRow("half cent up") << 0.125 << qint64(13);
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

void TestDialect::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("spaces") << " 7 " << true << 7.0;
    QTest::newRow("negative decimal") << "-3.5" << true << -3.5;
    QTest::newRow("leading dot") << ".5" << true << 0.5;
    QTest::newRow("thousands") << "1,234.50" << true << 1234.5;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("two dots") << "1.2.3" << false << 0.0;
    QTest::newRow("bad grouping") << "12,34" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
}

void TestDialect::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto v = dialect::parseNumber(text);
    QCOMPARE(v.has_value(), valid);
    if (valid)
        QCOMPARE(*v, value);
}

void TestDialect::likePatterns()
{
    QCOMPARE(dialect::containsPattern(QStringLiteral("50%")), QStringLiteral("%50\\%%"));
    QCOMPARE(dialect::startsWithPattern(QStringLiteral("a_b")), QStringLiteral("a\\_b%"));
    QCOMPARE(dialect::endsWithPattern(QStringLiteral("c\\d")), QStringLiteral("%c\\\\d"));
    QVERIFY(dialect::isPlainIdentifier(QStringLiteral("zvqpdata12")));
    QVERIFY(!dialect::isPlainIdentifier(QStringLiteral("x; drop table y")));
    QVERIFY(!dialect::isPlainIdentifier(QStringLiteral("1abc")));
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
