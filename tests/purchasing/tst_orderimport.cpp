/*
 * Checks how order lines move into a receipt, by calling the import functions directly and reading
 * the tables afterwards. Before each test, init builds an empty receipt whose lock is held and an
 * unlocked order with two lines. The tests then import, and compare the receipt's lines, the
 * order's transferred and remaining quantities, and the order's lock. A refusal that the user can
 * act on comes back as a successful result with its own kind, while other refusals and database
 * failures come back as errors.
 */
#include "OrderImport.h"
#include "Procedures.h"
#include "PurchaseFixture.h"

#include <QTest>

using namespace purchasefixture;

// Importing purchase-order lines into a receipt: whole and partial transfers, their bookkeeping
// on the order, quantities read again under the order's lock, and the lock released on every
// way out.
class TestOrderImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function, so no test sees rows left by another.
    void init();

    void wholeImport();
    void partialImports();
    void quantityAboveWhatRemainsIsRefused();
    void lockedOrderIsLeftAlone();
    void failureLeavesNothingAndReleasesTheLock();

private:
    QStringList receiptLines() const;
    // Both lines' sl_r and sl_w in one string, then the header's dh_bs, as in
    // "sl_r=4|sl_w=6;sl_r=0|sl_w=5 1".
    QString orderState() const;
    // Looks at the order's lock only, whoever owns it; the receipt's own lock does not count.
    bool lockHeld() const;

    QSqlDatabase m_db;
    Globals m_g = client();
    // Ids of the order's lines, filled by init: the first has 10 pieces at 6, the second 5 at 10.
    qint64 m_lines[2] = {0, 0};
};

namespace {
const QString receipt = QStringLiteral("RK-20261215-001");
const QString order = QStringLiteral("DH-20261210-001");
} // namespace

void TestOrderImport::init()
{
    m_db = freshDb();
    // The receipt starts in state 0 without a supplier, so a supplier found there later must have
    // come from the order.
    QVERIFY(addHeader(m_db, receipt, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, receipt));
    QVERIFY(addHeader(m_db, order, QStringLiteral("4"), QStringLiteral("华南配件")));
    // addHeader does not set these two columns. They get values here so that wholeImport can see
    // them copied to the receipt.
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("UPDATE Storage SET fkfs = '挂帐', fplx = '增值税' WHERE "
                                     "zvcode = ?"),
                      {order})
                .ok());
    m_lines[0] = addLine(m_db, m_g, order, Part{}, 10, 6);
    // Apart from its name this part equals the first one, so pjmc is what tells the two lines
    // apart in the results.
    Part other;
    other.pjmc = QStringLiteral("机油滤清器");
    m_lines[1] = addLine(m_db, m_g, order, other, 5, 10);
    // The order window that wrote the lines is closed: its lock is gone.
    QVERIFY(
        sql::exec(m_db, QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {order}).ok());
}

QStringList TestOrderImport::receiptLines() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT pjmc, sl, jhdj, zvcode_dh, kd_bs FROM StorageList "
                                 "WHERE zvcode = ? ORDER BY id"),
                  {receipt});
}

QString TestOrderImport::orderState() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT sl_r, sl_w FROM StorageList WHERE zvcode = ? ORDER BY id"),
                  {order})
               .join(u';') +
           u' ' +
           value(m_db, QStringLiteral("SELECT dh_bs FROM Storage WHERE zvcode = ?"), {order})
               .toString();
}

bool TestOrderImport::lockHeld() const
{
    return value(m_db, QStringLiteral("SELECT COUNT(*) FROM TempTable WHERE zvcode = ?"), {order})
               .toInt() > 0;
}

void TestOrderImport::wholeImport()
{
    // Three of the ten pieces count as transferred already, so the import must bring 10 - 3 = 7
    // and not the full line.
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE StorageList SET sl_r = 3 WHERE id = ?"),
                      {m_lines[0]})
                .ok());
    auto r = order_import_whole(m_db, m_g, receipt, order);
    SHOP_VERIFY_OK(r);
    QCOMPARE(r->kind, OrderImportOutcome::Kind::Imported);
    QCOMPARE(r->lines, 2);
    QCOMPARE(r->party.name, QStringLiteral("华南配件"));
    QCOMPARE(receiptLines(),
             (QStringList{"pjmc=刹车片|sl=7|jhdj=6|zvcode_dh=" + order + "|kd_bs=0",
                          "pjmc=机油滤清器|sl=5|jhdj=10|zvcode_dh=" + order + "|kd_bs=0"}));
    // Both lines end with everything transferred and nothing remaining, and the order's dh_bs
    // becomes 2.
    QCOMPARE(orderState(), QStringLiteral("sl_r=10|sl_w=0;sl_r=5|sl_w=0 2"));
    // The receipt's header moves from state 0 to 1 and takes over supplier, payment and invoice
    // texts along with the order's number.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT kd_bs, gysmc, fkfs, fplx, zvcode_dh FROM Storage "
                                   "WHERE zvcode = ?"),
                    {receipt}),
             QStringList{"kd_bs=1|gysmc=华南配件|fkfs=挂帐|fplx=增值税|zvcode_dh=" + order});
    // The link runs both ways: the order also records the receipt it went to.
    QCOMPARE(value(m_db, QStringLiteral("SELECT zvcode_dh FROM Storage WHERE zvcode = ?"), {order})
                 .toString(),
             receipt);
    // No line is ever left without a number.
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StorageList WHERE zvcode IS NULL "
                                        "OR zvcode = ''"))
                 .toInt(),
             0);
    QVERIFY(!lockHeld());
    // A wholly transferred order cannot be transferred again.
    QVERIFY(!order_import_whole(m_db, m_g, receipt, order).ok());
    // The refused second import must neither add lines nor keep the order locked.
    QCOMPARE(receiptLines().size(), 2);
    QVERIFY(!lockHeld());
}

void TestOrderImport::partialImports()
{
    // A quantity of 0 beside a positive one means that the line is left out: it gets no receipt
    // line and keeps all 5 pieces remaining.
    auto first =
        order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], 4}, {m_lines[1], 0}});
    SHOP_VERIFY_OK(first);
    QCOMPARE(first->kind, OrderImportOutcome::Kind::Imported);
    QCOMPARE(first->state, QStringLiteral("1"));
    QCOMPARE(receiptLines(),
             QStringList{"pjmc=刹车片|sl=4|jhdj=6|zvcode_dh=" + order + "|kd_bs=0"});
    QCOMPARE(orderState(), QStringLiteral("sl_r=4|sl_w=6;sl_r=0|sl_w=5 1"));
    // With false the function lists lines that still have something to transfer, here 6 and 5
    // pieces. Once the second import takes those, false gives none and true still gives both.
    auto lines = order_lines(m_db, m_g, order, false);
    SHOP_VERIFY_OK(lines);
    QCOMPARE(lines->size(), 2);

    auto second =
        order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], 6}, {m_lines[1], 5}});
    SHOP_VERIFY_OK(second);
    QCOMPARE(second->state, QStringLiteral("2"));
    QCOMPARE(orderState(), QStringLiteral("sl_r=10|sl_w=0;sl_r=5|sl_w=0 2"));
    // The receipt's own dh_bs follows the order's state.
    QCOMPARE(value(m_db, QStringLiteral("SELECT dh_bs FROM Storage WHERE zvcode = ?"), {receipt})
                 .toString(),
             QStringLiteral("2"));
    QCOMPARE(order_lines(m_db, m_g, order, false)->size(), 0);
    QCOMPARE(order_lines(m_db, m_g, order, true)->size(), 2);
    QVERIFY(!lockHeld());
}

void TestOrderImport::quantityAboveWhatRemainsIsRefused()
{
    // Takes 4 of 10, which leaves sl_r at 4 and sl_w at 6.
    SHOP_VERIFY_OK(order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], 4}}));
    const QStringList before = snapshot(m_db);
    // Another computer took 4 more meanwhile: 2 remain where this one still shows 6.
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE StorageList SET sl_r = 8 WHERE id = ?"),
                      {m_lines[0]})
                .ok());
    const QStringList moved = snapshot(m_db);
    // Only sl_r was changed above, so sl_w still says 6. The expected 2 is 10 - 8, which shows
    // that the stored sl_w is not what decides.
    auto r = order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], 6}});
    SHOP_VERIFY_OK(r);
    QCOMPARE(r->kind, OrderImportOutcome::Kind::OverRemaining);
    QCOMPARE(r->lineId, m_lines[0]);
    QCOMPARE(r->remaining, 2.0);
    QCOMPARE(snapshot(m_db), moved);
    // Makes sure the simulated transfer did change the tables; otherwise the comparison above
    // would prove little.
    QVERIFY(before != moved);
    auto zero = order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], 0}});
    QVERIFY(!zero.ok());
    QCOMPARE(zero.error(), ordernotice::nothingChosen());
    // One negative quantity refuses the whole request, although the second line's 3 would fit.
    QVERIFY(
        !order_import_partial(m_db, m_g, receipt, order, {{m_lines[0], -3}, {m_lines[1], 3}}).ok());
    QVERIFY(!lockHeld());
}

void TestOrderImport::lockedOrderIsLeftAlone()
{
    // The lock belongs to another program instance, computer and user, so the import cannot take
    // it for its own.
    auto held = procedures::PR_TempTable_Zvne(m_db, order, m_g.ShopCode,
                                              {QStringLiteral("other-program"),
                                               QStringLiteral("192.168.1.20"),
                                               QStringLiteral("B01"), QStringLiteral("李明")});
    SHOP_VERIFY_OK(held);
    const QStringList before = snapshot(m_db);
    auto r = order_import_whole(m_db, m_g, receipt, order);
    SHOP_VERIFY_OK(r);
    // The notice must name the supplier and the order, so that the user knows which document is in
    // use.
    QCOMPARE(r->kind, OrderImportOutcome::Kind::LockRefused);
    QVERIFY(r->notice.contains(QStringLiteral("华南配件")));
    QVERIFY(r->notice.contains(order));
    QCOMPARE(snapshot(m_db), before);
    // The other program's lock stays.
    QVERIFY(lockHeld());
}

void TestOrderImport::failureLeavesNothingAndReleasesTheLock()
{
    // The import has to update document headers, so this trigger breaks it inside its work and not
    // at the first check.
    QVERIFY(failOn(m_db, QStringLiteral("Storage"), QStringLiteral("UPDATE")));
    const QStringList before = snapshot(m_db);
    auto r = order_import_whole(m_db, m_g, receipt, order);
    // Taken while the trigger is still in place and before the results are judged, so it shows
    // exactly what the failed import left. The lock is checked apart, because snapshot does not
    // read TempTable.
    const QStringList after = snapshot(m_db);
    QVERIFY(dropFailure(m_db, QStringLiteral("Storage")));
    QVERIFY(!r.ok());
    QCOMPARE(after, before);
    QVERIFY(!lockHeld());
}

SHOP_DB_TEST_MAIN(TestOrderImport)
#include "tst_orderimport.moc"
