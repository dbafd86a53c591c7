/*
 * Calls the damage, transfer, undo and delete functions directly on a test database and compares
 * the rows they leave with the state before. One database serves the whole class: initTestCase()
 * creates it with its warehouse list, and init() resets it before a test function or data row
 * runs. A typical test adds a row, builds a request with input(), runs the movement and reads the
 * stock and the record back. Two outcomes are kept apart: a Result that is not ok means the call
 * itself failed, while an ok reply with done false is a refusal that carries a message.
 */
#include "../purchasing/PurchaseFixture.h"
#include "IntegrityCheck.h"
#include "StockMoves.h"

#include <QTest>

#include <algorithm>
#include <latch>
#include <thread>

using namespace purchasefixture;

// Damage and warehouse transfer: the movements with their refusals, their undo (also when a row
// it needs is gone), the quantity checked against the row as it is when the change is made, and
// nothing half done when a step fails.
class TestStockMoves : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void moves_data();
    void moves();
    void costKeptAsStored();
    void undoWithRowGone_data();
    void undoWithRowGone();
    void olderTransferRecords();
    void staleQuantityRefused();
    void concurrentMovesTakeOnlyWhatIsThere();
    void failedStepLeavesNothing_data();
    void failedStepLeavesNothing();
    void deleteKeepsStock();
    void approversAndTargets();

private:
    qint64 addRow(const QString &ck, double sl, double jhdj);
    StockMoveInput input(qint64 id, const QString &quantity, const QString &target = {}) const;
    double sl(qint64 id);
    int count(const QString &statement, const QVariantList &values = {});
    double partTotal();
    QStringList together(const QList<std::pair<StockMoveKind, StockMoveInput>> &moves);

    // The connection of the main thread. A Qt database connection may be used only in the thread
    // that made it, so together() opens separate ones.
    QSqlDatabase m_db;
    // Lets staleQuantityRefused() and together() open further connections to the same database.
    QString m_dbName;
    // Assigned once in initTestCase(); the threads of together() share it, so it must not be
    // changed while they run.
    Globals m_g;
};

void TestStockMoves::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("stockmoves"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    m_dbName = testdb::lastDatabaseName();
    m_g = client();
    // A库, B库 and C库 are the warehouses a transfer may name; X库 is left out on purpose for the
    // refusal in moves_data(). These rows are entered once, before the resets, so the tests count
    // on testdb::reset() leaving them in place.
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES ('仓库', 'A库', ?), "
                       "('仓库', 'B库', ?), ('仓库', 'C库', ?), ('产地', '上海', ?)"),
        {m_g.ShopCode, m_g.ShopCode, m_g.ShopCode, m_g.ShopCode}));
}

// Qt Test runs this before each data row as well, so a case can count whole tables without finding
// rows of the one before.
void TestStockMoves::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

// Apart from warehouse, quantity and cost the rows are the same part. partTotal() relies on that,
// and so do the transfers that are expected to land in a row already there.
qint64 TestStockMoves::addRow(const QString &ck, double quantity, double jhdj)
{
    Part p;
    p.ck = ck;
    return addStock(m_db, p, quantity, jhdj);
}

// Builds a request that passes the checks as long as the caller gives a good quantity and, for a
// transfer, a good target. The date, approver and reason are repeated in the record moves()
// expects, so they have to be changed together. The quantity stays text because the handling of
// input such as "abc" is tested too.
StockMoveInput TestStockMoves::input(qint64 id, const QString &quantity,
                                     const QString &target) const
{
    StockMoveInput in;
    in.stockId = id;
    in.quantity = quantity;
    in.date = QDate(2026, 12, 15);
    in.approver = QStringLiteral("李经理");
    in.reason = QStringLiteral("运输压坏");
    in.target = target;
    return in;
}

// Gives -1 when no row has this id, which tells a removed row from one emptied to 0, as after
// "damage all 5".
double TestStockMoves::sl(qint64 id)
{
    const QVariant v = value(m_db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id});
    return v.isValid() ? v.toDouble() : -1.0;
}

int TestStockMoves::count(const QString &statement, const QVariantList &values)
{
    return value(m_db, statement, values).toInt();
}

// The stock of the test part in every warehouse together.
double TestStockMoves::partTotal()
{
    return value(m_db, QStringLiteral("SELECT SUM(sl) FROM Stock WHERE pjbm = 'BRK-01'"))
        .toDouble();
}

// The cases start from 5 pieces at cost 10 in A库. sourceAfter is checked for all of them,
// receivedAfter and madeRow just for transfers that are done; elsewhere -1 and false fill the
// columns. In "transfer into the row there" the source keeps 5 - 3 = 2 and the row in B库 grows to
// 4 + 3 = 7.
void TestStockMoves::moves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("approver");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("inTarget"); // "" none, "same" same cost, "dearer" other cost
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("sourceAfter");
    QTest::addColumn<double>("receivedAfter"); // the row that took the quantity in
    QTest::addColumn<bool>("madeRow");

    const QString damaged = QStringLiteral("配件报损成功，请注意库存变化！");
    const QString moved = QStringLiteral("配件调仓成功，请注意库存变化！");
    const QString boss = QStringLiteral("李经理");
    // clang-format off
    QTest::newRow("damage 2 of 5") << "damage" << "2" << boss << "" << "" << damaged << 3.0 << -1.0 << false;
    QTest::newRow("damage all 5") << "damage" << "5" << boss << "" << "" << damaged << 0.0 << -1.0 << false;
    QTest::newRow("damage 6 of 5") << "damage" << "6" << boss << "" << ""
        << "【报损数量】不能大于库存数量！" << 5.0 << -1.0 << false;
    QTest::newRow("damage 0") << "damage" << "0" << boss << "" << ""
        << "【报损数量】不能为零！" << 5.0 << -1.0 << false;
    QTest::newRow("damage -1") << "damage" << "-1" << boss << "" << ""
        << "【报损数量】不能为负数！" << 5.0 << -1.0 << false;
    QTest::newRow("damage abc") << "damage" << "abc" << boss << "" << ""
        << "【报损数量】输入格式不正确，只能输入数字！" << 5.0 << -1.0 << false;
    // An approver made of blanks and a tab counts as empty.
    QTest::newRow("damage without approver") << "damage" << "2" << " \t " << "" << ""
        << "【批准人】不能为空！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer into a new row") << "transfer" << "3" << boss << "B库" << ""
        << moved << 2.0 << 3.0 << true;
    QTest::newRow("transfer into the row there") << "transfer" << "3" << boss << "B库" << "same"
        << moved << 2.0 << 7.0 << false;
    // The row in B库 costs 11 and the moved pieces 10, so they must not be merged: a new row takes
    // the 3 and the dearer one keeps its 4.
    QTest::newRow("transfer beside a dearer row") << "transfer" << "3" << boss << "B库" << "dearer"
        << moved << 2.0 << 3.0 << true;
    QTest::newRow("transfer 6 of 5") << "transfer" << "6" << boss << "B库" << ""
        << "【调入数量】不能大于库存数量！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer 0") << "transfer" << "0" << boss << "B库" << ""
        << "【调入数量】不能为零！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer without approver") << "transfer" << "1" << "" << "B库" << ""
        << "【批准人】不能为空！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer to no warehouse") << "transfer" << "1" << boss << "" << ""
        << "【调入仓库】不能为空！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer to its own warehouse") << "transfer" << "1" << boss << "A库" << ""
        << "【调入仓库】不能是配件所在的仓库！" << 5.0 << -1.0 << false;
    QTest::newRow("transfer to an unknown warehouse") << "transfer" << "1" << boss << "X库" << ""
        << "仓库【X库】不在仓库列表中，请从列表中选择【调入仓库】！" << 5.0 << -1.0 << false;
    // clang-format on
}

// Runs a case through its whole life: the movement, then either proof that a refusal wrote
// nothing, or the record, the stock, the undo and a second undo. Damage and transfer share the
// path and differ in table, column names and messages.
void TestStockMoves::moves()
{
    QFETCH(QString, kind);
    QFETCH(QString, quantity);
    QFETCH(QString, approver);
    QFETCH(QString, target);
    QFETCH(QString, inTarget);
    QFETCH(QString, message);
    QFETCH(double, sourceAfter);
    QFETCH(double, receivedAfter);
    QFETCH(bool, madeRow);

    const bool damage = kind == u"damage";
    const StockMoveKind k = damage ? StockMoveKind::Damage : StockMoveKind::Transfer;
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    // 0 stands for no row in B库. No row has that id, so the comparison with the receiving row
    // further down also works when the transfer made a new one.
    const qint64 there =
        inTarget.isEmpty() ? 0 : addRow(QStringLiteral("B库"), 4, inTarget == u"same" ? 10 : 11);
    // Taken after both rows are in and before the movement, so that later differences come from
    // the movement or its undo alone.
    const double totalBefore = partTotal();
    const int rowsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Stock"));

    StockMoveInput in = input(source, quantity, target);
    in.approver = approver;
    auto reply = damage ? stock_damage(m_db, m_g, in) : stock_transfer(m_db, m_g, in);
    SHOP_VERIFY_OK(reply);
    QCOMPARE(reply->message, message);
    QCOMPARE(sl(source), sourceAfter);
    const QString table = damage ? QStringLiteral("Stock_pjbs") : QStringLiteral("Stock_pjtc");
    // A refusal must show in no table: no record, no added row, the same total, and both counters
    // sl_hjs and sl_tcs still at zero.
    if (!reply->done) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), rowsBefore);
        QCOMPARE(partTotal(), totalBefore);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE sl_hjs <> 0 OR "
                                      "sl_tcs <> 0")),
                 0);
        return;
    }

    // The record keeps what was moved, from where, at the row's cost.
    const double q = quantity.toDouble();
    // rowsOf() gives a row as name=value pairs in the order of the SELECT, so this column list and
    // the expected text below must keep the same order.
    const QStringList record =
        rowsOf(m_db, QStringLiteral(
                         "SELECT zvcode, glid_kc, pjbm, pjmc, cx, cd, ck, dw, jhdj, %1, jhje, %2, "
                         "pzr, czy, bz, oper_zv, oper_no FROM %3")
                         .arg(damage ? QStringLiteral("bssl") : QStringLiteral("trsl"),
                              damage ? QStringLiteral("bsrq") : QStringLiteral("tcrq"), table));
    QCOMPARE(record.size(), 1);
    // Chained arg() calls fill the lowest number still open, so their order matters. For "damage 2
    // of 5" %4 becomes 2 and %5, the amount, 2 * 10 = 20.
    const QString expected =
        QStringLiteral("zvcode=%1|glid_kc=%2|pjbm=BRK-01|pjmc=刹车片|cx=桑塔纳|cd=上海|ck=A库|dw=|"
                       "jhdj=10|%3=%4|jhje=%5|%6=2026-12-15|pzr=李经理|czy=王芳|bz=运输压坏|"
                       "oper_zv=%7|oper_no=A01")
            .arg(damage ? QStringLiteral("BS") : QStringLiteral("TC"))
            .arg(source)
            .arg(damage ? QStringLiteral("bssl") : QStringLiteral("trsl"))
            .arg(q)
            .arg(q * 10)
            .arg(damage ? QStringLiteral("bsrq") : QStringLiteral("tcrq"), m_g.ShopCode);
    QCOMPARE(record.first(), expected);
    QCOMPARE(value(m_db, QStringLiteral("SELECT id FROM ") + table).toLongLong(), reply->recordId);
    // The source row also counts what has left it, in sl_hjs for damage and sl_tcs for transfers.
    // With one movement the counter equals q, and the undo has to bring it back to zero.
    QCOMPARE(value(m_db,
                   QStringLiteral("SELECT %1 FROM Stock WHERE id = ?")
                       .arg(damage ? QStringLiteral("sl_hjs") : QStringLiteral("sl_tcs")),
                   {source})
                 .toDouble(),
             q);

    qint64 received = 0;
    if (damage) {
        QCOMPARE(partTotal(), totalBefore - q);
    } else {
        // Nothing is lost or made by a transfer; the record keeps the row that took it in.
        QCOMPARE(partTotal(), totalBefore);
        received = value(m_db, QStringLiteral("SELECT glid_kc_tr FROM Stock_pjtc")).toLongLong();
        QCOMPARE(sl(received), receivedAfter);
        // With a row of the same cost in B库 the two ids are equal. Otherwise they differ, be it
        // from 0 or from the id of the dearer row.
        QCOMPARE(received != there, madeRow);
        // madeRow adds 1 when true and 0 when false.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), rowsBefore + madeRow);
        // A row made by the transfer points back to its record through glid_tc. A row that was
        // there before has no such link, and COALESCE shows that as 0.
        QCOMPARE(rowsOf(m_db,
                        QStringLiteral("SELECT ck, jhdj, COALESCE(glid_tc, 0) AS glid_tc, bs "
                                       "FROM Stock WHERE id = ?"),
                        {received}),
                 QStringList{QStringLiteral("ck=B库|jhdj=10|glid_tc=%1|bs=0")
                                 .arg(madeRow ? reply->recordId : 0)});
    }

    // The undo puts everything back and removes the record (and a row the transfer made).
    auto undone = stock_move_undo(m_db, m_g, k, reply->recordId);
    SHOP_VERIFY_OK(undone);
    QVERIFY2(undone->done, qPrintable(undone->message));
    QCOMPARE(undone->message, damage ? QStringLiteral("配件归库成功，请注意库存变化！")
                                     : QStringLiteral("还原仓库成功，请注意库存变化！"));
    QCOMPARE(sl(source), 5.0);
    QCOMPARE(partTotal(), totalBefore);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
    // The count is back at its old value only if a row made by the transfer was removed, not just
    // emptied.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), rowsBefore);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE sl_hjs <> 0 OR sl_tcs <> 0")),
             0);
    // In the "same" case this row went from 4 to 7 and must be back at 4; in the "dearer" case it
    // must not have moved at all.
    if (there)
        QCOMPARE(sl(there), 4.0);

    // Once undone, the record cannot be undone again.
    auto again = stock_move_undo(m_db, m_g, k, reply->recordId);
    SHOP_VERIFY_OK(again);
    QVERIFY(!again->done);
    QCOMPARE(sl(source), 5.0);
}

// The cost goes to the record and the new row as stored, not as a box shows it; a second
// transfer finds the row the first one made by that cost.
void TestStockMoves::costKeptAsStored()
{
    // The cost has three decimals, so rounding it to two on the way to the record or the new row
    // would show in the comparisons below.
    const qint64 source = addRow(QStringLiteral("A库"), 5, 12.345);
    auto first = stock_transfer(m_db, m_g, input(source, QStringLiteral("2"), "B库"));
    SHOP_VERIFY_OK(first);
    QVERIFY2(first->done, qPrintable(first->message));
    const qint64 made =
        value(m_db, QStringLiteral("SELECT glid_kc_tr FROM Stock_pjtc")).toLongLong();
    QCOMPARE(value(m_db, QStringLiteral("SELECT jhdj FROM Stock WHERE id = ?"), {made}).toDouble(),
             12.345);
    QCOMPARE(value(m_db, QStringLiteral("SELECT jhdj FROM Stock_pjtc")).toDouble(), 12.345);

    auto second = stock_transfer(m_db, m_g, input(source, QStringLiteral("1"), "B库"));
    SHOP_VERIFY_OK(second);
    QVERIFY(second->done);
    // The second transfer joins the first, 2 + 1 = 3, and Stock still has two rows. Had the cost
    // been changed on the way, the lookup by cost would have missed and made a third.
    QCOMPARE(sl(made), 3.0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), 2);

    auto damaged = stock_damage(m_db, m_g, input(source, QStringLiteral("2")));
    SHOP_VERIFY_OK(damaged);
    QVERIFY(damaged->done);
    QCOMPARE(value(m_db, QStringLiteral("SELECT jhdj FROM Stock_pjbs")).toDouble(), 12.345);
    // The last two pieces are written off here (5 - 2 - 1 - 2 = 0), at 2 * 12.345 = 24.69.
    QCOMPARE(value(m_db, QStringLiteral("SELECT jhje FROM Stock_pjbs")).toDouble(), 24.69);
}

// gone names the row that is deleted between the movement and its undo. The message depends on the
// kind and on which row is missing.
void TestStockMoves::undoWithRowGone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gone"); // "source" or "received"
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged row") << "damage"
                                 << "source"
                                 << "原库存配件已不存在，无法还原归库！报损记录未作改动。";
    QTest::newRow("transfer source") << "transfer"
                                     << "source"
                                     << "原库存配件已不存在，无法还原仓库！调仓记录未作改动。";
    QTest::newRow("transfer receiver")
        << "transfer"
        << "received"
        << "调入仓库中接收此配件的库存已不存在，无法还原仓库！调仓记录未作改动。";
}

// An undo that has no row to give the quantity back to, or to take it from, writes nothing and
// keeps the record.
void TestStockMoves::undoWithRowGone()
{
    QFETCH(QString, kind);
    QFETCH(QString, gone);
    QFETCH(QString, message);
    const bool damage = kind == u"damage";
    const StockMoveKind k = damage ? StockMoveKind::Damage : StockMoveKind::Transfer;
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    // It has the same cost as the source, so the transfer merges into it and it becomes the
    // receiving row. With another cost the pieces would go to a new row, and deleting this one
    // would not hinder the undo.
    const qint64 there = addRow(QStringLiteral("B库"), 4, 10);
    auto moved = damage ? stock_damage(m_db, m_g, input(source, QStringLiteral("2")))
                        : stock_transfer(m_db, m_g, input(source, QStringLiteral("2"), "B库"));
    SHOP_VERIFY_OK(moved);
    QVERIFY(moved->done);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Stock WHERE id = ?"),
                             {gone == u"source" ? source : there}));
    // Read after the delete, so the comparison at the end covers nothing but what the undo writes.
    const QStringList before = snapshot(m_db) + rowsOf(m_db, "SELECT * FROM Stock_pjbs") +
                               rowsOf(m_db, "SELECT * FROM Stock_pjtc");

    auto undone = stock_move_undo(m_db, m_g, k, moved->recordId);
    SHOP_VERIFY_OK(undone);
    QVERIFY(!undone->done);
    QCOMPARE(undone->message, message);
    QCOMPARE(snapshot(m_db) + rowsOf(m_db, "SELECT * FROM Stock_pjbs") +
                 rowsOf(m_db, "SELECT * FROM Stock_pjtc"),
             before);
}

// Records written before the receiving row was kept take the quantity back from the rows the
// transfer made; when it made none, the receiving row is unknown and nothing is written.
void TestStockMoves::olderTransferRecords()
{
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    auto made = stock_transfer(m_db, m_g, input(source, QStringLiteral("3"), "B库"));
    SHOP_VERIFY_OK(made);
    QVERIFY(made->done);
    // Has to be read before the next statement clears it, as it is the one way the test learns the
    // id of the new row.
    const qint64 target =
        value(m_db, QStringLiteral("SELECT glid_kc_tr FROM Stock_pjtc")).toLongLong();
    // Turns the fresh record into an older one by taking away its link to the receiving row.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock_pjtc SET glid_kc_tr = NULL")));
    auto undone = stock_move_undo(m_db, m_g, StockMoveKind::Transfer, made->recordId);
    SHOP_VERIFY_OK(undone);
    QVERIFY2(undone->done, qPrintable(undone->message));
    QCOMPARE(sl(source), 5.0);
    QCOMPARE(sl(target), -1.0); // the row it made is gone with its quantity

    // The first undo removed the row in B库, so this one is put there for the second transfer to
    // merge into: it goes from 4 to 7 and the source from 5 to 2. No row is made, so nothing leads
    // from the record to the receiving row.
    const qint64 there = addRow(QStringLiteral("B库"), 4, 10);
    auto merged = stock_transfer(m_db, m_g, input(source, QStringLiteral("3"), "B库"));
    SHOP_VERIFY_OK(merged);
    QCOMPARE(sl(there), 7.0);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock_pjtc SET glid_kc_tr = NULL")));
    auto unknown = stock_move_undo(m_db, m_g, StockMoveKind::Transfer, merged->recordId);
    SHOP_VERIFY_OK(unknown);
    QVERIFY(!unknown->done);
    QCOMPARE(sl(source), 2.0);
    QCOMPARE(sl(there), 7.0);
    // The one record left is that of the second transfer; the first went with its undo.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")), 1);
}

// Another computer sold most of the row after this one showed it: the movement is refused with
// the quantity message and writes nothing.
void TestStockMoves::staleQuantityRefused()
{
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    auto other = testdb::connect(m_dbName, QStringLiteral("stockmoves-other"));
    SHOP_VERIFY_OK(other);
    // Read before the other connection takes 4 away, so it holds the 5 a window would still be
    // showing while the row is down to 1.
    const double shown = sl(source);
    SHOP_VERIFY_OK(
        sql::exec(*other, QStringLiteral("UPDATE Stock SET sl = sl - 4 WHERE id = ?"), {source}));
    const StockMoveInput in = input(source, QStringLiteral("2"), QStringLiteral("B库"));
    // The check on its own passes, since it compares 2 with the 5 it is handed. The refusals below
    // can therefore come only from the quantity read when the change is made.
    QVERIFY(stock_move_check(StockMoveKind::Damage, in, shown, QStringLiteral("A库")).done);
    // Both kinds can run on the same row because a refusal leaves it at 1.
    for (StockMoveKind k : {StockMoveKind::Damage, StockMoveKind::Transfer}) {
        auto reply = k == StockMoveKind::Damage ? stock_damage(m_db, m_g, in)
                                                : stock_transfer(m_db, m_g, in);
        SHOP_VERIFY_OK(reply);
        QVERIFY(!reply->done);
        QCOMPARE(reply->field, StockMoveField::Quantity);
        // Just the end is compared, since the field is called 报损数量 for damage and 调入数量 for a
        // transfer.
        QVERIFY(reply->message.endsWith(QStringLiteral("】不能大于库存数量！")));
    }
    QCOMPARE(sl(source), 1.0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjbs")) +
                 count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")),
             0);
}

// Runs the movements at the same moment, each from its own connection as another computer
// would; "done", "refused" or the failure for each.
QStringList TestStockMoves::together(const QList<std::pair<StockMoveKind, StockMoveInput>> &moves)
{
    const int clients = int(moves.size());
    std::latch ready(clients);
    // Sized before the threads start. Each thread writes its own element and the vector does not
    // grow meanwhile, so no lock is needed.
    std::vector<QString> outcome(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // i is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the threads are joined.
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("mover%1").arg(i);
            {
                // db lives in an inner block so that it is destroyed before
                // connection::close(name); Qt expects no QSqlDatabase object to be left on a
                // connection that is removed.
                auto db = testdb::connect(m_dbName, name);
                // Arrives even when the connection failed. The latch counts all the threads, so
                // one that left early would keep the others waiting for good.
                ready.arrive_and_wait();
                if (!db) {
                    outcome[i] = db.error();
                } else {
                    const auto &[kind, in] = moves.at(i);
                    auto r = kind == StockMoveKind::Damage ? stock_damage(*db, m_g, in)
                                                           : stock_transfer(*db, m_g, in);
                    outcome[i] =
                        !r ? r.error()
                           : (r->done ? QStringLiteral("done") : QStringLiteral("refused"));
                }
            }
            connection::close(name);
        });
    }
    // The outcomes may be read only after all threads have ended.
    for (auto &t : threads)
        t.join();
    return QStringList(outcome.begin(), outcome.end());
}

// Computers writing off and moving the same row at the same moment take no more than it holds:
// of four movements of 2 from 5, two are done and two refused. Transfers from two warehouses
// into a third at once all land in one row there.
void TestStockMoves::concurrentMovesTakeOnlyWhatIsThere()
{
    // Two movements leave 5 - 2 - 2 = 1, which is too little for a third.
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    const StockMoveInput in = input(source, QStringLiteral("2"), "B库");
    const QStringList outcome = together({{StockMoveKind::Damage, in},
                                          {StockMoveKind::Transfer, in},
                                          {StockMoveKind::Damage, in},
                                          {StockMoveKind::Transfer, in}});
    QCOMPARE(outcome.count(QStringLiteral("done")), 2);
    QCOMPARE(outcome.count(QStringLiteral("refused")), 2);
    QCOMPARE(sl(source), 1.0);
    // Which two of the four win is left to chance, so the records of both tables are counted
    // together. The comparison after it holds for no, one or two transfers; COALESCE gives 0 on
    // both sides when two damages won.
    const int records = count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjbs")) +
                        count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc"));
    QCOMPARE(records, 2);
    // What the transfers moved is in B.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT COALESCE(SUM(sl), 0) FROM Stock WHERE ck = 'B库'"))
            .toDouble(),
        value(m_db, QStringLiteral("SELECT COALESCE(SUM(trsl), 0) FROM Stock_pjtc")).toDouble());

    // It has the same cost as the source, without which the pieces from A库 and C库 could not share
    // a row.
    const qint64 second = addRow(QStringLiteral("C库"), 5, 10);
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("UPDATE Stock SET sl = 5 WHERE id = ?"), {source}));
    // B库 has to be empty again so that the four transfers compete to make its first row. If two of
    // them found none and both made one, the single-row check below would fail.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Stock WHERE ck = 'B库'")));
    const StockMoveInput fromA = input(source, QStringLiteral("2"), "B库");
    const StockMoveInput fromC = input(second, QStringLiteral("2"), "B库");
    const QStringList moved = together({{StockMoveKind::Transfer, fromA},
                                        {StockMoveKind::Transfer, fromC},
                                        {StockMoveKind::Transfer, fromA},
                                        {StockMoveKind::Transfer, fromC}});
    QCOMPARE(moved, QStringList(4, QStringLiteral("done")));
    // One entry of 4 * 2 = 8 proves both the quantity and that there is a single row.
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT sl FROM Stock WHERE ck = 'B库'")),
             QStringList{QStringLiteral("sl=8")});
    QCOMPARE(sl(source), 1.0);
    QCOMPARE(sl(second), 1.0);
    // Counts just the records that point to the present row. Transfers done in the first half have
    // left records too, but those point to a row deleted since.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc WHERE glid_kc_tr = (SELECT id "
                                  "FROM Stock WHERE ck = 'B库')")),
             4);
    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));
}

// table and event name the statement that is made to fail, operation the call that has to reach
// it. If a call no longer runs that statement it will succeed, and the test fails on its missing
// error.
void TestStockMoves::failedStepLeavesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::newRow("damage record") << "damage"
                                   << "Stock_pjbs"
                                   << "INSERT";
    QTest::newRow("transfer's new row") << "transfer"
                                        << "Stock"
                                        << "INSERT";
    // A new row and its record name each other through glid_tc and glid_kc_tr, so one of them has
    // to be completed after both exist. This case fails the UPDATE that does so on the record.
    QTest::newRow("transfer's kept row") << "transfer"
                                         << "Stock_pjtc"
                                         << "UPDATE";
    QTest::newRow("damage undo") << "damage undo"
                                 << "Stock_pjbs"
                                 << "DELETE";
    QTest::newRow("transfer undo") << "transfer undo"
                                   << "Stock_pjtc"
                                   << "DELETE";
}

// A failure at any step leaves stock and records as they were.
void TestStockMoves::failedStepLeavesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, table);
    QFETCH(QString, event);
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    qint64 record = 0;
    // An undo needs a finished movement, which is made here while nothing is set to fail yet.
    if (operation.endsWith(QStringLiteral(" undo"))) {
        auto moved = operation.startsWith(QStringLiteral("damage"))
                         ? stock_damage(m_db, m_g, input(source, QStringLiteral("2")))
                         : stock_transfer(m_db, m_g, input(source, QStringLiteral("2"), "B库"));
        SHOP_VERIFY_OK(moved);
        QVERIFY(moved->done);
        record = moved->recordId;
    }
    // Sorted by id so that two readings of the records can be compared entry by entry.
    const auto state = [this] {
        return snapshot(m_db) + rowsOf(m_db, "SELECT * FROM Stock_pjbs ORDER BY id") +
               rowsOf(m_db, "SELECT * FROM Stock_pjtc ORDER BY id");
    };
    const QStringList before = state();
    QVERIFY(failOn(m_db, table, event));
    Result<StockMoveReply> r = StockMoveReply();
    if (operation == u"damage")
        r = stock_damage(m_db, m_g, input(source, QStringLiteral("2")));
    else if (operation == u"transfer")
        r = stock_transfer(m_db, m_g, input(source, QStringLiteral("2"), "B库"));
    else
        r = stock_move_undo(m_db, m_g,
                            operation.startsWith(QStringLiteral("damage"))
                                ? StockMoveKind::Damage
                                : StockMoveKind::Transfer,
                            record);
    const QStringList after = state();
    // The failure is lifted before the first check on the result, because a failed QVERIFY returns
    // at once and would leave it in the database for the next case.
    QVERIFY(dropFailure(m_db, table));
    QVERIFY(!r.ok());
    // Without a look at the text, some other error would pass for the intended one.
    QVERIFY2(r.error().contains(QStringLiteral("injected failure")), qPrintable(r.error()));
    QCOMPARE(after, before);
}

// Deleting a record leaves stock as it is; the record is gone and cannot be undone.
void TestStockMoves::deleteKeepsStock()
{
    const qint64 source = addRow(QStringLiteral("A库"), 5, 10);
    // Both kinds draw on the same row, and a delete gives nothing back, so the quantity falls from
    // 5 to 4 and then to 3.
    for (StockMoveKind k : {StockMoveKind::Damage, StockMoveKind::Transfer}) {
        auto moved = k == StockMoveKind::Damage
                         ? stock_damage(m_db, m_g, input(source, QStringLiteral("1")))
                         : stock_transfer(m_db, m_g, input(source, QStringLiteral("1"), "C库"));
        SHOP_VERIFY_OK(moved);
        QVERIFY(moved->done);
        // Taken after the movement, so that it shows the reduced stock the delete has to leave
        // alone.
        const QStringList stock = rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id"));
        auto deleted = stock_move_delete(m_db, m_g, k, moved->recordId);
        SHOP_VERIFY_OK(deleted);
        QVERIFY(deleted->done);
        QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT * FROM Stock ORDER BY id")), stock);
        // With the record gone the undo has nothing to go by and must refuse. Were it to go
        // through, the piece would return to stock and the final 3 would be wrong.
        auto undone = stock_move_undo(m_db, m_g, k, moved->recordId);
        SHOP_VERIFY_OK(undone);
        QVERIFY(!undone->done);
        auto twice = stock_move_delete(m_db, m_g, k, moved->recordId);
        SHOP_VERIFY_OK(twice);
        QVERIFY(!twice->done);
    }
    QCOMPARE(sl(source), 3.0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjbs")) +
                 count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")),
             0);
}

// Approvers are the shop's users who may use the system, without the hidden administrator;
// a transfer may go to every dictionary warehouse but the row's own.
void TestStockMoves::approversAndTargets()
{
    // Three of the users fail one condition apiece: U2 may not use the system, U3 is marked as
    // hidden administrator and U4 belongs to another shop. If a condition is dropped, its user
    // turns up in the list.
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral("INSERT INTO TableUsers (DM, MC, SYXT_YESNO, CJGLY_BS, oper_zv) VALUES "
                       "('U1', '李经理', '√', '*N*', ?), ('U2', '离职员工', '×', '*N*', ?), "
                       "('U3', '隐藏管理员', '√', '*Y*', ?), ('U4', '别店经理', '√', '*N*', "
                       "'OTHER')"),
        {m_g.ShopCode, m_g.ShopCode, m_g.ShopCode}));
    auto approvers = stock_move_approvers(m_db, m_g);
    SHOP_VERIFY_OK(approvers);
    // Names are looked up singly, so further users of the shop would not disturb the test.
    QVERIFY(approvers->contains(QStringLiteral("李经理")));
    for (const char *name : {"离职员工", "隐藏管理员", "别店经理"})
        QVERIFY2(!approvers->contains(QString::fromUtf8(name)), name);

    auto targets = stock_transfer_targets(m_db, m_g, QStringLiteral("A库"));
    SHOP_VERIFY_OK(targets);
    // Compares the whole list and its order. The place 上海, also in DataDictionary but under
    // another lb, must not slip in.
    QCOMPARE(*targets, (QStringList{QStringLiteral("B库"), QStringLiteral("C库")}));
}

SHOP_DB_TEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
