/*
 * Exercises three helpers against a real database: the reservation of document numbers, the lookup
 * of Wubi initials and the building of the part search condition. The numbering tests seed header
 * rows, ask for the next number and then count rows, since a number is reserved by writing a
 * placeholder row. A reservation can end in three ways that the tests keep apart: a number, no
 * number with a notice because it is taken, or an error without a notice. The search tests share
 * one set of parts, whose initials come from the same lookup tested here.
 */
#include "DocNumber.h"
#include "Globals.h"
#include "PartSearch.h"
#include "Pinyin.h"
#include "RecordingMessageHook.h"
#include "Sql.h"
#include "TestDb.h"
#include "Wubi.h"

// Document numbering, Wubi initials and the part search condition, on a real database.
class TestDocNumber : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbering_data();
    void numbering();
    void placeholderRow();
    void kindsAndShopsKeepTheirOwnSeries();
    void serialOutgrowsItsWidth();
    void simultaneousReservation();
    void unreadableSerialFails();
    void refusesUnknownTablesAndPrefixes_data();
    void refusesUnknownTablesAndPrefixes();
    void wubiInitials();
    void partSearch_data();
    void partSearch();

private:
    // Opened and filled by the first data row of partSearch and reused by the later ones. isOpen
    // tells whether that has been done.
    QSqlDatabase m_parts;
};

namespace {

// A fixed day, so that the expected numbers can be written out in full.
const QDate kToday(2024, 3, 5);

// Builds the settings for one numbering mode, day and user. The shop code keeps its default, which
// is also the one insertHeader uses, so seeded rows and new numbers belong to the same shop unless
// a test says otherwise.
Globals globalsFor(const QString &code, const QDate &today = kToday,
                   const QString &user = QStringLiteral("001"))
{
    Globals g;
    g.CurrentUserCode = user;
    g.CurrentUserName = QStringLiteral("用户") + user;
    g.parameters.insert(QStringLiteral("code"), code);
    g.setToday(today);
    return g;
}

// The number doc_number_new gives, failing the test on a failure.
std::optional<QString> newNumber(const QSqlDatabase &db, const Globals &g, const QString &table,
                                 const QString &prefix)
{
    // The result has two layers: a failed result is an error, while a good one without a value
    // means that the number was taken.
    const auto r = doc_number_new(db, g, table, prefix, QStringLiteral("0"));
    if (!r.ok()) {
        // qFail records the failure but doesn't leave the calling test. A test that expects
        // nullopt for a taken number therefore still fails when the cause was an error.
        QTest::qFail(qPrintable(r.error()), __FILE__, __LINE__);
        return std::nullopt;
    }
    return *r;
}

int count(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    const auto n = sql::scalar(db, statement, values);
    // -1 marks a failed query and differs from every real row count.
    return n.ok() ? n->toInt() : -1;
}

// Writes a header row as an earlier document would have left it.
void insertHeader(const QSqlDatabase &db, const QString &table, const QString &number,
                  const QString &shop = Globals().ShopCode)
{
    // The table name is joined into the text because SQL can't bind names as values. The date is
    // always 2024-01-01, whatever date the number contains, so a series that continues from such a
    // row was read from the number and not from zvdate.
    const auto r = sql::exec(
        db,
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(
                " (zvcode, bs, kd_bs, zvdate, oper_zv) VALUES (?, '0', '1', '2024-01-01', ?)"),
        {number, shop});
    // A failure here returns only from this helper; the calling test is marked as failed but runs
    // on.
    QVERIFY2(r.ok(), qPrintable(r.error()));
}

} // namespace

void TestDocNumber::numbering_data()
{
    QTest::addColumn<QString>("code");
    // Steps "yyyy-MM-dd number": the day the number is asked for and the number expected.
    QTest::addColumn<QStringList>("steps");
    // clang-format off
    QTest::newRow("3 by day") << "3" << QStringList{
        "2024-03-05 XS-20240305-001", "2024-03-05 XS-20240305-002",
        "2024-03-06 XS-20240306-001", "2024-03-06 XS-20240306-002"};
    // The serial has four digits and runs through the month: the 31st continues with 0002, and
    // only April starts again.
    QTest::newRow("2 by month") << "2" << QStringList{
        "2024-03-05 XS-202403-0001", "2024-03-31 XS-202403-0002", "2024-04-01 XS-202404-0001"};
    // Five digits, restarting with the year.
    QTest::newRow("1 by year") << "1" << QStringList{
        "2024-03-05 XS-2024-00001", "2024-12-31 XS-2024-00002", "2025-01-01 XS-2025-00001"};
    // Six digits and no date part, so neither a new day nor a new year restarts the serial.
    QTest::newRow("0 serial only") << "0" << QStringList{
        "2024-03-05 XS-000001", "2024-03-06 XS-000002", "2025-01-01 XS-000003"};
    // A value outside 0 to 3 is treated like 3, as is the empty value below, so an odd setting
    // still gives usable numbers.
    QTest::newRow("unknown value by day") << "9" << QStringList{
        "2024-03-05 XS-20240305-001", "2024-03-06 XS-20240306-001"};
    QTest::newRow("empty value by day") << "" << QStringList{
        "2024-03-05 XS-20240305-001", "2024-03-05 XS-20240305-002"};
    // clang-format on
}

void TestDocNumber::numbering()
{
    QFETCH(QString, code);
    QFETCH(QStringList, steps);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    RecordingMessageHook hook;
    for (const QString &step : steps) {
        // A step is cut at its space: "2024-03-05 XS-20240305-001" gives the day from part 0 and
        // the expected number from part 1.
        const QDate day = QDate::fromString(step.section(u' ', 0, 0), Qt::ISODate);
        const QString expected = step.section(u' ', 1, 1);
        const Globals g = globalsFor(code, day);
        // next only computes. The reservation right after it must give the same number, which
        // would be one higher if next had already taken it.
        const auto next = docnumber::next(*db, g, QStringLiteral("Sales"), QStringLiteral("XS"));
        SHOP_VERIFY_OK(next);
        QCOMPARE(*next, expected);
        QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")), expected);
    }
    QVERIFY(hook.boxes().isEmpty());
    // One placeholder for each step: calling next has left no rows behind.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Sales")), int(steps.size()));
}

void TestDocNumber::placeholderRow()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    const Globals g = globalsFor(QStringLiteral("3"));
    const auto number = newNumber(*db, g, QStringLiteral("Storage"), QStringLiteral("RK"));
    QCOMPARE(number, QStringLiteral("RK-20240305-001"));
    auto q = sql::exec(
        *db, QStringLiteral(
                 "SELECT zvcode, bs, kd_bs, zvdate, oper_zv, oper_no, oper_name FROM Storage"));
    SHOP_VERIFY_OK(q);
    // The placeholder is the only row, as the last check of this block confirms, so the query
    // needs no order.
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toString(), QStringLiteral("RK-20240305-001"));
    QCOMPARE(q->value(1).toString(), QStringLiteral("0"));
    // A new placeholder has kd_bs 0, while the finished documents that insertHeader imitates have
    // 1.
    QCOMPARE(q->value(2).toString(), QStringLiteral("0"));
    QCOMPARE(q->value(3).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(q->value(4).toString(), QStringLiteral("@ZORVANE@"));
    // User code and name come from the default user of globalsFor.
    QCOMPARE(q->value(5).toString(), QStringLiteral("001"));
    QCOMPARE(q->value(6).toString(), QStringLiteral("用户001"));
    QVERIFY(!q->next());

    // Stocktakes are numbered in their own table; the value for bs is stored as given.
    const auto pd = doc_number_new(*db, g, QStringLiteral("Stocktaking"), QStringLiteral("PD"),
                                   QStringLiteral("7"));
    SHOP_VERIFY_OK(pd);
    // A taken number would turn into an empty string here and fail the comparison, so the optional
    // isn't read while empty.
    QCOMPARE(pd->value_or(QString()), QStringLiteral("PD-20240305-001"));
    QCOMPARE(
        count(*db,
              QStringLiteral(
                  "SELECT count(*) FROM Stocktaking WHERE zvcode = ? AND bs = '7' AND kd_bs = '0'"),
              {QStringLiteral("PD-20240305-001")}),
        1);
}

void TestDocNumber::kindsAndShopsKeepTheirOwnSeries()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    const Globals g = globalsFor(QStringLiteral("3"));
    // Another shop's numbers, other kinds in the same table, and the same kind's numbers of
    // another day do not count.
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("XS-20240305-050"),
                 QStringLiteral("OTHER"));
    // This row does count for its own kind: the first YS number below continues from 040 with 041,
    // while XS starts at 001.
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("YS-20240305-040"));
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("XS-20240304-030"));
    insertHeader(*db, QStringLiteral("Storage"), QStringLiteral("XS-20240305-020"));
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-001"));
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("YS")),
             QStringLiteral("YS-20240305-041"));
    // The YS number reserved in between doesn't advance the XS series.
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-002"));

    // The other shop numbers its own documents from its own rows.
    Globals other = g;
    // Only the shop code differs from g. The other shop then continues from its own 050, not from
    // the 002 that this shop has reached.
    other.ShopCode = QStringLiteral("OTHER");
    QCOMPARE(newNumber(*db, other, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-051"));
    // ... and may hold a number that this shop also holds.
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("XS-20240305-003"),
                 QStringLiteral("OTHER"));
    // 003 follows this shop's 002 although the other shop already has a 003 in the same table.
    // Both the check for a taken number and the unique key must therefore take the shop into
    // account.
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-003"));
}

void TestDocNumber::serialOutgrowsItsWidth()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    RecordingMessageHook hook;
    const Globals g = globalsFor(QStringLiteral("3"));
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("XS-20240305-998"));
    // The width of three is a minimum: 998 is followed by 999 and then by 1000 with four digits,
    // without a notice.
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-999"));
    QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-1000"));
    QVERIFY(hook.boxes().isEmpty());

    // In text order ...-999 stays the greatest number, so ...-1000 comes again and is taken.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Text is compared character by character, and the 9 of 999 is greater than the 1 of 1000.
        // The next serial is thus 999 + 1 = 1000 each time, so a second attempt ends like the
        // first.
        QCOMPARE(newNumber(*db, g, QStringLiteral("Sales"), QStringLiteral("XS")), std::nullopt);
        QCOMPARE(hook.texts(),
                 QStringList{QStringLiteral("业务单号己被占用,请再点击一次进入页面!")});
        QCOMPARE(hook.boxes().first().type, RecordingMessageHook::Box::Notice);
        QCOMPARE(hook.boxes().first().caption, QStringLiteral("Zorvane软件"));
        // Cleared so that the second attempt is again checked for exactly one notice.
        hook.clear();
    }
    // These are 998, 999 and 1000; the two refused attempts have added nothing.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Sales")), 3);

    // The next day starts again at 001.
    const Globals tomorrow = globalsFor(QStringLiteral("3"), kToday.addDays(1));
    QCOMPARE(newNumber(*db, tomorrow, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240306-001"));
}

void TestDocNumber::simultaneousReservation()
{
    auto first = testdb::fresh(QStringLiteral("first"));
    SHOP_VERIFY_OK(first);
    // Connects to the database that fresh has just made. The connection names must differ, because
    // Qt identifies connections by name.
    auto second = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("second"));
    SHOP_VERIFY_OK(second);
    RecordingMessageHook hook;
    // Different user codes, so that oper_no later shows whose row holds the number.
    const Globals a = globalsFor(QStringLiteral("3"), kToday, QStringLiteral("A"));
    const Globals b = globalsFor(QStringLiteral("3"), kToday, QStringLiteral("B"));

    // Client A computes the number and finds it free; before A writes its placeholder, client B
    // reserves the same number. A's insert is refused by the unique key: A gets the notice and
    // no number, B keeps the number.
    const auto number = docnumber::next(*first, a, QStringLiteral("Sales"), QStringLiteral("XS"));
    SHOP_VERIFY_OK(number);
    // Despite its name this holds the answer of taken, so false means that the number is free.
    const auto free = docnumber::taken(*first, a, QStringLiteral("Sales"), *number);
    SHOP_VERIFY_OK(free);
    QVERIFY(!*free);
    QCOMPARE(newNumber(*second, b, QStringLiteral("Sales"), QStringLiteral("XS")), *number);
    QVERIFY(hook.boxes().isEmpty());

    // reserve is called directly, without another look at taken, so that the refusal has to come
    // from the insert itself.
    const auto lost =
        docnumber::reserve(*first, a, QStringLiteral("Sales"), *number, QStringLiteral("0"));
    SHOP_VERIFY_OK(lost);
    // Losing the number is a normal outcome: the result is ok but empty, and the user is told by
    // the notice.
    QCOMPARE(*lost, std::nullopt);
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("业务单号己被占用,请再点击一次进入页面!")});
    QCOMPARE(
        count(*first, QStringLiteral("SELECT count(*) FROM Sales WHERE zvcode = ?"), {*number}), 1);
    // The row is B's, so the refused insert hasn't overwritten the user who was first.
    QCOMPARE(count(*first,
                   QStringLiteral("SELECT count(*) FROM Sales WHERE zvcode = ? AND oper_no = 'B'"),
                   {*number}),
             1);

    // A computing after B's reservation finds B's number and takes the next one; the
    // connection is still usable after the refused insert.
    QCOMPARE(newNumber(*first, a, QStringLiteral("Sales"), QStringLiteral("XS")),
             QStringLiteral("XS-20240305-002"));
    // B computing a number A has just written is stopped by the check before the insert.
    const auto stale =
        docnumber::taken(*second, b, QStringLiteral("Sales"), QStringLiteral("XS-20240305-002"));
    SHOP_VERIFY_OK(stale);
    QVERIFY(*stale);
}

void TestDocNumber::unreadableSerialFails()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    RecordingMessageHook hook;
    // Numbers written under daily numbering, then the setting changed to serial only: the last
    // six characters of XS-20240305-001 are "05-001".
    QCOMPARE(newNumber(*db, globalsFor(QStringLiteral("3")), QStringLiteral("Sales"),
                       QStringLiteral("XS")),
             QStringLiteral("XS-20240305-001"));
    // With setting 0 the serial is the last six characters, and "05-001" is not a number. The call
    // must fail with an error that quotes this text, instead of guessing a serial or starting
    // again at 1.
    const auto r = doc_number_new(*db, globalsFor(QStringLiteral("0")), QStringLiteral("Sales"),
                                  QStringLiteral("XS"), QStringLiteral("0"));
    QVERIFY(!r.ok());
    QVERIFY2(r.error().contains(QStringLiteral("05-001")), qPrintable(r.error()));
    // Only the number reserved under daily numbering is there; the failed call has written no
    // placeholder.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Sales")), 1);
    // An error is returned to the caller without a message box, unlike a taken number.
    QVERIFY(hook.boxes().isEmpty());

    // The other way round, the old serial-only numbers have no date part and are not counted.
    insertHeader(*db, QStringLiteral("Sales"), QStringLiteral("YS-000007"));
    // YS-000007 doesn't begin with YS-20240305-, so the day starts at 001 and not at 008.
    QCOMPARE(newNumber(*db, globalsFor(QStringLiteral("3")), QStringLiteral("Sales"),
                       QStringLiteral("YS")),
             QStringLiteral("YS-20240305-001"));
}

void TestDocNumber::refusesUnknownTablesAndPrefixes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("withToday");
    // clang-format off
    QTest::newRow("not a header table") << "Stock" << "XS" << true;
    // The table name becomes part of the statement text, so only a known name may pass; a name
    // with more SQL behind it has to be refused as a whole.
    QTest::newRow("pasted statement") << "Sales; DELETE FROM Stock" << "XS" << true;
    // XS is valid for Sales but not for Storage, whose numbers begin with RK in placeholderRow:
    // table and prefix are checked as a pair.
    QTest::newRow("prefix of another table") << "Storage" << "XS" << true;
    QTest::newRow("lowercase prefix") << "Sales" << "xs" << true;
    QTest::newRow("unknown prefix") << "Sales" << "ZZ" << true;
    // Table and prefix are right here; without a day there is nothing to build the date part from.
    QTest::newRow("no date") << "Sales" << "XS" << false;
    // clang-format on
}

void TestDocNumber::refusesUnknownTablesAndPrefixes()
{
    QFETCH(QString, table);
    QFETCH(QString, prefix);
    QFETCH(bool, withToday);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    Globals g = globalsFor(QStringLiteral("3"));
    if (!withToday)
        g.setToday(QDate());
    // These calls must fail as errors with a text. An ok result without a value would mean a taken
    // number instead.
    const auto r = doc_number_new(*db, g, table, prefix, QStringLiteral("0"));
    QVERIFY(!r.ok());
    QVERIFY(!r.error().isEmpty());
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Sales")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Storage")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM Stock")), 0);
}

void TestDocNumber::wubiInitials()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    // Reads the expected letter straight from the code table, so the test doesn't repeat the
    // codes. A failed query gives an empty string.
    const auto codeOf = [&](const QString &c) {
        const auto v =
            sql::scalar(*db, QStringLiteral("SELECT CH_WBJM FROM ChinaWbM WHERE CH_HZ = ?"), {c});
        return v.ok() ? v->toString().left(1) : QString();
    };
    const QString expected =
        codeOf(QStringLiteral("机")) + codeOf(QStringLiteral("油")) + codeOf(QStringLiteral("机"));
    // Guards the comparison below: if the codes were missing, an empty expectation could match an
    // empty result.
    QCOMPARE(expected.size(), 3);

    // Only 机, 油 and 机 give letters, in text order and with the repeated character counted twice.
    // The Latin letter, digit, hyphen, emoji and 丂 are skipped.
    const auto initials = wubi_initials(*db, QStringLiteral("A机-油1机😀丂"));
    SHOP_VERIFY_OK(initials);
    QCOMPARE(*initials, expected);

    const auto qp = wubi_initials(*db, QStringLiteral("汽配"));
    SHOP_VERIFY_OK(qp);
    QCOMPARE(*qp, codeOf(QStringLiteral("汽")) + codeOf(QStringLiteral("配")));
    // A fixed letter for 汽, which the check after the extra row below relies on.
    QCOMPARE(qp->left(1), QStringLiteral("I"));

    // A null string gives an empty text and is no error.
    const auto empty = wubi_initials(*db, QString());
    SHOP_VERIFY_OK(empty);
    QCOMPARE(*empty, QString());

    // The first row of a character counts; a row with an empty code gives nothing.
    SHOP_VERIFY_OK(sql::exec(
        *db, QStringLiteral("INSERT INTO ChinaWbM (CH_HZ, CH_WBJM) VALUES (?, ?), (?, ?)"),
        {QStringLiteral("汽"), QStringLiteral("XXXX"), QStringLiteral("丂"), QStringLiteral("")}));
    const auto again = wubi_initials(*db, QStringLiteral("汽丂"));
    SHOP_VERIFY_OK(again);
    QCOMPARE(*again, QStringLiteral("I"));

    // Long texts are looked up in several statements, with the same outcome as reading the
    // table whole.
    QHash<QString, QString> table;
    QString longText;
    auto all = sql::exec(*db, QStringLiteral("SELECT CH_HZ, CH_WBJM FROM ChinaWbM ORDER BY id"));
    SHOP_VERIFY_OK(all);
    while (all->next()) {
        const QString c = all->value(0).toString();
        // The rows come in id order, so keeping the first entry of a character follows the same
        // rule as the function under test.
        if (!table.contains(c))
            table.insert(c, all->value(1).toString().left(1));
        // The text stops growing at about 3000 characters, but the loop goes on to fill the table.
        // The letter a after each character mixes in text without a code.
        if (longText.size() < 3000)
            longText += c + u'a';
    }
    QString expectedLong;
    // The expectation is built one character at a time; a character missing from the table adds an
    // empty string, as it should in the result.
    for (const QChar c : std::as_const(longText))
        expectedLong += table.value(QString(c));
    // Makes sure the text is really long, so that the lookup can't be satisfied by a short one.
    QVERIFY(expectedLong.size() > 1000);
    const auto many = wubi_initials(*db, longText);
    SHOP_VERIFY_OK(many);
    QCOMPARE(*many, expectedLong);
}

void TestDocNumber::partSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // pjbm of the rows found, in order
    // clang-format off
    // Part codes.
    QTest::newRow("code contains literal %") << "pjbm" << "0" << "50%" << QStringList{"AB-50%X"};
    // As a wildcard, _ would also match the 0 of C701.
    QTest::newRow("code contains _ literally") << "pjbm" << "0" << "7_1" << QStringList{"C7_1"};
    // An empty mode behaves like 0, contains. xab-50 is found as well, since the text may stand
    // anywhere.
    QTest::newRow("code contains ignores case") << "pjbm" << "" << "ab-50"
                                                << QStringList{"AB-50%X", "AB-500", "xab-50"};
    // Mode 1 anchors the text at the start, which drops xab-50.
    QTest::newRow("code starts") << "pjbm" << "1" << "ab-50" << QStringList{"AB-50%X", "AB-500"};
    // Mode 2 anchors the text at the end.
    QTest::newRow("code ends") << "pjbm" << "2" << "-500" << QStringList{"AB-500"};
    QTest::newRow("code ends with %") << "pjbm" << "2" << "%x" << QStringList{"AB-50%X"};
    // The C++ literal is a single backslash, which must be searched for as itself and not escape
    // what follows it.
    QTest::newRow("code backslash") << "pjbm" << "0" << "\\" << QStringList{"D\\1"};
    // Part names: the name or its pinyin initials as the mode says, Wubi initials from the start.
    QTest::newRow("name contains %") << "pjmc" << "0" << "50%" << QStringList{"AB-50%X"};
    QTest::newRow("name contains") << "pjmc" << "0" << "机油" << QStringList{"AB-50%X", "AB-500"};
    QTest::newRow("pinyin contains") << "pjmc" << "0" << "cp" << QStringList{"xab-50"};
    QTest::newRow("pinyin starts") << "pjmc" << "1" << "jy" << QStringList{"AB-50%X", "AB-500"};
    // The same text finds 刹车片 in contains mode, but its pinyin initials end with CP and don't
    // start with it.
    QTest::newRow("pinyin starts misses middle") << "pjmc" << "1" << "cp" << QStringList{};
    QTest::newRow("name ends") << "pjmc" << "2" << "50号" << QStringList{"AB-500"};
    QTest::newRow("pinyin ends") << "pjmc" << "2" << "CP" << QStringList{"xab-50"};
    // 刹车片 is QLT in Wubi initials, 机油滤清器 SIIIK, 机油50号 SIK.
    QTest::newRow("wubi starts in ends mode") << "pjmc" << "2" << "QL" << QStringList{"xab-50"};
    QTest::newRow("wubi ignores case") << "pjmc" << "1" << "si" << QStringList{"AB-50%X", "AB-500"};
    // LT stands inside QLT, and mode 0 would find it there if it applied to Wubi initials too.
    QTest::newRow("wubi only from the start") << "pjmc" << "0" << "LT" << QStringList{};
    // clang-format on
}

void TestDocNumber::partSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // One database of parts serves every row: the searches only read it.
    if (!m_parts.isOpen()) {
        auto db = testdb::fresh(QStringLiteral("parts"));
        SHOP_VERIFY_OK(db);
        const QString shop = Globals().ShopCode;
        // pjbm, pjmc, shop; the initials are computed as the windows compute them.
        const QList<QStringList> rows = {
            {"AB-50%X", "机油滤清器 50%", shop},
            {"AB-500", "机油50号", shop},
            {"xab-50", "刹车片", shop},
            {"C7_1", "灯泡", shop},
            {"C701", "灯泡", shop},
            {"D\\1", "雨刮", shop},
            {"AB-50%X", "机油滤清器 50%", "OTHER"},
        };
        // The insertion order matters: the search sorts by id and the data rows list their codes
        // in that order. The last part repeats a code under another shop, so a condition without
        // the shop would return AB-50%X twice.
        for (const QStringList &r : rows) {
            const auto wubi = wubi_initials(*db, r.at(1));
            SHOP_VERIFY_OK(wubi);
            SHOP_VERIFY_OK(sql::exec(*db,
                                     QStringLiteral("INSERT INTO Stock (pjbm, pjmc, pjmc_jm, "
                                                    "pjmc_wbjm, oper_zv) VALUES (?, ?, ?, ?, ?)"),
                                     {r.at(0), r.at(1), pinyin_initials(r.at(1)), *wubi, r.at(2)}));
        }
        // Set only after the last insert, so an open m_parts means that all the parts are there.
        m_parts = *db;
    }

    Globals g;
    // The mode is read from the parameters, with a separate entry for codes and names. Both get
    // the same value, so it applies whichever field the row searches.
    g.parameters.insert(QStringLiteral("s_pjbm"), mode);
    g.parameters.insert(QStringLiteral("s_pjmc"), mode);
    const auto which = field == u"pjbm" ? PartSearchField::pjbm : PartSearchField::pjmc;
    // The condition brings its values along for binding, so text and values must be passed on
    // together. The engine is given as well, because the condition is built for a particular
    // database.
    const SqlCondition c = part_search_condition(g, engineOf(m_parts), which, text);
    auto q = sql::exec(m_parts,
                       QStringLiteral("SELECT pjbm FROM Stock WHERE ") + c.condition +
                           QStringLiteral(" ORDER BY id"),
                       c.values);
    SHOP_VERIFY_OK(q);
    QStringList got;
    while (q->next())
        got << q->value(0).toString();
    // Compares order and number too, so a part that is found twice fails the test.
    QCOMPARE(got, found);
}

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same file.
SHOP_DB_TEST_MAIN(TestDocNumber)
#include "tst_docnumber.moc"
