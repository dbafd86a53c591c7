/*
 * Drives the import calls against a test database and checks what they leave behind, reading rows
 * back as text. initTestCase opens the database once into m_db; init then resets it before each
 * test and each data row and builds the same scene: an open sale locked by client m_g, and a
 * settled, unlocked quotation with two lines whose ids go into m_lines. A test imports, compares
 * the returned outcome, then reads the tables through the small query helpers. Where an import
 * must be refused, a snapshot taken before the call has to equal one taken after it.
 */
#include "DocumentOpen.h"
#include "Documents.h"
#include "LineImport.h"
#include "SalesFixture.h"

#include <QTest>

using namespace salesfixture;

// Importing the lines of a settled quotation into a sale: whole and partial imports, the
// quotation's bookkeeping (己转 / 未转 per line, its import state), quantities read again under
// the quotation's lock, and nothing left half done.
class TestQuotationImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void partialThenRest();
    void wholeAfterPartialTakesWhatRemains();
    void typedQuantities_data();
    void typedQuantities();
    void secondClientIsToldWhatRemains();
    void quotationEditedBelowWhatWasImported();
    void lockedQuotationIsLeftAlone();
    void failureLeavesEverythingAsItWas();
    void placeholderQuotationsAreListed();

private:
    QStringList saleLines(const QString &number = QString()) const;
    QString quotationState() const;
    bool quotationLocked() const;
    QStringList snapshot() const;

    QSqlDatabase m_db;
    Globals m_g = client(QStringLiteral("token-a"));
    // Ids of the quotation's two lines in entry order, written anew by init(): [0] is 10 pieces at
    // 60, [1] is 5 pieces at 30. The remainders the tests expect are counted down from these 10
    // and 5.
    qint64 m_lines[2] = {0, 0};
};

namespace {
const QString sale = QStringLiteral("XS-20261215-001");
const QString quote = QStringLiteral("BJ-20261210-001");
} // namespace

void TestQuotationImport::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("quotationimport"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

void TestQuotationImport::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
    QVERIFY(addHeader(m_db, sale, QStringLiteral("0")));
    QVERIFY(holdLock(m_db, m_g, sale));
    QVERIFY(addHeader(m_db, quote, QStringLiteral("4"), QStringLiteral("宏达汽修")));
    // Contact, phone and payment fields get recognisable values here because partialThenRest
    // expects the import to carry them into the outcome and the sale's header.
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("UPDATE Sales SET lxdh = '13800000000', lxr = '张经理', "
                                     "fkfs = '挂帐', fplx = '普通发票' WHERE zvcode = ?"),
                      {quote})
                .ok());
    const qint64 pads = addStock(m_db, QStringLiteral("刹车片"), 20);
    const qint64 filters = addStock(m_db, QStringLiteral("机油滤清器"), 20);
    m_lines[0] = addLine(m_db, m_g, quote, pads, 10, 60);
    m_lines[1] = addLine(m_db, m_g, quote, filters, 5, 30);
    // The UPDATE below has no WHERE, so it has to run while the quotation's two lines are the only
    // rows in SalesList. The DELETE after it does name the quotation, since the sale's lock in the
    // same table must survive.
    QVERIFY(m_lines[0] > 0 && m_lines[1] > 0);
    // The quotation was settled and its window closed: its lock is gone.
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE SalesList SET kd_bs = '1', sl_s = sl")).ok());
    QVERIFY(
        sql::exec(m_db, QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {quote}).ok());
}

QStringList TestQuotationImport::saleLines(const QString &number) const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT sl, sl_th, xsdj, zvcode_bj, kd_bs FROM SalesList "
                                 "WHERE zvcode = ? ORDER BY id"),
                  {number.isEmpty() ? sale : number});
}

// Puts the whole bookkeeping into one string: both lines in entry order joined by a semicolon,
// then a space and the header's bj_bs. "sl_r=4|sl_w=6;sl_r=0|sl_w=5 1" reads as 4 of 10 taken,
// nothing of the 5 taken, partly imported.
QString TestQuotationImport::quotationState() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT sl_r, sl_w FROM SalesList WHERE zvcode = ? ORDER BY id"),
                  {quote})
               .join(u';') +
           u' ' +
           value(m_db, QStringLiteral("SELECT bj_bs FROM Sales WHERE zvcode = ?"), {quote})
               .toString();
}

// Counts lock rows whoever holds them, so true says that some client has the quotation, not which
// one.
bool TestQuotationImport::quotationLocked() const
{
    return value(m_db, QStringLiteral("SELECT COUNT(*) FROM TempTable WHERE zvcode = ?"), {quote})
               .toInt() > 0;
}

// Lines first, then headers, each by id, so equal contents give equal lists. Locks are not part of
// it, which is why tests check quotationLocked() separately.
QStringList TestQuotationImport::snapshot() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT zvcode, sl, sl_r, sl_b FROM SalesList ORDER BY id")) +
           rowsOf(m_db, QStringLiteral("SELECT zvcode, kd_bs, bj_bs, zvcode_bj, khmc FROM Sales "
                                       "ORDER BY id"));
}

void TestQuotationImport::partialThenRest()
{
    auto first = import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 4}});
    SHOP_VERIFY_OK(first);
    QCOMPARE(first->kind, ImportOutcome::Kind::Imported);
    QCOMPARE(first->state, QStringLiteral("1"));
    QCOMPARE(first->party.name, QStringLiteral("宏达汽修"));
    QCOMPARE(first->party.phone, QStringLiteral("13800000000"));
    QCOMPARE(saleLines(), QStringList{"sl=4|sl_th=4|xsdj=60|zvcode_bj=" + quote + "|kd_bs=0"});
    QCOMPARE(quotationState(), QStringLiteral("sl_r=4|sl_w=6;sl_r=0|sl_w=5 1"));
    // The sale's header started at kd_bs 0 without a customer; the first import moves it to 1,
    // copies party and payment terms from the quotation and notes the quotation's number.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT kd_bs, khmc, lxr, fkfs, fplx, zvcode_bj, bj_bs FROM "
                                   "Sales WHERE zvcode = ?"),
                    {sale}),
             QStringList{"kd_bs=1|khmc=宏达汽修|lxr=张经理|fkfs=挂帐|fplx=普通发票|zvcode_bj=" +
                         quote + "|bj_bs=1"});

    // Still offered for import, marked as partly imported.
    const SqlStatement listed = sources_to_import(engineOf(m_db), m_g, quotation_source(), {});
    // The statement and its values are kept and run again after the second import, when state 2
    // must have taken the quotation off the list.
    QCOMPARE(rowsOf(m_db, listed.statement, listed.values).size(), 1);
    QVERIFY(rowsOf(m_db, listed.statement, listed.values).first().contains(u"bj_bs=1"));

    // Asks for exactly what is left: 10 - 4 = 6 of the first line and the untouched 5 of the
    // second. The 6 pieces become a sale line of their own instead of raising the earlier 4, hence
    // three lines below.
    auto second = import_partial(m_db, m_g, quotation_source(), sale, quote,
                                 {{m_lines[0], 6}, {m_lines[1], 5}});
    SHOP_VERIFY_OK(second);
    QCOMPARE(second->state, QStringLiteral("2"));
    QCOMPARE(quotationState(), QStringLiteral("sl_r=10|sl_w=0;sl_r=5|sl_w=0 2"));
    QCOMPARE(saleLines().size(), 3);
    QVERIFY(rowsOf(m_db, listed.statement, listed.values).isEmpty());
    QVERIFY(!quotationLocked());
    // The quotation itself is still what it was: settled, no stock moved.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {quote}).toString(),
        QStringLiteral("4"));
}

void TestQuotationImport::wholeAfterPartialTakesWhatRemains()
{
    SHOP_VERIFY_OK(import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 4}}));
    auto whole = import_whole(m_db, m_g, quotation_source(), sale, quote);
    SHOP_VERIFY_OK(whole);
    // Counts the lines this call wrote, 6 and 5 pieces, not the three the sale holds by now.
    QCOMPARE(whole->lines, 2);
    QCOMPARE(saleLines(), (QStringList{"sl=4|sl_th=4|xsdj=60|zvcode_bj=" + quote + "|kd_bs=0",
                                       "sl=6|sl_th=6|xsdj=60|zvcode_bj=" + quote + "|kd_bs=0",
                                       "sl=5|sl_th=5|xsdj=30|zvcode_bj=" + quote + "|kd_bs=0"}));
    QCOMPARE(quotationState(), QStringLiteral("sl_r=10|sl_w=0;sl_r=5|sl_w=0 2"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT zvcode_bj FROM Sales WHERE zvcode = ?"), {quote})
                 .toString(),
             sale);
    // No line is ever left without a number.
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM SalesList WHERE zvcode IS NULL OR "
                                        "zvcode = ''"))
                 .toInt(),
             0);
}

void TestQuotationImport::typedQuantities_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("error"); // "" imports
    QTest::addColumn<QString>("state");

    // One bad quantity refuses the whole request: the valid 3 for the second line must not be
    // imported either.
    QTest::newRow("negative refused") << -3.0 << 3.0 << "本次转入数量无效！"
                                      << "";
    QTest::newRow("all zero refused") << 0.0 << 0.0 << "本次转入数量全部为零，不能转入销售单！"
                                      << "";
    // A zero next to a positive quantity is no error; that line is passed over and gets no sale
    // line.
    QTest::newRow("one line in part") << 6.0 << 0.0 << ""
                                      << "sl_r=6|sl_w=4;sl_r=0|sl_w=5 1";
    // The second line is used up (5 of 5), yet the state stays 1 because the first still has 5 of
    // its 10 left.
    QTest::newRow("both lines in part") << 5.0 << 5.0 << ""
                                        << "sl_r=5|sl_w=5;sl_r=5|sl_w=0 1";
}

void TestQuotationImport::typedQuantities()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QString, error);
    QFETCH(QString, state);
    const QStringList before = snapshot();
    auto r = import_partial(m_db, m_g, quotation_source(), sale, quote,
                            {{m_lines[0], first}, {m_lines[1], second}});
    // Invalid input comes back as an error with a message. A request above the remainder, as in
    // secondClientIsToldWhatRemains, is instead a successful result with its own kind.
    if (!error.isEmpty()) {
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), error);
        QCOMPARE(snapshot(), before);
        return;
    }
    SHOP_VERIFY_OK(r);
    QCOMPARE(quotationState(), state);
    QCOMPARE(saleLines().size(), (first > 0 ? 1 : 0) + (second > 0 ? 1 : 0));
}

void TestQuotationImport::secondClientIsToldWhatRemains()
{
    // Two computers list the quotation at once; one imports 8, the other then asks for 5.
    const Globals other = client(QStringLiteral("token-b"), QStringLiteral("A02"));
    const QString otherSale = QStringLiteral("XS-20261215-002");
    QVERIFY(addHeader(m_db, otherSale, QStringLiteral("0")));
    // The second client works on its own sale and must hold that sale's lock, because an import
    // into a sale locked by someone else fails.
    QVERIFY(holdLock(m_db, other, otherSale));

    SHOP_VERIFY_OK(import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 8}}));
    const QStringList before = snapshot();
    auto late =
        import_partial(m_db, other, quotation_source(), otherSale, quote, {{m_lines[0], 5}});
    SHOP_VERIFY_OK(late);
    // 10 - 8 leaves 2, fewer than the 5 asked for. The request is refused as a whole, not cut down
    // to 2, and the outcome names the line and the remainder so the caller can show them.
    QCOMPARE(late->kind, ImportOutcome::Kind::OverRemaining);
    QCOMPARE(late->lineId, m_lines[0]);
    QCOMPARE(late->remaining, 2.0);
    QCOMPARE(snapshot(), before);
    QCOMPARE(quotationState(), QStringLiteral("sl_r=8|sl_w=2;sl_r=0|sl_w=5 1"));
    QVERIFY(!quotationLocked());
}

void TestQuotationImport::quotationEditedBelowWhatWasImported()
{
    SHOP_VERIFY_OK(import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 8}}));
    // The quotation's line is cut to 6 pieces afterwards: nothing is left of it.
    QVERIFY(
        sql::exec(m_db, QStringLiteral("UPDATE SalesList SET sl = 6 WHERE id = ?"), {m_lines[0]})
            .ok());
    auto listed = import_lines(m_db, m_g, quotation_source(), quote, false);
    SHOP_VERIFY_OK(listed);
    QCOMPARE(listed->size(), 1);
    QCOMPARE(listed->first().id, m_lines[1]);
    // 6 - 8 would be -2, but the remainder reported to the caller stops at 0, so even a single
    // piece is too many.
    auto refused = import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 1}});
    SHOP_VERIFY_OK(refused);
    QCOMPARE(refused->kind, ImportOutcome::Kind::OverRemaining);
    QCOMPARE(refused->remaining, 0.0);

    // Passes over the overdrawn line and copies just the second. By the end the first line's
    // stored sl_w, 2 after the first import, has become 6 - 8 = -2, and with nothing left to take
    // the state is 2.
    auto whole = import_whole(m_db, m_g, quotation_source(), sale, quote);
    SHOP_VERIFY_OK(whole);
    QCOMPARE(whole->lines, 1);
    QCOMPARE(saleLines(), (QStringList{"sl=8|sl_th=8|xsdj=60|zvcode_bj=" + quote + "|kd_bs=0",
                                       "sl=5|sl_th=5|xsdj=30|zvcode_bj=" + quote + "|kd_bs=0"}));
    // What was imported stays recorded; nothing negative is ever copied.
    QCOMPARE(quotationState(), QStringLiteral("sl_r=8|sl_w=-2;sl_r=5|sl_w=0 2"));
}

void TestQuotationImport::lockedQuotationIsLeftAlone()
{
    const Globals other = client(QStringLiteral("token-b"), QStringLiteral("A02"));
    QVERIFY(holdLock(m_db, other, quote));
    const QStringList before = snapshot();
    auto r = import_whole(m_db, m_g, quotation_source(), sale, quote);
    // A lock held elsewhere is an ordinary outcome, not an error: the call succeeds and carries a
    // notice naming the customer and the quotation.
    SHOP_VERIFY_OK(r);
    QCOMPARE(r->kind, ImportOutcome::Kind::LockRefused);
    QVERIFY(r->notice.contains(QStringLiteral("宏达汽修")));
    QVERIFY(r->notice.contains(quote));
    QCOMPARE(snapshot(), before);
    // The other computer keeps its lock.
    QVERIFY(quotationLocked());
}

void TestQuotationImport::failureLeavesEverythingAsItWas()
{
    // This computer lost the sale's lock to another one: the import writes nothing, and the
    // quotation's lock is given back.
    const Globals other = client(QStringLiteral("token-b"), QStringLiteral("A02"));
    QVERIFY(sql::exec(m_db, QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {sale}).ok());
    QVERIFY(holdLock(m_db, other, sale));
    const QStringList before = snapshot();
    QVERIFY(!import_partial(m_db, m_g, quotation_source(), sale, quote, {{m_lines[0], 4}}).ok());
    QVERIFY(!import_whole(m_db, m_g, quotation_source(), sale, quote).ok());
    QCOMPARE(snapshot(), before);
    QVERIFY(!quotationLocked());

    // A quotation no longer settled (reopened and voided meanwhile) is refused as well.
    QVERIFY(sql::exec(m_db, QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {sale}).ok());
    // The sale's lock goes back to this client first, so that the quotation's changed kd_bs is the
    // one thing left to refuse the import.
    QVERIFY(holdLock(m_db, m_g, sale));
    QVERIFY(
        sql::exec(m_db, QStringLiteral("UPDATE Sales SET kd_bs = '1' WHERE zvcode = ?"), {quote})
            .ok());
    // A new snapshot is needed because the UPDATE above changed kd_bs, a column snapshot()
    // includes.
    const QStringList reopened = snapshot();
    QVERIFY(!import_whole(m_db, m_g, quotation_source(), sale, quote).ok());
    QCOMPARE(snapshot(), reopened);
    QVERIFY(!quotationLocked());
}

void TestQuotationImport::placeholderQuotationsAreListed()
{
    // A header written by the number reservation has no state of its own yet.
    QVERIFY(
        sql::exec(m_db, QStringLiteral("UPDATE Sales SET bj_bs = NULL WHERE zvcode = ?"), {quote})
            .ok());
    // In SQL a comparison with NULL is not true, so a plain condition on bj_bs would drop this
    // row. It has to be listed, found by part of its party name, and shown as bj_bs=0.
    OpenSearch byName;
    byName.party = QStringLiteral("宏达");
    const SqlStatement listed = sources_to_import(engineOf(m_db), m_g, quotation_source(), byName);
    QCOMPARE(rowsOf(m_db, listed.statement, listed.values).size(), 1);
    QVERIFY(rowsOf(m_db, listed.statement, listed.values).first().contains(u"bj_bs=0"));
    // A hostile name is a value like any other.
    byName.party = QStringLiteral("' OR 1=1 --");
    const SqlStatement hostile = sources_to_import(engineOf(m_db), m_g, quotation_source(), byName);
    QVERIFY(rowsOf(m_db, hostile.statement, hostile.values).isEmpty());
}

// The .moc include has to follow: the class with Q_OBJECT is declared in this .cpp, and its
// meta-object code, through which QTest finds the slots, is generated into that file.
SHOP_DB_TEST_MAIN(TestQuotationImport)
#include "tst_quotationimport.moc"
