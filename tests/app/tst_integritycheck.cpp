/*
 * Tests the integrity check from two sides. One test fills a database through the document and
 * settlement code and expects a clean report; the other starts clean, applies one small fault with
 * raw SQL and expects exactly one violation with one row. The faults come from a data table that
 * names the rule and a piece of the reported row. A new database before each run keeps one fault
 * from showing up in the next.
 */
#include "Documents.h"
#include "IntegrityCheck.h"
#include "Procedures.h"
#include "RecordingMessageHook.h"
#include "Schema.h"
#include "Settlement.h"
#include "Sql.h"
#include "TestDb.h"

#include "../sales/SalesFixture.h"

#include <QTest>

using namespace salesfixture;

// The integrity check: a database the program wrote is clean; each rule finds the rows of a
// small fixture that breaks it, and nothing else.
class TestIntegrityCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void programWrittenDatabaseIsClean();
    void eachRuleFindsItsFault_data();
    void eachRuleFindsItsFault();

private:
    QSqlDatabase m_db;
    // Built once with the test object and kept through all runs, unlike m_db, which init()
    // replaces each time.
    Globals m_g = client(QStringLiteral("token-a"));
};

namespace {

// Initialised during static initialisation, before main() creates an application object, so
// schema::shopCode() must work without one.
const QString shop = schema::shopCode();

// Returns a bool and leaves the verdict to the caller's QVERIFY, which ends the test there. The
// failing statement and its error are logged first, because QVERIFY would show only the
// expression.
bool exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    auto r = sql::exec(db, statement, values);
    if (!r)
        qWarning("%s: %s", qPrintable(statement), qPrintable(r.error()));
    return r.ok();
}

// A table replaced by a copy whose computed columns are plain (as a database that an older
// program made, or that was edited by hand, may hold), so that they can disagree.
bool plainCopyOf(const QSqlDatabase &db, const QString &name)
{
    // Only the structure is copied. The rows go with the dropped table, so this must run before
    // the statements that insert the faulty data. The name has to exist in the current schema, as
    // the lookup is dereferenced directly.
    schema::Table plain(name);
    plain.sameColumnsAs(*schema::current().table(name), true);
    return exec(db, QStringLiteral("DROP TABLE ") + name) &&
           exec(db, schema::createTableStatement(plain, engineOf(db)));
}

} // namespace

// Qt Test calls this before each test function and again before each data row.
void TestIntegrityCheck::init()
{
    // QSqlDatabase objects share their connection, so a copy still held here would keep the old
    // one in use while its name is taken again.
    m_db = QSqlDatabase(); // the connection name is taken again
    auto db = testdb::fresh(QStringLiteral("integrity"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

// Documents reserved, written, settled twice, voided; money booked; all as the program does it.
void TestIntegrityCheck::programWrittenDatabaseIsClean()
{
    RecordingMessageHook hook;
    // qcje and zmje start equal, so the account already agrees with a journal that has no entries.
    QVERIFY(exec(m_db,
                 QStringLiteral("INSERT INTO DataDictionary (lb, mc, qcje, zmje, oper_zv) "
                                "VALUES ('收支帐户', '现金', 100, 100, ?)"),
                 {shop}));
    // The three documents take 1 + 2 + 3 = 6 pieces, so 10 are enough even without the voided one
    // giving its pieces back.
    const qint64 row = addStock(m_db, QStringLiteral("刹车片"), 10);
    const DocumentParty party{QStringLiteral("宏达汽修"), {}, {}, QStringLiteral("王芳")};
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    for (int i = 0; i < 3; ++i) {
        SHOP_VERIFY_OK(model.reserve());
        const QString number = model.number();
        QVERIFY(addLine(m_db, m_g, number, row, 1 + i, 33.33) > 0);
        SHOP_VERIFY_OK(model.saveHeader(party));
        // The two receipts add up to 110.00, against document amounts of 33.33, 66.66 and 99.99.
        // Each document thus gets a part payment first and ends up overpaid, and both states must
        // count as clean.
        for (double received : {10.01, 99.99}) {
            SettlementInput in;
            in.zvcode = number;
            in.zvdate = QStringLiteral("2026-12-15");
            // Must equal the line added above, quantity times price: for i = 1 that is 33.33 * 2 =
            // 66.66.
            in.money.pjje = 33.33 * (1 + i);
            in.money.recompute();
            in.money.bcfk = received;
            in.fkfs = QStringLiteral("现金");
            in.fplx = QStringLiteral("普通发票");
            in.szzh = QStringLiteral("现金");
            in.party = party;
            SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
        }
        // The second document is voided after it was settled, so the check also sees a reversal.
        // The others are only let go, and the next round reserves a new number with the same
        // model.
        if (i == 1)
            SHOP_VERIFY_OK(model.voidDocument());
        else
            SHOP_VERIFY_OK(model.release());
    }
    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));
    // A check that left out a rule would look clean as well, so the number of rules run is
    // compared with the full list.
    QCOMPARE(report->checked.size(), integrity::rules().size());
    QVERIFY(integrity::reportText(*report).contains(QStringLiteral("没有发现问题")));
}

void TestIntegrityCheck::eachRuleFindsItsFault_data()
{
    QTest::addColumn<QStringList>("breaking"); // statements; %1 is the shop
    QTest::addColumn<QString>("plainTable");   // a table whose computed columns become plain
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("row"); // text of the one row reported

    // The journal adds 50 to the opening 100, giving 150, and its own running balance says so.
    // Only the account's 150.01 is off, by a single cent. The account is inserted first because
    // the journal row looks up its id.
    QTest::newRow("account balance off the journal")
        << QStringList{"INSERT INTO DataDictionary (lb, mc, qcje, zmje, oper_zv) "
                       "VALUES ('收支帐户', '银行', 100, 150.01, '%1')",
                       "INSERT INTO MoneyJournal (zh_id, mc, je, zmje, oper_zv) VALUES "
                       "((SELECT id FROM DataDictionary WHERE mc = '银行'), '银行', 50, 150, '%1')"}
        << QString() << "money-accounts"
        << "mc=银行";
    QTest::newRow("line without header")
        << QStringList{"INSERT INTO SalesList (zvcode, glid_kc, sl, oper_zv) "
                       "VALUES ('XS-20261215-009', 0, 1, '%1')"}
        << QString() << "orphan-lines"
        << "zvcode=XS-20261215-009";
    QTest::newRow("header state out of its domain")
        << QStringList{"INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XS-20261215-001', "
                       "'7', '%1')"}
        << QString() << "states"
        << "kd_bs=7";
    // The state is a valid one; the fault is the RK prefix in a table whose other rows here use XS
    // or XT.
    QTest::newRow("number of another table")
        << QStringList{"INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('RK-20261215-001', "
                       "'1', '%1')"}
        << QString() << "states"
        << "zvcode=RK-20261215-001";
    // sl_s equals sl, so the posted-quantities rule stays silent and only the mismatch between
    // line and header state is reported.
    QTest::newRow("posted line on a saved document")
        << QStringList{"INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XS-20261215-002', "
                       "'1', '%1')",
                       "INSERT INTO SalesList (zvcode, glid_kc, sl, sl_s, kd_bs, oper_zv) "
                       "VALUES ('XS-20261215-002', 0, 2, 2, '1', '%1')"}
        << QString() << "states"
        << "header_kd_bs=1";
    // The unique index has to go first, or the database would refuse the second insert. The pair
    // is reported as one row with its count.
    QTest::newRow("number twice")
        << QStringList{"DROP INDEX ux_sales_oper_zv_zvcode",
                       "INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XS-20261215-003', "
                       "'1', '%1')",
                       "INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XS-20261215-003', "
                       "'1', '%1')"}
        << QString() << "duplicate-numbers"
        << "times=2";
    QTest::newRow("posted line without its issued quantity")
        << QStringList{"INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XS-20261215-004', "
                       "'4', '%1')",
                       "INSERT INTO SalesList (zvcode, glid_kc, sl, sl_s, kd_bs, oper_zv) "
                       "VALUES ('XS-20261215-004', 0, 3, 0, '1', '%1')"}
        << QString() << "posted-quantities"
        << "sl_s=0";
    // The quantities agree at -1, so the missing registration is the only thing left to report.
    QTest::newRow("returned part not registered")
        << QStringList{"INSERT INTO Sales (zvcode, kd_bs, oper_zv) VALUES ('XT-20261215-001', "
                       "'4', '%1')",
                       "INSERT INTO SalesList (zvcode, glid_kc, th_bs, sl, sl_s, kd_bs, oper_zv) "
                       "VALUES ('XT-20261215-001', 0, '2', -1, -1, '1', '%1')"}
        << QString() << "posted-quantities"
        << "registered=0";
    QTest::newRow("purchase return line that did not move its quantity")
        << QStringList{"INSERT INTO Storage (zvcode, kd_bs, oper_zv) VALUES ('RT-20261215-001', "
                       "'4', '%1')",
                       "INSERT INTO StorageList (zvcode, glid_kc, th_bs, sl, sl_s, kd_bs, oper_zv) "
                       "VALUES ('RT-20261215-001', 0, '0', -2, 0, '1', '%1')"}
        << QString() << "posted-quantities"
        << "sl_s=0";
    // The line is not posted, so its sl_s of 0 is no fault. What is reported is th_bs 3 with no
    // registration behind it.
    QTest::newRow("purchase returned part not registered")
        << QStringList{"INSERT INTO Storage (zvcode, kd_bs, oper_zv) VALUES ('RT-20261215-002', "
                       "'2', '%1')",
                       "INSERT INTO StorageList (zvcode, glid_kc, th_bs, sl, sl_s, kd_bs, oper_zv) "
                       "VALUES ('RT-20261215-002', 0, '3', -1, 0, '0', '%1')"}
        << QString() << "posted-quantities"
        << "th_bs=3";
    // 3 came in for 1 needed, which leaves a surplus of 2, yet kd_bs is still 0 while rk_bs says
    // 1.
    QTest::newRow("urgent part marked in stock, surplus not posted")
        << QStringList{"INSERT INTO UrgentFiles (zvcode, sl, rksl, jhdj, rk_bs, kd_bs, "
                       "oper_zv) VALUES ('XS-20261215-006', 1, 3, 6, '1', '0', '%1')"}
        << QString() << "posted-quantities"
        << "rk_bs=1";
    QTest::newRow("damage record without a quantity")
        << QStringList{"INSERT INTO Stock_pjbs (zvcode, glid_kc, bssl, jhdj, oper_zv) VALUES "
                       "('BS', 3, 0, 5, '%1')"}
        << QString() << "stock-moves"
        << "bssl=0";
    // Source and target are both row 4.
    QTest::newRow("transfer record into its own row")
        << QStringList{"INSERT INTO Stock_pjtc (zvcode, glid_kc, glid_kc_tr, trsl, jhdj, oper_zv) "
                       "VALUES ('TC', 4, 4, 2, 5, '%1')"}
        << QString() << "stock-moves"
        << "glid_kc_tr=4";
    // The table is rebuilt first because a computed column does not accept an inserted value. 2
    // pieces at 10 make 20, not 20.5; the other values agree, with sl_x = 3 - 2 = 1 and jhje = 6 *
    // 1 = 6.
    QTest::newRow("computed amount that disagrees")
        << QStringList{"INSERT INTO UrgentFiles (id, zvcode, sl, rksl, xsdj, jhdj, sl_x, jhje, "
                       "xsje, oper_zv) VALUES (1, 'XS-20261215-005', 2, 3, 10, 6, 1, 6, 20.5, "
                       "'%1')"}
        << "UrgentFiles"
        << "computed"
        << "xsje=20.5";
}

void TestIntegrityCheck::eachRuleFindsItsFault()
{
    QFETCH(QStringList, breaking);
    QFETCH(QString, plainTable);
    QFETCH(QString, rule);
    QFETCH(QString, row);

    // Proves the starting point clean, so the violation found later can come only from the
    // statements of this row.
    auto before = integrity::check(m_db);
    SHOP_VERIFY_OK(before);
    QVERIFY(before->clean());
    if (!plainTable.isEmpty())
        QVERIFY(plainCopyOf(m_db, plainTable));
    // Taken by value because replace() changes the string in place.
    for (QString statement : breaking)
        QVERIFY(exec(m_db, statement.replace(QStringLiteral("%1"), shop)));

    auto report = integrity::check(m_db);
    SHOP_VERIFY_OK(report);
    const QString text = integrity::reportText(*report);
    // Exactly one violation is allowed, so a new fault row must be built to satisfy the other
    // rules.
    QCOMPARE(report->violations.size(), 1);
    const integrity::Violation &v = report->violations.front();
    QVERIFY2(v.rule == rule, qPrintable(text));
    QCOMPARE(v.rows.size(), 1);
    // The reported row holds more than the expected piece, so it is searched and not compared
    // whole.
    QVERIFY2(v.rows.front().contains(row), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("发现 1 处问题")));
}

SHOP_DB_TEST_MAIN(TestIntegrityCheck)
#include "tst_integritycheck.moc"
