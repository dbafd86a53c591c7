#include "Schema.h"
#include "Sql.h"
#include "TestDb.h"

#include <QTest>

// Each upgrade step of the schema on its own. A database as the step finds it is made from a
// fresh one by taking back what the step adds; upgraded, it must hold what the step adds and
// keep every row it had. A step that fails leaves the database at its previous version.
// A new step adds its own test function here.
class TestUpgrades : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void toVersion2AddsTheStockSearchLog();
    void toVersion5AddsTheStockTotalsIndex();
    void toVersion6KeepsOlderHistoryRows();
    void toVersion7KeepsOlderTransferRecords();
    void failedStepKeepsThePreviousVersion();

private:
    // The database as version 1 had it: no stock search log, its triggers or its counter.
    void backToVersion1();
    int count(const QString &statement, const QVariantList &values = {});
    int version();

    QSqlDatabase m_db;
};

void TestUpgrades::init()
{
    auto db = testdb::fresh(QStringLiteral("upgrade"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

void TestUpgrades::backToVersion1()
{
    const bool pg = engineOf(m_db) == Engine::Postgres;
    const QStringList undo =
        (pg ? QStringList{QStringLiteral("DROP FUNCTION stock_search_bump() CASCADE"),
                          QStringLiteral("DROP FUNCTION stock_search_log() CASCADE"),
                          QStringLiteral("DROP FUNCTION stock_search_truncate() CASCADE")}
            : QStringList{QStringLiteral("DROP TRIGGER tr_stock_search_insert"),
                          QStringLiteral("DROP TRIGGER tr_stock_search_update"),
                          QStringLiteral("DROP TRIGGER tr_stock_search_delete")}) +
        QStringList{QStringLiteral("DROP TABLE StockSearchLog"),
                    QStringLiteral("DROP TABLE StockSearchSeq"),
                    QStringLiteral("UPDATE SchemaVersion SET version = 1")};
    SHOP_VERIFY_OK(sql::execAll(m_db, undo));
    QCOMPARE(version(), 1);
}

int TestUpgrades::count(const QString &statement, const QVariantList &values)
{
    auto n = sql::scalar(m_db, statement, values);
    return n ? n->toInt() : -1;
}

int TestUpgrades::version()
{
    auto v = schema::installedVersion(m_db);
    return v ? *v : -1;
}

// Version 2: the change log of the stock's searchable texts, with a counter, filled with the
// rows the stock already holds, and kept by triggers from then on.
void TestUpgrades::toVersion2AddsTheStockSearchLog()
{
    backToVersion1();
    SHOP_VERIFY_OK(sql::execAll(
        m_db, {QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm) VALUES "
                              "('01', '0', 'OLD-1', '旧刹车', 'JSC'), "
                              "('01', '0', 'OLD-2', '旧灯', 'JD')")}));

    SHOP_VERIFY_OK(schema::ensureCurrent(m_db));
    QCOMPARE(version(), schema::current().version);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Stock")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM StockSearchSeq")), 1);
    // Every row already there is in the log, as present.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM StockSearchLog l JOIN Stock s ON "
                                  "s.id = l.kc_id WHERE l.gone = 0")),
             2);
    // Later changes are logged by the triggers.
    const int before = count(QStringLiteral("SELECT n FROM StockSearchSeq"));
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Stock WHERE pjbm = 'OLD-2'")));
    QVERIFY(count(QStringLiteral("SELECT n FROM StockSearchSeq")) > before);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM StockSearchLog WHERE gone = 1")), 1);
}

// Version 5: the stock lists' totals index, made on a database that lacks it.
void TestUpgrades::toVersion5AddsTheStockTotalsIndex()
{
    const QString index = QStringLiteral("ix_stock_oper_zv_bs_sl_jhje_sl_hjs_sl_tcs");
    const QString present =
        engineOf(m_db) == Engine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                             "name = ?")
            : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = "
                             "current_schema() AND indexname = ?");
    QCOMPARE(count(present, {index}), 1);
    SHOP_VERIFY_OK(sql::execAll(m_db, {QStringLiteral("DROP INDEX ") + index,
                                       QStringLiteral("UPDATE SchemaVersion SET version = 4")}));
    QCOMPARE(count(present, {index}), 0);
    SHOP_VERIFY_OK(schema::ensureCurrent(m_db));
    QCOMPARE(version(), schema::current().version);
    QCOMPARE(count(present, {index}), 1);
}

// Version 6: the history rows' record of what a collection did; older rows have none.
void TestUpgrades::toVersion6KeepsOlderHistoryRows()
{
    QStringList statements;
    for (const char *column : {"credits", "yck_change", "discount_id"})
        statements << QStringLiteral("ALTER TABLE Sale_M_History DROP COLUMN ") +
                          QLatin1String(column);
    statements << QStringLiteral("INSERT INTO Sale_M_History (zvcode, khmc, C_bcjk_hj, oper_zv) "
                                 "VALUES ('XS-1', '宏达汽修', 100, '01')")
               << QStringLiteral("UPDATE SchemaVersion SET version = 5");
    SHOP_VERIFY_OK(sql::execAll(m_db, statements));
    SHOP_VERIFY_OK(schema::ensureCurrent(m_db));
    QCOMPARE(version(), schema::current().version);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Sale_M_History WHERE yck_change IS NULL "
                                  "AND C_bcjk_hj = 100")),
             1);
}

// Version 7: transfer records keep the stock row that took their quantity in; older records
// have none and stay as they were.
void TestUpgrades::toVersion7KeepsOlderTransferRecords()
{
    SHOP_VERIFY_OK(sql::execAll(
        m_db, {QStringLiteral("ALTER TABLE Stock_pjtc DROP COLUMN glid_kc_tr"),
               QStringLiteral("INSERT INTO Stock_pjtc (zvcode, glid_kc, trck, trsl, jhdj, oper_zv) "
                              "VALUES ('TC', 7, '二号库', 3, 2.5, '01')"),
               QStringLiteral("UPDATE SchemaVersion SET version = 6")}));
    SHOP_VERIFY_OK(schema::ensureCurrent(m_db));
    QCOMPARE(version(), schema::current().version);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Stock_pjtc WHERE glid_kc_tr IS NULL AND "
                                  "glid_kc = 7 AND trsl = 3 AND jhje = 7.5")),
             1);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock_pjtc SET glid_kc_tr = 12")));
    QCOMPARE(count(QStringLiteral("SELECT glid_kc_tr FROM Stock_pjtc")), 12);
}

// A step that fails is undone as a whole: the version stays, the rows stay, nothing of the step
// is left.
void TestUpgrades::failedStepKeepsThePreviousVersion()
{
    backToVersion1();
    SHOP_VERIFY_OK(
        sql::execAll(m_db, {QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc) VALUES "
                                           "('01', '0', 'OLD-1', '旧刹车')"),
                            // Something in the way of the step's second table.
                            QStringLiteral("CREATE TABLE StockSearchLog (x integer)")}));

    const Status upgraded = schema::ensureCurrent(m_db);
    QVERIFY(!upgraded.ok());
    QVERIFY2(upgraded.error().contains(QStringLiteral("版本 2")), qPrintable(upgraded.error()));
    QCOMPARE(version(), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Stock")), 1);
    // The step's first table went with the rest of the step.
    const QString tables =
        engineOf(m_db) == Engine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "lower(name) = 'stocksearchseq'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                             "table_schema = current_schema() AND table_name = 'stocksearchseq'");
    QCOMPARE(count(tables), 0);
}

SHOP_DB_TEST_MAIN(TestUpgrades)
#include "tst_upgrades.moc"
