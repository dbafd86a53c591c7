/*
 * Runs the stocktake functions directly against a test database, with no window in between. A test
 * puts in stock rows, reserves a stocktake number, turns rows into lines under that number, then
 * writes, posts or voids and reads the tables back as plain text to compare. The reservation comes
 * first because the later calls name the stocktake by its number and are refused to a client that
 * does not hold its lock. One connection and one set of client settings serve the whole run, while
 * the tables and the reserved document start anew for each test.
 */
#include "../purchasing/PurchaseFixture.h"
#include "Documents.h"
#include "Stocktake.h"

#include <QTest>

using namespace purchasefixture;

// Stocktakes: lines taken from stock rows in the list's order, counts written and valued,
// posting with and without the stock update (the last line of a row wins), rows moved by other
// documents meanwhile, the void of a stocktake never saved, and the lock checked on every write.
class TestStocktake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void addLinesInListOrder();
    void postCounts_data();
    void postCounts();
    void movedRowsAskedAndCheckedAgain();
    void voidDependsOnState_data();
    void voidDependsOnState();
    void writesNeedTheLock();
    void countsAreBounded();

private:
    qint64 row(const QString &pjbm, double sl, double jhdj, const QString &shop = {});
    QString reserve();
    QList<qint64> lineIds(const QString &number);
    QString stock(qint64 id);
    QStringList rows(const QString &statement);

    QSqlDatabase m_db;
    // The client whose token holds the locks taken by reserve(); writesNeedTheLock() sets a second
    // client against it.
    Globals m_g;
    // The document reserved last. After voidDocument() the same object stands for the next
    // stocktake, so number() then gives a new stocktake's number.
    std::unique_ptr<DocumentModel> m_doc;
};

void TestStocktake::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("stocktake"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    m_g = client();
}

// The old document goes before the tables are reset, so whatever its destructor does falls on the
// old test's data and not on the new test's.
void TestStocktake::init()
{
    m_doc.reset();
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

// Returns the new row's id, which later serves as the list entry for stocktake_add_lines. A row
// starts in the shop that addStock gives it; a non-empty `shop` moves it by rewriting oper_zv,
// which is how a test gets a row the client's shop must not count.
qint64 TestStocktake::row(const QString &pjbm, double sl, double jhdj, const QString &shop)
{
    Part p;
    p.pjbm = pjbm;
    const qint64 id = addStock(m_db, p, sl, jhdj);
    if (!shop.isEmpty())
        sql::exec(m_db, QStringLiteral("UPDATE Stock SET oper_zv = ? WHERE id = ?"), {shop, id});
    return id;
}

// Replaces m_doc with a new document and reserves a number for it. An error and any outcome other
// than Ready both come back as an empty string, since the QtTest check macros return without a
// value and so cannot be used in a function that returns one.
QString TestStocktake::reserve()
{
    m_doc = std::make_unique<DocumentModel>(m_db, m_g, DocumentKind::Stocktake);
    auto r = m_doc->reserve();
    if (!r || *r != DocumentModel::Reserved::Ready)
        return {};
    return m_doc->number();
}

// Ids in the order the lines were inserted, so at(0) is the line taken first and the last one is
// the line that wins at posting. A failed query gives an empty list.
QList<qint64> TestStocktake::lineIds(const QString &number)
{
    QList<qint64> ids;
    auto q = sql::exec(
        m_db, QStringLiteral("SELECT id FROM StocktakingList WHERE zvcode = ? ORDER BY id"),
        {number});
    while (q && q->next())
        ids << q->value(0).toLongLong();
    return ids;
}

// "quantity@cost" of a stock row.
QString TestStocktake::stock(qint64 id)
{
    auto q = sql::exec(m_db, QStringLiteral("SELECT sl, jhdj FROM Stock WHERE id = ?"), {id});
    // A failed query reads as "gone" too, so a comparison with a quantity fails in either case.
    if (!q || !q->next())
        return QStringLiteral("gone");
    return QStringLiteral("%1@%2").arg(q->value(0).toDouble()).arg(q->value(1).toDouble());
}

// Each row as its values joined by "|", numbers as plain numbers (either engine).
QStringList TestStocktake::rows(const QString &statement)
{
    QStringList out;
    auto q = sql::exec(m_db, statement);
    if (!q)
        return {q.error()};
    while (q->next()) {
        QStringList fields;
        for (int i = 0; i < q->record().count(); ++i) {
            const QVariant v = q->value(i);
            bool number = false;
            const double d = v.toDouble(&number);
            // Text stays as it is even when it looks like a number, and NULL becomes an empty
            // field instead of 0. Other values that convert are written in short form, so a 2.50
            // from one engine and a 2.5 from the other compare equal. Dates do not convert and
            // keep their ISO text.
            fields << (v.typeId() != QMetaType::QString && number && !v.isNull()
                           ? QString::number(d)
                           : v.toString());
        }
        out << fields.join(u'|');
    }
    return out;
}

void TestStocktake::addLinesInListOrder()
{
    // Costs and quantities differ between the rows, so a line built from the wrong row shows up in
    // the comparison below.
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const qint64 b = row(QStringLiteral("B"), 3, 2.5);
    const qint64 other = row(QStringLiteral("X"), 1, 1, QStringLiteral("99"));
    const QString number = reserve();
    QVERIFY(!number.isEmpty());
    QList<int> heard;
    // The list's order, a row twice, a row of another shop and a row that is gone.
    auto added = stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 14),
                                     {b, a, other, 999999, b}, [&](int done) { heard << done; });
    SHOP_VERIFY_OK(added);
    // Five entries give three lines: b, a and b again. The other shop's row and the id 999999 are
    // passed over without failing the call.
    QCOMPARE(*added, 3);
    // Progress counts the entries walked, skipped ones included, so it ends at 5 and not at 3.
    QCOMPARE(heard.last(), 5);
    // A new line starts with its count equal to the book: pds copies zms and pddj copies zmdj, so
    // B is worth 3 × 2.5 = 7.5 before anyone has counted it.
    QCOMPARE(rows(QStringLiteral("SELECT pjbm, zms, zmdj, pds, pddj, pdje, zvdate, kd_bs "
                                 "FROM StocktakingList ORDER BY id")),
             QStringList({QStringLiteral("B|3|2.5|3|2.5|7.5|2026-12-14|0"),
                          QStringLiteral("A|10|5|10|5|50|2026-12-14|0"),
                          QStringLiteral("B|3|2.5|3|2.5|7.5|2026-12-14|0")}));
    // The first line keeps the id of the stock row it came from, the link through which posting
    // finds the row to update.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT glid_kc FROM StocktakingList ORDER BY id")).toLongLong(),
        b);
}

void TestStocktake::postCounts_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("rowAfter");
    QTest::newRow("counts only") << false << QStringLiteral("10@5");
    // The row is on two lines: the one entered last is what the row becomes.
    QTest::newRow("stock updated") << true << QStringLiteral("7@4.5");
}

void TestStocktake::postCounts()
{
    QFETCH(bool, update);
    QFETCH(QString, rowAfter);
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const QString number = reserve();
    // The same row twice, which gives two lines that disagree once the counts are written.
    SHOP_VERIFY_OK(stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 15), {a, a}));
    const QList<qint64> lines = lineIds(number);
    QCOMPARE(lines.size(), 2);
    SHOP_VERIFY_OK(stocktake_write_lines(
        m_db, m_g, number,
        {{lines.at(0), 8, 5, QStringLiteral("少两个")}, {lines.at(1), 7, 4.5, QString()}}, {}));
    // A value written out of step is recomputed at posting.
    SHOP_VERIFY_OK(sql::exec(
        m_db, QStringLiteral("UPDATE StocktakingList SET pdje = 1 WHERE id = ?"), {lines.at(0)}));
    StocktakePosting p;
    p.number = number;
    // Two days before the lines' date, so the header check below can tell which of the two dates
    // it received.
    p.date = QDate(2026, 12, 13);
    p.updateStock = update;
    p.pdy = QStringLiteral("张三");
    p.zdy = QStringLiteral("王芳");
    p.zg = QStringLiteral("李经理");
    p.bz = QStringLiteral("年底盘点");
    auto posted = stocktake_post(m_db, m_g, p);
    SHOP_VERIFY_OK(posted);
    QVERIFY(posted->done);
    QCOMPARE(stock(a), rowAfter);
    // The first line's value is 8 × 5 = 40 again, not the 1 forced in above, and the second's is 7
    // × 4.5 = 31.5. Both lines are marked posted whether or not stock was updated.
    QCOMPARE(rows(QStringLiteral("SELECT pds, pdje, pjbz, kd_bs FROM StocktakingList "
                                 "ORDER BY id")),
             QStringList({QStringLiteral("8|40|少两个|1"), QStringLiteral("7|31.5||1")}));
    // The header sums both lines although they share one stock row: book 10 + 10 = 20 worth 100,
    // counted 8 + 7 = 15 worth 40 + 31.5 = 71.5. The differences are counted minus book, 15 - 20 =
    // -5 and 71.5 - 100 = -28.5. The date is the posting's, and gxkc_bs records whether stock was
    // updated.
    QCOMPARE(rows(QStringLiteral("SELECT kd_bs, zvdate, gxkc_bs, zms, zmje, pds, pdje, yks, "
                                 "ykje, pdy, zdy, zg, bz FROM Stocktaking")),
             QStringList(QStringLiteral("4|2026-12-13|%1|20|100|15|71.5|-5|-28.5|张三|王芳|李经理|"
                                        "年底盘点")
                             .arg(update ? 1 : 0)));
    QCOMPARE(posted->totals.pdje, 71.5);
}

void TestStocktake::movedRowsAskedAndCheckedAgain()
{
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const qint64 b = row(QStringLiteral("B"), 4, 2);
    const QString number = reserve();
    SHOP_VERIFY_OK(stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 15), {a, b}));
    const QList<qint64> lines = lineIds(number);
    // A is now counted as 8 against a book of 10; B keeps its starting count of 4@2.
    SHOP_VERIFY_OK(stocktake_write_lines(m_db, m_g, number, {{lines.at(0), 8, 5, {}}}, {}));
    auto none = stocktake_moved_rows(m_db, m_g, number);
    SHOP_VERIFY_OK(none);
    QVERIFY(none->isEmpty());

    // A sale takes two of A after it was counted.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock SET sl = 8 WHERE id = ?"), {a}));
    auto same = stocktake_moved_rows(m_db, m_g, number);
    SHOP_VERIFY_OK(same);
    QVERIFY2(same->isEmpty(), "a row standing at its count has nothing to lose");
    // At 6, A matches neither its book quantity of 10 nor its count of 8, so posting would
    // overwrite a change nobody has seen.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock SET sl = 6 WHERE id = ?"), {a}));
    auto moved = stocktake_moved_rows(m_db, m_g, number);
    SHOP_VERIFY_OK(moved);
    QCOMPARE(*moved, QList<qint64>{a});

    // B moves between the question and the posting: nothing is written.
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("UPDATE Stock SET jhdj = 2.2 WHERE id = ?"), {b}));
    StocktakePosting p;
    p.number = number;
    p.date = QDate(2026, 12, 15);
    p.updateStock = true;
    p.pdy = QStringLiteral("张三");
    // This answer covers A but not B, which moved after the question was asked.
    p.movedAccepted = *moved;
    const QStringList before = rows(QStringLiteral("SELECT kd_bs FROM Stocktaking"));
    auto refused = stocktake_post(m_db, m_g, p);
    // A refusal is a successful call with `done` false and a message for the user, unlike a
    // missing lock, which is an error.
    SHOP_VERIFY_OK(refused);
    QVERIFY(!refused->done);
    QCOMPARE(refused->message, stocktakenotice::movedMeanwhile());
    QCOMPARE(stock(a), QStringLiteral("6@5"));
    QCOMPARE(rows(QStringLiteral("SELECT kd_bs FROM Stocktaking")), before);

    p.movedAccepted = {a, b};
    auto posted = stocktake_post(m_db, m_g, p);
    SHOP_VERIFY_OK(posted);
    QVERIFY(posted->done);
    QCOMPARE(stock(a), QStringLiteral("8@5"));
    QCOMPARE(stock(b), QStringLiteral("4@2"));
}

void TestStocktake::voidDependsOnState_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<QStringList>("headersAfter");
    // Never saved: header and lines go, and the next stocktake (which may get the same number)
    // starts empty.
    QTest::newRow("never saved") << false << 0 << QStringList{QStringLiteral("0")};
    // The saved header stays with state 1 and keeps its line; the 0 after it is the stocktake
    // reserved by the void.
    QTest::newRow("saved") << true << 1 << QStringList{QStringLiteral("1"), QStringLiteral("0")};
}

void TestStocktake::voidDependsOnState()
{
    QFETCH(bool, saved);
    QFETCH(int, linesAfter);
    QFETCH(QStringList, headersAfter);
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const QString number = reserve();
    SHOP_VERIFY_OK(stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 15), {a}));
    if (saved)
        SHOP_VERIFY_OK(m_doc->saveHeader({}));
    // The void also reserves the next stocktake, so from here m_doc->number() is no longer
    // `number`.
    auto next = m_doc->voidDocument();
    SHOP_VERIFY_OK(next);
    QCOMPARE(*next, DocumentModel::Reserved::Ready);
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM StocktakingList")).toInt(),
             linesAfter);
    // Counted under the new number: no line may be waiting there, even if the voided number was
    // handed out again.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM StocktakingList WHERE zvcode = ?"),
                   {m_doc->number()})
                 .toInt(),
             0);
    QCOMPARE(rows(QStringLiteral("SELECT kd_bs FROM Stocktaking ORDER BY id")), headersAfter);
    // Only the new stocktake's lock is left.
    QCOMPARE(rows(QStringLiteral("SELECT zvcode FROM TempTable")), QStringList{m_doc->number()});
    QCOMPARE(stock(a), QStringLiteral("10@5"));
}

void TestStocktake::writesNeedTheLock()
{
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const QString number = reserve();
    SHOP_VERIFY_OK(stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 15), {a}));
    const qint64 line = lineIds(number).first();
    // Another program (another token) has not got the stocktake's lock.
    const Globals other = client(QStringLiteral("JJ"), fullStandard, QStringLiteral("token-b"));
    QVERIFY(!stocktake_add_lines(m_db, other, number, QDate(2026, 12, 15), {a}));
    QVERIFY(!stocktake_write_lines(m_db, other, number, {{line, 1, 1, {}}}, {}));
    StocktakePosting p;
    p.number = number;
    // With the stock update asked for, a posting that got past the lock would also show in the
    // stock row.
    p.updateStock = true;
    QVERIFY(!stocktake_post(m_db, other, p));
    // The line is still the one added by the lock's holder, with its starting count of 10 and not
    // the 1 sent by the other client.
    QCOMPARE(lineIds(number).size(), 1);
    QCOMPARE(rows(QStringLiteral("SELECT pds, kd_bs FROM StocktakingList")),
             QStringList(QStringLiteral("10|0")));
    QCOMPARE(stock(a), QStringLiteral("10@5"));
}

void TestStocktake::countsAreBounded()
{
    const qint64 a = row(QStringLiteral("A"), 10, 5);
    const QString number = reserve();
    SHOP_VERIFY_OK(stocktake_add_lines(m_db, m_g, number, QDate(2026, 12, 15), {a, a}));
    const QList<qint64> lines = lineIds(number);
    // The first count is fine, the second's value is beyond the bounds: neither is written.
    const Status s = stocktake_write_lines(
        m_db, m_g, number, {{lines.at(0), 9, 5, {}}, {lines.at(1), 1e9, 1e9, {}}}, {lines.at(0)});
    QVERIFY(!s);
    QCOMPARE(s.error(), dialect::amountsOutOfBoundsMessage());
    // Both lines still hold their starting 10. The valid 9 was dropped together with the 1e9 × 1e9
    // = 1e18 of the second line, and the first line, although also named in the last argument, is
    // still there.
    QCOMPARE(rows(QStringLiteral("SELECT pds FROM StocktakingList ORDER BY id")),
             QStringList({QStringLiteral("10"), QStringLiteral("10")}));
}

// The .moc include below has to stay, because the class with Q_OBJECT is declared in this .cpp and
// not in a header.
SHOP_DB_TEST_MAIN(TestStocktake)
#include "tst_stocktake.moc"
