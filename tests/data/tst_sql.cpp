/*
 * Sends statements through the sql functions to a test database, SQLite or PostgreSQL, and checks
 * what comes back: values, errors, row shapes and, on PostgreSQL, the number of round trips.
 * initTestCase() opens m_db and creates the table probe; tests that check how many rows it holds
 * empty it first, because rows of earlier tests are still there. Loops of three or more runs take
 * one statement text through its first use, its preparation and its later uses. Tests that break,
 * reopen or add a connection use one of their own beside m_db. Some tests skip on the engine they
 * do not concern.
 */
#include "Connection.h"
#include "Dialect.h"
#include "Sql.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <limits>

// How statements reach the database: values of every type arrive exactly as given, whichever
// way the statement is sent (the first time, the time it is kept prepared, and after), kept
// statements follow schema changes and connection changes, and results can be read side by side.
class TestSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void valuesArriveExactly_data();
    void valuesArriveExactly();
    void textWithNulIsRefused();
    void placeholdersOnlyOutsideQuotesAndComments();
    void resultsReadSideBySide();
    void uniqueViolationIsToldApart();
    void keptStatementFollowsSchemaChange();
    void ownSchemaChangeInsideTransaction();
    void keptStatementOutlivesRollback();
    void retriedOnceOnDeadlockOrSerialization();
    void oneRoundTripPerStatement();
    void brokenConnectionDropsItsStatements();
    void sqliteKeepsStatisticsForIdLists();

private:
    // Asks the open connection, so the answer means something only once initTestCase() has set
    // m_db.
    bool postgres() const { return engineOf(m_db) == Engine::Postgres; }

    QSqlDatabase m_db;
};

void TestSql::initTestCase()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // The one column type the two engines do not share by name: PostgreSQL has no type called
    // blob.
    const QString blob = postgres() ? QStringLiteral("bytea") : QStringLiteral("blob");
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE probe (id integer, t text, "
                                                  "n bigint, x double precision, b ") +
                                       blob + u')'));
}

void TestSql::valuesArriveExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected"); // as read back

    const auto text = [](const char *name, const QString &s) {
        QTest::newRow(name) << QStringLiteral("t") << QVariant(s) << QVariant(s);
    };
    text("quotes", QStringLiteral("O'Brien's \"best\" '' part"));
    // Ends in a backslash, which would swallow the closing quote if the value were pasted into a
    // literal that knows backslash escapes.
    text("backslashes", QStringLiteral("C:\\parts\\new\\' \\\\ end\\"));
    // Pasted into the statement, this would close the literal and empty the table; as a value it
    // has to stay plain text.
    text("statement-like", QStringLiteral("'); DELETE FROM probe; --"));
    // Placeholder marks inside a value must not be counted or replaced.
    text("placeholders", QStringLiteral("why? $1 :name %s"));
    text("unicode", QStringLiteral("刹车片 ümlaut ß Ω 😀 \u200b\t\n\r"));
    text("empty", QStringLiteral(""));
    text("long", QString(5000, QChar(u'件')));
    // A null QString is expected to be stored as NULL. In Qt 6 a QVariant holding a null QString
    // does not itself report null, so the expected side is built from the type alone.
    QTest::newRow("null text") << QStringLiteral("t") << QVariant(QString())
                               << QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("null") << QStringLiteral("t") << QVariant()
                          << QVariant(QMetaType(QMetaType::QString));

    const auto integer = [](const char *name, qint64 v) {
        QTest::newRow(name) << QStringLiteral("n") << QVariant(v) << QVariant(v);
    };
    // Beyond 2^53 a double cannot hold every integer: passed through one, 9223372036854775807
    // would turn into 9223372036854775808.
    integer("int64 max", std::numeric_limits<qint64>::max());
    integer("int64 min", std::numeric_limits<qint64>::min());
    integer("zero", 0);
    integer("minus one", -1);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. It goes
    // in as an int and is expected back as a 64-bit integer.
    QTest::newRow("int") << QStringLiteral("n") << QVariant(int(-2147483647 - 1))
                         << QVariant(qint64(-2147483647 - 1));
    // PostgreSQL does not turn a boolean into a bigint by itself, so true has to arrive as the
    // number 1.
    QTest::newRow("bool") << QStringLiteral("n") << QVariant(true) << QVariant(qint64(1));

    const auto number = [](const char *name, double v) {
        QTest::newRow(name) << QStringLiteral("x") << QVariant(v) << QVariant(v);
    };
    number("tenth", 0.1);
    number("negative", -123.456);
    number("whole", 3.0);
    // Needs twelve significant digits; written with six it would come back as 1e+10.
    number("largest amount", 9999999999.99);
    number("tiny", 1e-300);
    // Rounded to 15 digits this is 1.79769313486232e+308, already past the range of a double, so
    // the row passes only if more digits are sent.
    number("largest double", std::numeric_limits<double>::max());
    // denorm_min() is the smallest positive value, about 4.9e-324, far below min(), the smallest
    // normal one. It would read as zero if subnormal values were lost on the way.
    number("smallest double", std::numeric_limits<double>::denorm_min());
    number("thirds", 1.0 / 3.0);

    // A date put into a text column is expected in ISO form, year first with zeros filled in.
    QTest::newRow("date") << QStringLiteral("t") << QVariant(QDate(2025, 1, 31))
                          << QVariant(QStringLiteral("2025-01-31"));
    // Each byte value once, so zero, the quote, the backslash and sequences that are not UTF-8 are
    // all covered.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    QTest::newRow("bytes") << QStringLiteral("b") << QVariant(bytes) << QVariant(bytes);
}

void TestSql::valuesArriveExactly()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Taken from expected, not from value: the "null text" row sends a variant that is not null
    // itself but must still be read back as NULL.
    const bool null = expected.isNull();
    // Three times: a statement is sent differently the first time, the time it is kept
    // prepared, and afterwards.
    for (int round = 1; round <= 3; ++round) {
        // Leaves the row inserted next as the only one, which is why the count at the end of the
        // round must be exactly 1.
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM probe")));
        SHOP_VERIFY_OK(sql::exec(m_db,
                                 QStringLiteral("INSERT INTO probe (id, ") + column +
                                     QStringLiteral(") VALUES (?, ?)"),
                                 {round, value}));
        auto back = sql::exec(
            m_db, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM probe WHERE id = ?"),
            {round});
        SHOP_VERIFY_OK(back);
        QVERIFY(back->next());
        const QVariant read = back->value(0);
        QCOMPARE(read.isNull(), null);
        // Nulls stop here: in SQL a comparison with NULL is never true, so the count below would
        // be 0 for them.
        if (!null) {
            // Compared as the column's own type, since the variant read may hold another type than
            // the one sent. For doubles QCOMPARE accepts a tiny relative difference.
            if (column == u"x")
                QCOMPARE(read.toDouble(), expected.toDouble());
            else if (column == u"n")
                QCOMPARE(read.toLongLong(), expected.toLongLong());
            else if (column == u"b")
                QCOMPARE(read.toByteArray(), expected.toByteArray());
            else
                QCOMPARE(read.toString(), expected.toString());
            // The server compares it equal to the same value sent again.
            auto same = sql::scalar(m_db,
                                    QStringLiteral("SELECT count(*) FROM probe WHERE ") + column +
                                        QStringLiteral(" = ?"),
                                    {value});
            SHOP_VERIFY_OK(same);
            QCOMPARE(same->toInt(), 1);
        }
    }
}

void TestSql::textWithNulIsRefused()
{
    // Emptied so that the count at the end can prove that nothing was written, neither the whole
    // text nor a version cut off at the NUL as "ab".
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM probe")));
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    auto r =
        sql::exec(m_db, QStringLiteral("INSERT INTO probe (id, t) VALUES (?, ?)"), {1, withNul});
    // PostgreSQL cannot store a NUL character in text. The same refusal is expected on both
    // engines, so that a text is not accepted on one and rejected on the other.
    QVERIFY(!r);
    QVERIFY(!r.error().isEmpty());
    auto n = sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM probe"));
    SHOP_VERIFY_OK(n);
    QCOMPARE(n->toInt(), 0);
}

void TestSql::placeholdersOnlyOutsideQuotesAndComments()
{
    // Of the eight question marks two are placeholders: the one after the first || and the one
    // before = 1. The others sit in literals, in a quoted name and in both kinds of comment. The
    // doubled quote in '?''?' does not end the literal, and the newline ends the -- comment. The
    // parts joined are ?'? and 值 and x?, which gives ?'?值x?.
    for (int round = 0; round < 3; ++round) {
        auto v = sql::scalar(m_db,
                             QStringLiteral("SELECT '?''?' || ? /* ? */ || \"t\" -- ?\n"
                                            "FROM (SELECT 'x?' AS t) AS \"q?\" WHERE ? = 1"),
                             {QStringLiteral("值"), 1});
        SHOP_VERIFY_OK(v);
        QCOMPARE(v->toString(), QStringLiteral("?'?值x?"));
    }
    // Two placeholders and one value: the statement has to fail rather than run with a value left
    // out.
    auto wrong = sql::exec(m_db, QStringLiteral("SELECT ? + ?"), {1});
    QVERIFY(!wrong);
}

void TestSql::resultsReadSideBySide()
{
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM probe")));
    for (int i = 1; i <= 5; ++i)
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO probe (id, n) VALUES (?, ?)"),
                                 {i, i * 10}));
    auto outer =
        sql::exec(m_db, QStringLiteral("SELECT id FROM probe WHERE id > ? ORDER BY id"), {0});
    SHOP_VERIFY_OK(outer);
    QList<qint64> seen;
    // Both loops use the same statement text, so the inner run must not reset or replace the rows
    // the outer one is still reading. The update changes n alone, which leaves the ids the outer
    // query selects and sorts by untouched.
    while (outer->next()) {
        // The same statement, and a write, while the outer rows are still being read.
        auto inner =
            sql::exec(m_db, QStringLiteral("SELECT id FROM probe WHERE id > ? ORDER BY id"),
                      {outer->value(0).toInt()});
        SHOP_VERIFY_OK(inner);
        int after = 0;
        while (inner->next())
            ++after;
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE probe SET n = n + 1 WHERE id = ?"),
                                 {outer->value(0).toInt()}));
        // Packs the outer id and the number of inner rows into one number: id 1 has four larger
        // ids and gives 104, id 5 has none and gives 500.
        seen << outer->value(0).toLongLong() * 100 + after;
    }
    QCOMPARE(seen, (QList<qint64>{104, 203, 302, 401, 500}));
    // 10 + 20 + 30 + 40 + 50 is 150, and each of the five rows was raised by 1 once.
    auto sum = sql::scalar(m_db, QStringLiteral("SELECT sum(n) FROM probe"));
    SHOP_VERIFY_OK(sum);
    QCOMPARE(sum->toInt(), 155);
}

void TestSql::uniqueViolationIsToldApart()
{
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE keyed (k text UNIQUE)")));
    for (int round = 0; round < 3; ++round) {
        // Without this the first insert of the second round would already meet the key left by the
        // round before.
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM keyed")));
        // sql::run() hands back the query itself, with its lastError(), which isUniqueViolation()
        // takes as its argument.
        QSqlQuery first = sql::run(m_db, QStringLiteral("INSERT INTO keyed (k) VALUES (?)"),
                                   {QStringLiteral("XS-1")});
        QVERIFY(!first.lastError().isValid());
        QSqlQuery second = sql::run(m_db, QStringLiteral("INSERT INTO keyed (k) VALUES (?)"),
                                    {QStringLiteral("XS-1")});
        QVERIFY(second.lastError().isValid());
        QVERIFY(sql::isUniqueViolation(second));
        // A failure of another kind, to show that isUniqueViolation() does not answer yes to just
        // any error.
        QSqlQuery other =
            sql::run(m_db, QStringLiteral("INSERT INTO missing_table (k) VALUES (?)"), {1});
        QVERIFY(other.lastError().isValid());
        QVERIFY(!sql::isUniqueViolation(other));
    }
}

void TestSql::keptStatementFollowsSchemaChange()
{
    if (!postgres())
        QSKIP("on SQLite Qt's driver prepares every statement anew; nothing is kept");
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE shape (id integer, a text)")));
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO shape (id, a) VALUES (1, 'one')")));
    // The star matters: the columns of the result follow the table, so adding one changes the
    // shape of the rows.
    const QString select = QStringLiteral("SELECT * FROM shape WHERE id = ?");
    for (int i = 0; i < 3; ++i)
        SHOP_VERIFY_OK(sql::exec(m_db, select, {1}));
    // Makes sure a statement really is kept before the table changes; otherwise the rest would
    // prove nothing.
    QVERIFY(sql::traffic(m_db).kept > 0);

    // Another client adds a column: the statement kept here now gives rows of another shape.
    {
        auto other = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("other"));
        SHOP_VERIFY_OK(other);
        SHOP_VERIFY_OK(
            sql::exec(*other, QStringLiteral("ALTER TABLE shape ADD COLUMN b text DEFAULT 'two'")));
    }
    // The handle went out of scope with the block above, as Qt wants no copy of a connection in
    // use when it is removed.
    connection::close(QStringLiteral("other"));
    for (int i = 0; i < 3; ++i) {
        // PostgreSQL refuses to run a prepared statement whose result columns have changed. The
        // caller must not notice: each run succeeds and shows id, a and b, with the default filled
        // in for the old row.
        auto q = sql::exec(m_db, select, {1});
        SHOP_VERIFY_OK(q);
        QVERIFY(q->next());
        QCOMPARE(q->record().count(), 3);
        QCOMPARE(q->value(2).toString(), QStringLiteral("two"));
    }
}

void TestSql::ownSchemaChangeInsideTransaction()
{
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE grows (id integer)")));
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO grows (id) VALUES (1)")));
    const QString select = QStringLiteral("SELECT * FROM grows WHERE id = ?");
    for (int i = 0; i < 3; ++i)
        SHOP_VERIFY_OK(sql::exec(m_db, select, {1}));
    // An upgrade step: a column added, then the table read, in one transaction.
    SHOP_VERIFY_OK(inTransaction(m_db, [&]() -> Status {
        // Inside a transaction PostgreSQL rejects everything after a failed statement until a
        // rollback, so a stale statement cannot simply be tried and then sent again. Failures are
        // returned as a Status because the test macros leave with a plain return, which this
        // lambda cannot do.
        if (Status s = sql::execAll(m_db, {QStringLiteral("ALTER TABLE grows ADD COLUMN c text")});
            !s)
            return s;
        auto q = sql::exec(m_db, select, {1});
        if (!q)
            return Status::failure(q.error());
        // The columns id and c; a single one would mean the rows still had the shape from before
        // the ALTER TABLE.
        if (q->record().count() != 2)
            return Status::failure(QStringLiteral("old shape"));
        return {};
    }));
}

void TestSql::keptStatementOutlivesRollback()
{
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM probe")));
    const QString insert = QStringLiteral("INSERT INTO probe (id, t) VALUES (?, ?)");
    {
        // Three inserts inside the transaction get the statement prepared there. The rollback
        // takes back the rows, but in PostgreSQL a prepared statement belongs to the session, not
        // to the transaction.
        Transaction tx(m_db);
        SHOP_VERIFY_OK(tx.started());
        for (int i = 0; i < 3; ++i)
            SHOP_VERIFY_OK(sql::exec(m_db, insert, {i, QStringLiteral("undone")}));
        tx.rollback();
    }
    const sql::Traffic before = sql::traffic(m_db);
    SHOP_VERIFY_OK(sql::exec(m_db, insert, {9, QStringLiteral("kept")}));
    // One trip means the statement was neither prepared again nor sent a second time after a
    // failed attempt.
    if (postgres())
        QCOMPARE(sql::traffic(m_db).roundTrips - before.roundTrips, 1);
    auto n = sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM probe"));
    SHOP_VERIFY_OK(n);
    // The row with id 9; the three written before the rollback are gone.
    QCOMPARE(n->toInt(), 1);
}

void TestSql::retriedOnceOnDeadlockOrSerialization()
{
    if (!postgres())
        QSKIP("SQLite takes the write lock at BEGIN: its transactions are never given up");
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE retried (n integer)")));
    // The body writes a row, then fails with `code` on the first `failures` runs.
    struct Case
    {
        // A PostgreSQL condition name, which RAISE accepts as ERRCODE.
        const char *code;
        int failures;
        bool outer; // run inside a transaction that is already open
        // How often the body is expected to have run, and below it whether the whole call is
        // expected to succeed.
        int runs;
        bool ok;
    };
    // Traced for the first case: run 1 inserts 1 and fails, the insert is undone, run 2 inserts 2
    // and succeeds, so there are two runs and one row. With two failures run 2 fails as well, and
    // there is no third.
    const Case cases[] = {
        {"serialization_failure", 1, false, 2, true}, {"deadlock_detected", 1, false, 2, true},
        {"deadlock_detected", 2, false, 2, false}, // a second failure is reported
        {"division_by_zero", 1, false, 1, false},  // not given up by the engine: no second run
        {"deadlock_detected", 1, true, 1, false},  // only the outermost transaction runs again
    };
    for (const Case &c : cases) {
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM retried")));
        // Lives outside the body and is not undone by a rollback, which is how the body knows
        // which run it is in.
        int runs = 0;
        auto body = [&]() -> Status {
            ++runs;
            if (Status s = Status::from(
                    sql::exec(m_db, QStringLiteral("INSERT INTO retried (n) VALUES (?)"), {runs}));
                !s)
                return s;
            if (runs > c.failures)
                return {};
            // DO takes no parameters, so the condition name is put into the text instead of being
            // sent as a value.
            return Status::from(sql::exec(
                m_db, QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'given up' USING ERRCODE = "
                                     "'%1'; END $$")
                          .arg(QLatin1String(c.code))));
        };
        Status s;
        // The failure has already spoiled the surrounding transaction and whatever was written in
        // it, so repeating the inner part alone could not help. tx is not committed, and the count
        // below finds no row.
        if (c.outer) {
            Transaction tx(m_db);
            s = inTransactionRetried(m_db, body);
        } else
            s = inTransactionRetried(m_db, body);
        QCOMPARE(runs, c.runs);
        QCOMPARE(s.ok(), c.ok);
        auto rows = sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM retried"));
        SHOP_VERIFY_OK(rows);
        // What was written by a run given up is gone: only the successful run's row stays.
        QCOMPARE(rows->toInt(), c.ok ? 1 : 0);
        // Checked where the second run failed too: the user is then told that the database is
        // busy.
        if (!c.ok && QByteArray(c.code) == "deadlock_detected" && !c.outer)
            QVERIFY2(s.error().contains(QStringLiteral("数据库正忙")), qPrintable(s.error()));
    }
}

void TestSql::oneRoundTripPerStatement()
{
    if (!postgres())
        QSKIP("SQLite runs in the program: there are no round trips to count");
    // This text must not be run on m_db by another test, because the expected counts start at its
    // very first use.
    const QString statement = QStringLiteral("SELECT count(*) FROM probe WHERE id > ? AND t <> ?");
    QList<qint64> trips;
    for (int i = 0; i < 5; ++i) {
        const sql::Traffic before = sql::traffic(m_db);
        SHOP_VERIFY_OK(sql::scalar(m_db, statement, {i, QStringLiteral("x")}));
        trips << sql::traffic(m_db).roundTrips - before.roundTrips;
    }
    // Sent with its values; prepared on its second use; from then on its values alone.
    QCOMPARE(trips, (QList<qint64>{1, 2, 1, 1, 1}));
}

void TestSql::brokenConnectionDropsItsStatements()
{
    if (!postgres())
        QSKIP("an embedded database cannot lose its server");
    const QString name = QStringLiteral("breaking");
    // A connection of its own, so that ending its session leaves m_db usable for giving the order
    // and for later tests.
    auto db = testdb::connect(testdb::lastDatabaseName(), name);
    SHOP_VERIFY_OK(db);
    const QString statement = QStringLiteral("SELECT count(*) FROM probe WHERE id <> ?");
    for (int i = 0; i < 3; ++i)
        SHOP_VERIFY_OK(sql::scalar(*db, statement, {i}));
    QVERIFY(sql::traffic(*db).kept > 0);
    // Asked on the connection to be broken, as the function returns the process id of the session
    // it runs in.
    auto pid = sql::scalar(*db, QStringLiteral("SELECT pg_backend_pid()"));
    SHOP_VERIFY_OK(pid);

    // The server ends the session, as a server restart does.
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("SELECT pg_terminate_backend(?)"), {pid->toInt()}));
    // The first call to meet the dead session fails and is not quietly repeated. It also empties
    // the store, since prepared statements end with their session.
    QVERIFY(!sql::scalar(*db, statement, {1}));
    QCOMPARE(sql::traffic(*db).kept, 0);

    // Reopened (a new server session): the statement is sent and kept anew.
    db->close();
    QVERIFY(db->open());
    for (int i = 0; i < 3; ++i)
        SHOP_VERIFY_OK(sql::scalar(*db, statement, {i}));
    // One, not two: the question for the process id ran a single time, and a statement is prepared
    // on its second use.
    QCOMPARE(sql::traffic(*db).kept, 1);

    // Forgetting on request (after a reconnect the caller made) loses nothing either.
    sql::forgetStatements(*db);
    // Here the connection stays open, and the runs below have to work although the store was just
    // emptied.
    QCOMPARE(sql::traffic(*db).kept, 0);
    for (int i = 0; i < 3; ++i)
        SHOP_VERIFY_OK(sql::scalar(*db, statement, {i}));
    *db = QSqlDatabase();
    connection::close(name);
}

SHOP_DB_TEST_MAIN(TestSql)
#include "tst_sql.moc"

// SQLite without statistics takes the shop column of an index for selective and walks every row
// of the shop to find a few ids. Once a connection that used the table is closed, the engine
// has statistics and looks the ids up.
void TestSql::sqliteKeepsStatisticsForIdLists()
{
    if (postgres())
        QSKIP("statistics of SQLite only");
    // A database of its own, because the connection has to be closed and opened again during the
    // test.
    auto made = testdb::fresh(QStringLiteral("stats"));
    SHOP_VERIFY_OK(made);
    QSqlDatabase db = *made;
    // All 2000 rows share the shop 'S' and the bs '0', so the index narrows nothing down, while
    // the primary key leads straight to the three ids.
    SHOP_VERIFY_OK(sql::execAll(
        db, {QStringLiteral("CREATE TABLE shelf (id integer PRIMARY KEY, shop text, bs text, "
                            "v text)"),
             QStringLiteral("CREATE INDEX ix_shelf_shop ON shelf (shop, bs)"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 2000) INSERT INTO shelf (id, shop, bs, v) SELECT i, 'S', "
                            "'0', 'x' FROM n")}));
    const QString ids =
        QStringLiteral("UPDATE shelf SET v = 'y' WHERE shop = ? AND (id IN (1, 2, 3))");
    // The fourth column of EXPLAIN QUERY PLAN is the readable text of a step and names the index
    // used. The steps are joined so that one contains() searches the whole plan.
    const auto plan = [&](const QSqlDatabase &on) {
        QStringList steps;
        auto q = sql::exec(on, QStringLiteral("EXPLAIN QUERY PLAN ") + ids, {QStringLiteral("S")});
        while (q && q->next())
            steps << q->value(3).toString();
        return steps.join(u'/');
    };
    // The starting point: without statistics the plan uses the shop index. If it did not, the
    // check at the end would show no change.
    QVERIFY2(plan(db).contains(QStringLiteral("ix_shelf_shop")), qPrintable(plan(db)));
    // Run for real, not just explained, so that the connection has used the table before it is
    // closed.
    SHOP_VERIFY_OK(sql::exec(db, ids, {QStringLiteral("S")}));
    const QString database = testdb::lastDatabaseName();
    db = {};
    connection::close(QStringLiteral("stats"));

    // SQLite loads statistics along with the schema, so a new connection is sure to plan with
    // them.
    auto again = testdb::connect(database, QStringLiteral("stats"));
    SHOP_VERIFY_OK(again);
    const QString after = plan(*again);
    QVERIFY2(!after.contains(QStringLiteral("ix_shelf_shop")), qPrintable(after));
    connection::close(QStringLiteral("stats"));
}
