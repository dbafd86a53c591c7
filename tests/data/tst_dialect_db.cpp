/*
 * Runs the SQL text built by dialect on a real database and compares the results with the C++
 * functions or with fixed expectations. initTestCase opens the database and fills one table,
 * probe, which the tests then share through m_db. They change it without restoring it: round2Sql
 * overwrites x and textNumbers overwrites the text of row 0. Qt Test runs slots in the order of
 * their declaration, so containsMatchesLiterally, which needs the first text of row 0, has to stay
 * ahead of textNumbers.
 */
#include "Dialect.h"
#include "Sql.h"
#include "TestDb.h"

// The dialect's SQL pieces behave the same on both engines.
class TestDialectDb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void round2Sql_data();
    void round2Sql();
    void containsMatchesLiterally_data();
    void containsMatchesLiterally();
    void textNumbers_data();
    void textNumbers();

private:
    QSqlDatabase m_db;
};

void TestDialectDb::initTestCase()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    m_db = *db;
    SHOP_VERIFY_OK(sql::exec(
        m_db, QStringLiteral("CREATE TABLE probe (id integer, t text, x double precision)")));
    // The position in the list becomes the id that the tests expect. Rows 0 and 1 differ around
    // the percent sign, 2 and 3 in underscore against X, row 4 is in lower case and row 5 holds a
    // backslash.
    const QStringList texts = {QStringLiteral("刹车片50%折扣"), QStringLiteral("刹车片50折"),
                               QStringLiteral("BRK_01"),        QStringLiteral("BRKX01"),
                               QStringLiteral("brk-01"),        QStringLiteral("a\\b")};
    for (int i = 0; i < texts.size(); ++i)
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO probe (id, t) VALUES (?, ?)"),
                                 {i, texts.at(i)}));
}

void TestDialectDb::round2Sql_data()
{
    QTest::addColumn<double>("amount");
    for (double v : {0.125, 1.005, 2.675, -0.125, -1.005, 12345678.905, 0.124999, 10.0, 0.0})
        QTest::newRow(qPrintable(QString::number(v, 'g', 12))) << v;
}

void TestDialectDb::round2Sql()
{
    QFETCH(double, amount);
    // No WHERE: the amount goes into all the rows, and the query below reads it back from row 0.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE probe SET x = ?"), {amount}));
    auto v = sql::scalar(m_db, QStringLiteral("SELECT ") +
                                   dialect::round2Sql(engineOf(m_db), QStringLiteral("x")) +
                                   QStringLiteral(" FROM probe WHERE id = 0"));
    SHOP_VERIFY_OK(v);
    // The expected value comes from the C++ rounding, so SQL and program cannot drift apart on
    // these amounts.
    QCOMPARE(v->toDouble(), dialect::round2(amount));
}

void TestDialectDb::containsMatchesLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("ids");
    // Without escaping, the percent sign would match anything and row 1 would be found as well.
    QTest::newRow("percent") << QStringLiteral("50%") << QList<int>{0};
    // An unescaped underscore stands for any one character and would also find the X in row 3.
    QTest::newRow("underscore") << QStringLiteral("K_0") << QList<int>{2};
    // Case must not matter on either engine, although PostgreSQL's plain LIKE respects it and
    // SQLite's ignores it for ASCII letters.
    QTest::newRow("latin case") << QStringLiteral("brk") << QList<int>{2, 3, 4};
    QTest::newRow("backslash") << QStringLiteral("\\") << QList<int>{5};
}

void TestDialectDb::containsMatchesLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, ids);
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT id FROM probe WHERE ") +
                           dialect::likeCondition(engineOf(m_db), QStringLiteral("t")) +
                           QStringLiteral(" ORDER BY id"),
                       {dialect::containsPattern(typed)});
    SHOP_VERIFY_OK(q);
    QList<int> found;
    while (q->next())
        found << q->value(0).toInt();
    QCOMPARE(found, ids);
}

void TestDialectDb::textNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number"); // invalid: NULL
    const QVariant none;
    QTest::newRow("plain") << "12.5" << QVariant(12.5);
    QTest::newRow("group separators") << "1,234.5" << QVariant(1234.5);
    QTest::newRow("negative") << "-3" << QVariant(-3.0);
    QTest::newRow("spaces") << " 7 " << QVariant(7.0);
    QTest::newRow("blank") << "" << none;
    QTest::newRow("a changed value") << "［5］→［7］" << none;
    // A plain cast would differ by engine: SQLite reads the leading 12, PostgreSQL raises an
    // error. The expression must give NULL on both.
    QTest::newRow("letters") << "12abc" << none;
    QTest::newRow("two points") << "1.2.3" << none;
    QTest::newRow("sign inside") << "1-2" << none;
    QTest::newRow("a sign alone") << "-" << none;
}

void TestDialectDb::textNumbers()
{
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE probe SET t = ? WHERE id = 0"), {text}));
    auto v = sql::scalar(m_db, QStringLiteral("SELECT ") +
                                   dialect::textNumberSql(engineOf(m_db), QStringLiteral("t")) +
                                   QStringLiteral(" FROM probe WHERE id = 0"));
    SHOP_VERIFY_OK(v);
    // Text that is no number must come back as a successful NULL, neither as an error nor as 0.
    QCOMPARE(v->isNull(), !number.isValid());
    if (number.isValid())
        QCOMPARE(v->toDouble(), number.toDouble());
}

SHOP_DB_TEST_MAIN(TestDialectDb)
#include "tst_dialect_db.moc"
