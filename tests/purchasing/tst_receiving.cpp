/*
 * Exercises the posting of receipt lines against a new database for each case. addHeader and
 * addLine set up a receipt under one fixed number, receive() posts it inside a transaction, and
 * the results are read back with plain SQL from Stock and StorageList. The larger tests are
 * tables: a _data slot supplies stock and lines as short texts, and the test of the same name
 * turns them into parts, posts them and compares the rows. The order of lines and stock rows
 * matters, since several expectations depend on which came first.
 */
#include "PurchaseFixture.h"
#include "ReceiptLines.h"
#include "ReceivingPosting.h"
#include "Transaction.h"

#include <QTest>

using namespace purchasefixture;

// Receiving lines into stock by the matching and price standards, the lines posted with the
// row they went to, later changes of posted lines, and the parts catalogue kept by adding lines.
class TestReceiving : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void matchingStandardIsReadNotRun_data();
    void matchingStandardIsReadNotRun();
    void standards_data();
    void standards();
    void linesArePostedWithTheirRow();
    void postedLinesMoveStockWhenChanged();
    void addingLinesKeepsTheCatalogue();
    void refusedLines_data();
    void refusedLines();

private:
    // Posts the document `number` with the rules taken from `g`; addLine must have been called
    // before, since only stored lines can be posted.
    Status receive(const Globals &g);
    QSqlDatabase m_db;
};

namespace {

// Ties the steps together: init() creates the header under this number, addLine files lines under
// it and receive() posts it.
const QString number = QStringLiteral("RK-20261215-001");

// "sl@jhdj[@warehouse[@model[@code]]]", a model or code of "-" being NULL.
Part partOf(const QString &spec, double &sl, double &jhdj)
{
    const QStringList f = spec.split(u'@');
    sl = f.value(0).toDouble();
    jhdj = f.value(1).toDouble();
    Part p;
    if (f.size() > 2)
        p.ck = f.at(2);
    if (f.size() > 3)
        p.cx = f.at(3) == u"-" ? QString() : f.at(3);
    if (f.size() > 4)
        p.pjbm = f.at(4) == u"-" ? QString() : f.at(4);
    return p;
}

} // namespace

// Qt Test runs this before each test function and again before each data row, so no case sees
// stock or lines left by another.
void TestReceiving::init()
{
    m_db = freshDb();
    QVERIFY(addHeader(m_db, number, QStringLiteral("1")));
}

Status TestReceiving::receive(const Globals &g)
{
    return inTransaction(m_db, [&]() -> Status {
        // The date given here is the one linesArePostedWithTheirRow expects back in zvdate; change
        // both together.
        return Status::from(receiving::receiveDocument(m_db, g.ShopCode, receiving::Rules::of(g),
                                                       number, QStringLiteral("2026-12-15")));
    });
}

void TestReceiving::matchingStandardIsReadNotRun_data()
{
    QTest::addColumn<QString>("rkbz");
    // Names must be listed in the order code, model, origin, because the test joins the flags in
    // that order before comparing.
    QTest::addColumn<QString>("named"); // code, model, origin
    QTest::newRow("full") << fullStandard << "pjbm cx cd";
    QTest::newRow("name and warehouse only")
        << "a.pjmc=b.pjmc and a.ck=b.ck and a.oper_zv=b.oper_zv"
        << "";
    QTest::newRow("model left out") << "a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cd=b.cd and "
                                       "a.ck=b.ck and a.oper_zv=b.oper_zv"
                                    << "pjbm cd";
    // The statement after the semicolon is ignored and the two comparisons before it still count:
    // neither code, model nor origin is switched on.
    QTest::newRow("SQL in the text is never run")
        << "a.pjmc=b.pjmc and a.ck=b.ck; DELETE FROM Stock; --"
        << "";
    // With no known comparison in the text, parsing falls back to the strictest matching instead
    // of matching everything.
    QTest::newRow("unreadable text is the full standard") << "1=1"
                                                          << "pjbm cx cd";
}

void TestReceiving::matchingStandardIsReadNotRun()
{
    QFETCH(QString, rkbz);
    QFETCH(QString, named);
    const auto s = receiving::MatchingStandard::parse(rkbz);
    QStringList got;
    if (s.code)
        got << QStringLiteral("pjbm");
    if (s.model)
        got << QStringLiteral("cx");
    if (s.origin)
        got << QStringLiteral("cd");
    QCOMPARE(got.join(u' '), named);
    // Holds for the fallback text as well as for the rows that name a.ck=b.ck.
    QVERIFY(s.warehouse);
}

// Each row gives the price standard, the matching standard, the stock before, the lines in the
// order they are added, and the expected stock. Expected prices have two decimals, and the
// warehouse is written only where it is not 总仓.
void TestReceiving::standards_data()
{
    QTest::addColumn<QString>("rkjg");
    QTest::addColumn<QString>("rkbz");
    QTest::addColumn<QStringList>("stock"); // rows before
    QTest::addColumn<QStringList>("lines"); // receipt lines
    QTest::addColumn<QStringList>("after"); // rows after, "sl@jhdj[ warehouse]"
    const QString full = fullStandard;
    const QString noModel = QStringLiteral("a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cd=b.cd and "
                                           "a.ck=b.ck and a.oper_zv=b.oper_zv");

    // (10 × 5 + 10 × 6) / 20 = 5.50. The next two rows use the same stock and line, so only the
    // price standard makes the difference.
    QTest::newRow("JJ averages") << "JJ" << full << QStringList{"10@5"} << QStringList{"10@6"}
                                 << QStringList{"20@5.50"};
    QTest::newRow("XR keeps the price")
        << "XR" << full << QStringList{"10@5"} << QStringList{"10@6"} << QStringList{"20@5.00"};
    QTest::newRow("HR takes the new price")
        << "HR" << full << QStringList{"10@5"} << QStringList{"10@6"} << QStringList{"20@6.00"};
    // Under FJ the price is part of the match: 6 does not find the row at 5, so that row stays
    // untouched and a second one is made.
    QTest::newRow("FJ at another price: new row")
        << "FJ" << full << QStringList{"10@5"} << QStringList{"10@6"}
        << QStringList{"10@5.00", "10@6.00"};
    QTest::newRow("FJ at the same price")
        << "FJ" << full << QStringList{"10@5"} << QStringList{"10@5"} << QStringList{"20@5.00"};
    QTest::newRow("unknown standard is FJ")
        << "??" << full << QStringList{"10@5"} << QStringList{"10@6"}
        << QStringList{"10@5.00", "10@6.00"};
    QTest::newRow("another warehouse: new row")
        << "JJ" << full << QStringList{"10@5"} << QStringList{"10@6@B仓"}
        << QStringList{"10@5.00", "10@6.00 B仓"};
    // -10 + 10 leaves 0, and an average would divide by that 0, so the old price 5 has to stay.
    QTest::newRow("JJ onto -10: quantity 0 keeps the price")
        << "JJ" << full << QStringList{"-10@5"} << QStringList{"10@6"} << QStringList{"0@5.00"};
    QTest::newRow("JJ, 0 received on an empty row keeps the price")
        << "JJ" << full << QStringList{"0@5"} << QStringList{"0@6"} << QStringList{"0@5.00"};
    // Lines at different prices form separate groups, yet both count: (50 + 60 + 80) / 30 = 6.33.
    QTest::newRow("JJ, two groups onto one row average together")
        << "JJ" << full << QStringList{"10@5"} << QStringList{"10@6", "10@8"}
        << QStringList{"30@6.33"};
    // The dearer line is added first, so 6.00 shows that the last group decides and not the
    // highest price.
    QTest::newRow("HR, two groups: the last group's price")
        << "HR" << full << QStringList{"10@5"} << QStringList{"10@8", "10@6"}
        << QStringList{"30@6.00"};
    // Two rows match equally well. Only the first changes, to 20 at 5.50; the second keeps 10 at
    // 5.00, so the quantity is not added twice.
    QTest::newRow("duplicate rows: the lowest id takes it")
        << "JJ" << full << QStringList{"10@5", "10@5"} << QStringList{"10@6"}
        << QStringList{"20@5.50", "10@5.00"};
    // With nothing to match, the two prices still share one new row: (50 + 60) / 20 = 5.50.
    QTest::newRow("no row: one new row for the part, averaged")
        << "JJ" << full << QStringList{} << QStringList{"10@5", "10@6"} << QStringList{"20@5.50"};
    // The lines at 5 are summed to 10 + 5 = 15 although the line at 6 stands between them, so
    // grouping goes by price and not by neighbouring lines.
    QTest::newRow("no row, FJ: a row per price")
        << "FJ" << full << QStringList{} << QStringList{"10@5", "10@6", "5@5"}
        << QStringList{"15@5.00", "10@6.00"};
    QTest::newRow("a zero-quantity line makes a row of 0")
        << "JJ" << full << QStringList{} << QStringList{"0@6"} << QStringList{"0@6.00"};
    // The stock row has NULL and the line an empty text. A plain SQL comparison of the two is
    // never true, so posting has to treat them as equal or it would make a second row.
    QTest::newRow("no model matches a NULL model")
        << "JJ" << full << QStringList{"10@5@总仓@-"} << QStringList{"10@6@总仓@"}
        << QStringList{"20@5.50"};
    QTest::newRow("no code matches a NULL code")
        << "JJ" << full << QStringList{"10@5@总仓@@-"} << QStringList{"10@6@总仓@@"}
        << QStringList{"20@5.50"};
    QTest::newRow("another code: new row")
        << "JJ" << full << QStringList{"10@5@总仓@@X-1"} << QStringList{"10@6@总仓@@X-2"}
        << QStringList{"10@5.00", "10@6.00"};
    // The lines come in the opposite order to the rows, so pairing by position would fail: X-1
    // gives (70 + 60) / 20 = 6.50 and the uncoded part (50 + 60) / 20 = 5.50.
    QTest::newRow("coded and uncoded lines each find their row")
        << "JJ" << full << QStringList{"10@5@总仓@@-", "10@7@总仓@@X-1"}
        << QStringList{"10@6@总仓@@X-1", "10@6@总仓@@"} << QStringList{"20@5.50", "20@6.50"};
    // This row and the next share stock and line; only dropping a.cx=b.cx from the standard lets
    // the 捷达 row take the line.
    QTest::newRow("standard without model: another model matches")
        << "JJ" << noModel << QStringList{"10@5@总仓@捷达"} << QStringList{"10@6"}
        << QStringList{"20@5.50"};
    QTest::newRow("full standard: another model is a new row")
        << "JJ" << full << QStringList{"10@5@总仓@捷达"} << QStringList{"10@6"}
        << QStringList{"10@5.00", "10@6.00"};
}

void TestReceiving::standards()
{
    QFETCH(QString, rkjg);
    QFETCH(QString, rkbz);
    QFETCH(QStringList, stock);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, after);
    const Globals g = client(rkjg, rkbz);
    for (const QString &row : stock) {
        // Left unset because partOf fills both through its references; it has to run before they
        // are used.
        double sl, jhdj;
        const Part p = partOf(row, sl, jhdj);
        QVERIFY(addStock(m_db, p, sl, jhdj));
    }
    for (const QString &line : lines) {
        double sl, jhdj;
        const Part p = partOf(line, sl, jhdj);
        QVERIFY(addLine(m_db, g, number, p, sl, jhdj));
    }
    SHOP_VERIFY_OK(receive(g));
    QCOMPARE(stockRows(m_db), after);
    // Counts the lines not marked as posted, so a correct stock total alone does not pass the
    // case.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT COUNT(*) FROM StorageList WHERE kd_bs <> '1'")).toInt(),
        0);
}

// Posts one line that finds a stock row and one that needs a new row, then follows glid_kc from
// each line to its row in Stock.
void TestReceiving::linesArePostedWithTheirRow()
{
    const Globals g = client(QStringLiteral("JJ"));
    const qint64 row = addStock(m_db, Part{}, 10, 5);
    const qint64 matched = addLine(m_db, g, number, Part{}, 4, 6);
    Part other;
    other.pjmc = QStringLiteral("机油滤清器");
    const qint64 fresh = addLine(m_db, g, number, other, 3, 2);
    SHOP_VERIFY_OK(receive(g));
    const auto line = [&](qint64 id) {
        return rowsOf(m_db,
                      QStringLiteral("SELECT kd_bs, zvdate, sl_s FROM StorageList WHERE id = ?"),
                      {id})
            .join(u';');
    };
    QCOMPARE(line(matched), QStringLiteral("kd_bs=1|zvdate=2026-12-15|sl_s=4"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT glid_kc FROM StorageList WHERE id = ?"), {matched})
                 .toLongLong(),
             row);
    const qint64 made =
        value(m_db, QStringLiteral("SELECT glid_kc FROM StorageList WHERE id = ?"), {fresh})
            .toLongLong();
    // A glid_kc left NULL would read as 0, hence the second check.
    QVERIFY(made != row && made != 0);
    // The new row carries the line's prices, limits and unit.
    QCOMPARE(
        rowsOf(m_db,
               QStringLiteral("SELECT pjmc, dw, sl, jhdj, xsdj, kcsx, kcxx FROM Stock WHERE "
                              "id = ?"),
               {made}),
        QStringList{QStringLiteral("pjmc=机油滤清器|dw=套|sl=3|jhdj=2|xsdj=3|kcsx=50|kcxx=1")});
    // Receiving again finds nothing left to post.
    SHOP_VERIFY_OK(receive(g));
    // (10 × 5 + 4 × 6) / 14 = 5.29. Had the second call posted again, the quantities would be 18
    // and 6.
    QCOMPARE(stockRows(m_db), (QStringList{"14@5.29", "3@2.00"}));
}

// Follows one stock row through posting, editing and deleting a line: 10 + 10 = 20, then 17, then
// 10 again. The XR standard keeps the price out of the picture.
void TestReceiving::postedLinesMoveStockWhenChanged()
{
    const Globals g = client(QStringLiteral("XR"));
    const qint64 row = addStock(m_db, Part{}, 10, 5);
    const qint64 id = addLine(m_db, g, number, Part{}, 10, 5);
    SHOP_VERIFY_OK(receive(g));
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             20.0);

    ReceiptLine edited;
    edited.id = id;
    edited.pjmc = QStringLiteral("刹车片");
    edited.ck = QStringLiteral("总仓");
    // The line was posted with 10, so changing it to 7 takes the difference of 3 back out of
    // stock: 20 - 3 = 17. sl_s must follow to 7, because it records what the line has put into
    // stock.
    edited.sl = 7;
    edited.jhdj = 5;
    SHOP_VERIFY_OK(receipt_line_edit(m_db, g, number, edited));
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             17.0);
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT sl_s FROM StorageList WHERE id = ?"), {id}).toDouble(),
        7.0);
    // Takes back the 7 now posted, not the 10 first received: 17 - 7 = 10.
    SHOP_VERIFY_OK(receipt_line_delete(m_db, g, number, id));
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             10.0);

    // An unposted line moves nothing.
    const qint64 open = addLine(m_db, g, number, Part{}, 2, 5);
    SHOP_VERIFY_OK(receipt_line_delete(m_db, g, number, open));
    QCOMPARE(value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(),
             10.0);
    // The line is already gone, so deleting it a second time has to report an error instead of
    // passing silently.
    QVERIFY(!receipt_line_delete(m_db, g, number, open).ok());
}

void TestReceiving::addingLinesKeepsTheCatalogue()
{
    const Globals g = client();
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO Attributes (pjbm, pjmc, cx, cd, ck, oper_zv) "
                                     "VALUES ('BRK-01', '刹车片', '桑塔纳', '上海', 'B仓', ?)"),
                      {schema::shopCode()})
                .ok());
    // Known part in another warehouse: the catalogue ignores the warehouse.
    QVERIFY(addLine(m_db, g, number, Part{}, 1, 5));
    Part other;
    other.pjmc = QStringLiteral("火花塞");
    other.cx.clear();
    QVERIFY(addLine(m_db, g, number, other, 1, 5));
    QVERIFY(addLine(m_db, g, number, other, 2, 6)); // the same new part again
    // Three added lines leave two catalogue rows. The known part keeps its 0, and 火花塞 still has 1
    // after the second line of 2, so an existing entry is not updated.
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT pjmc, sl FROM Attributes ORDER BY id")),
             (QStringList{"pjmc=刹车片|sl=0", "pjmc=火花塞|sl=1"}));
}

void TestReceiving::refusedLines_data()
{
    // Selects what the test spoils; "amount" is no column but stands for the product of quantity
    // and price.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "pjmc"
                             << "【配件名称】不能为空！";
    QTest::newRow("no warehouse") << "ck"
                                  << "【仓库】不能为空！";
    QTest::newRow("infinite price") << "jhdj"
                                    << "超出范围";
    QTest::newRow("amount beyond bounds") << "amount"
                                          << "超出范围";
}

void TestReceiving::refusedLines()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    ReceiptLine line;
    // Starts from a line with name and warehouse filled in, so that the one thing spoilt below
    // causes the refusal.
    line.pjmc = QStringLiteral("刹车片");
    line.ck = QStringLiteral("总仓");
    if (field == u"pjmc")
        line.pjmc = QStringLiteral("  ");
    else if (field == u"ck")
        line.ck.clear();
    else if (field == u"jhdj")
        line.jhdj = qInf();
    else { // each price within bounds, the quantity times the price not
        // 1e6 × 1e5 = 1e11, so checking quantity and price one by one is not enough.
        line.sl = 1e6;
        line.jhdj = 1e5;
    }
    auto added = receipt_line_add(m_db, client(), number, line);
    QVERIFY(!added.ok());
    QVERIFY2(added.error().contains(message), qPrintable(added.error()));
    // A refusal must come before anything is stored.
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StorageList")).toInt(), 0);
}

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after its definition
// or the meta-object code is missing at link time.
SHOP_DB_TEST_MAIN(TestReceiving)
#include "tst_receiving.moc"
