/*
 * Makes statements fail on purpose and checks the two places a failure shows up: the error text
 * returned to the caller and the error log. initTestCase() creates a table with one row and points
 * the log at a temporary directory, and cleanupTestCase() takes that setting back.
 * messagesByKind() runs once per data row and expects each statement to fail, so the table still
 * holds its single row afterwards.
 */
#include "ErrorLog.h"
#include "Messages.h"
#include "Sql.h"
#include "SqlError.h"
#include "TestDb.h"

#include <QFile>
#include <QTemporaryDir>

// A failed statement reaches the user as a Chinese message that says what failed and what to do,
// with the engine's own text as its detail; the failure is kept in the error log for support.
class TestSqlError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void messagesByKind_data();
    void messagesByKind();
    void logKeepsStatementNotValues();

private:
    QSqlDatabase m_db;
    // Holds the log during the run, so the test does not write to a real one. The directory is
    // deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestSqlError::initTestCase()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // The constraints are there to be broken: the key 'a' is taken, n may not be null and may not
    // be negative.
    SHOP_VERIFY_OK(sql::execAll(m_db, {QStringLiteral("CREATE TABLE t (k varchar(10) PRIMARY KEY, "
                                                      "n integer NOT NULL CHECK (n >= 0))"),
                                       QStringLiteral("INSERT INTO t (k, n) VALUES ('a', 1)")}));
    error_log::setFile(error_log::fileIn(m_dir.path()));
}

void TestSqlError::cleanupTestCase()
{
    // The log's path is set outside this object and would otherwise still point into m_dir after
    // the directory is gone.
    error_log::setFile(QString());
}

void TestSqlError::messagesByKind_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    // The kind travels as an int and is turned back into a Kind in the test.
    QTest::addColumn<int>("kind");
    const QString insert = QStringLiteral("INSERT INTO t (k, n) VALUES (?, ?)");
    QTest::newRow("taken key") << insert << QVariantList{QStringLiteral("a"), 2}
                               << int(sqlerror::Kind::Duplicate);
    // A missing value and a broken CHECK share one kind, while a taken key has its own and so gets
    // a different message.
    QTest::newRow("missing value") << insert << QVariantList{QStringLiteral("b"), QVariant()}
                                   << int(sqlerror::Kind::Constraint);
    QTest::newRow("rule of the table")
        << insert << QVariantList{QStringLiteral("c"), -1} << int(sqlerror::Kind::Constraint);
    QTest::newRow("missing table") << QStringLiteral("SELECT x FROM no_such_table WHERE x = ?")
                                   << QVariantList{1} << int(sqlerror::Kind::Schema);
    QTest::newRow("missing column") << QStringLiteral("SELECT no_such_column FROM t WHERE n = ?")
                                    << QVariantList{1} << int(sqlerror::Kind::Schema);
}

void TestSqlError::messagesByKind()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(int, kind);
    auto r = sql::exec(m_db, statement, values);
    QVERIFY(!r.ok());
    // The error is one string holding both parts; this separates the message for the user from the
    // engine's text.
    const auto [text, detail] = message_split_detail(r.error());
    // What the user reads first: the kind's Chinese message, never the statement.
    QCOMPARE(text, sqlerror::message(sqlerror::Kind(kind)));
    QVERIFY2(!text.contains(QStringLiteral("SELECT")) && !text.contains(QStringLiteral("INSERT")),
             qPrintable(text));
    // The engine's own text follows as the detail.
    QVERIFY2(!detail.isEmpty(), qPrintable(r.error()));
    // The detail must be what the engine said, not the stand-by text for an unknown database
    // error.
    QVERIFY2(!detail.contains(QStringLiteral("未知的数据库错误")), qPrintable(detail));
    // Nothing was written.
    auto rows = sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM t"));
    SHOP_VERIFY_OK(rows);
    // The row from initTestCase(), whichever data rows ran before.
    QCOMPARE(rows->toInt(), 1);
}

void TestSqlError::logKeepsStatementNotValues()
{
    const QString secret = QStringLiteral("s3cr3t");
    // Fails on the column that does not exist. The 1 is written in the statement itself and is
    // expected in the log, while 7 and the secret are sent as values.
    auto r = sql::exec(
        m_db, QStringLiteral("UPDATE t SET n = ? WHERE k = ? AND no_such_column = 1"), {7, secret});
    QVERIFY(!r.ok());
    QFile log(error_log::file());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const auto [message, detail] = message_split_detail(r.error());
    // Just the first line of the message and of the detail is looked for, so the log is free to
    // lay out further lines in its own way.
    QVERIFY2(text.contains(message.section(u'\n', 0, 0)), qPrintable(text));
    QVERIFY2(text.contains(detail.section(u'\n', 0, 0)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("no_such_column = 1")), qPrintable(text));
    // Searches the whole file, so the value may not turn up in the engine's text or anywhere else
    // in the log either.
    QVERIFY2(!text.contains(secret), qPrintable(text));
    // Support may read it; nobody else.
    QCOMPARE(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

SHOP_DB_TEST_MAIN(TestSqlError)
#include "tst_sqlerror.moc"
