/*
 * Checks what schema::ensureCurrent does to new, current, foreign, newer and older databases. The
 * upgrade tests start from a current database, undo by hand what one step brought, set
 * SchemaVersion to the number before that step and call ensureCurrent, which then also runs the
 * steps that follow. Each test obtains its own database from testdb and the class has no fields,
 * so the tests do not depend on their order. A new upgrade step can be tested in the same way.
 */
#include "Installation.h"
#include "IntegrityCheck.h"
#include "Schema.h"
#include "SchemaStockLog.h"
#include "Sql.h"
#include "TData.h"
#include "TestDb.h"

#include <QTemporaryDir>

// Creating and upgrading databases: the schema, its version and its starting rows.
class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseHasCurrentVersionAndRows();
    void ensureCurrentIsRepeatable();
    void refusesForeignOrNewerDatabase();
    void upgradeAddsLockExpiry();
    void upgradeRoundsComputedMoneyKeepingRows();
    void upgradeIndexesPartyNames();
};

void TestInstall::freshDatabaseHasCurrentVersionAndRows()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    auto v = schema::installedVersion(*db);
    SHOP_VERIFY_OK(v);
    QCOMPARE(*v, schema::current().version);

    auto wubi = sql::scalar(*db, QStringLiteral("SELECT count(*) FROM ChinaWbM"));
    SHOP_VERIFY_OK(wubi);
    QCOMPARE(wubi->toInt(), 6763);
    auto code = sql::scalar(*db, QStringLiteral("SELECT CH_WBJM FROM ChinaWbM WHERE CH_HZ = ?"),
                            {QStringLiteral("汽")});
    SHOP_VERIFY_OK(code);
    QCOMPARE(code->toString(), QStringLiteral("IRNN"));

    auto params = sql::scalar(*db, QStringLiteral("SELECT count(*) FROM ParameterPrice"));
    SHOP_VERIFY_OK(params);
    QCOMPARE(params->toInt(), 1);
}

void TestInstall::ensureCurrentIsRepeatable()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    SHOP_VERIFY_OK(schema::ensureCurrent(*db));
    auto wubi = sql::scalar(*db, QStringLiteral("SELECT count(*) FROM ChinaWbM"));
    SHOP_VERIFY_OK(wubi);
    // The same count as in a fresh database: running ensureCurrent again must not add the starting
    // rows a second time.
    QCOMPARE(wubi->toInt(), 6763);
}

void TestInstall::refusesForeignOrNewerDatabase()
{
    // A database holding someone else's tables is not taken over.
    auto name = testdb::emptyDatabase();
    SHOP_VERIFY_OK(name);
    auto db = testdb::connect(*name, QStringLiteral("foreign"));
    SHOP_VERIFY_OK(db);
    SHOP_VERIFY_OK(sql::exec(*db, QStringLiteral("CREATE TABLE other (x integer)")));
    // The database has a table but no SchemaVersion, which is how it differs from an empty one
    // that may be filled.
    QVERIFY(!schema::ensureCurrent(*db).ok());

    // A database written by a newer program is refused rather than misread.
    auto fresh = testdb::fresh(QStringLiteral("newer"));
    SHOP_VERIFY_OK(fresh);
    // One above the current version is the smallest difference that has to be refused.
    SHOP_VERIFY_OK(
        sql::exec(*fresh, QStringLiteral("UPDATE SchemaVersion SET version = version + 1")));
    const Status s = schema::ensureCurrent(*fresh);
    QVERIFY(!s.ok());
    // The message must contain the character for "new", which tells this refusal from a failure
    // for some other reason.
    QVERIFY2(s.error().contains(QStringLiteral("新")), qPrintable(s.error()));
}

namespace {

// Gives a single value for direct use inside a comparison. A failed query comes back as a text
// holding the error, since this function returns a plain QVariant and no result object.
QVariant value(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    auto v = sql::scalar(db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

// The table as a program before the money rounding described it: the same columns, its
// computed amounts not rounded to cents.
schema::Table unrounded(const QString &name)
{
    schema::Table t(name);
    for (schema::Column c : schema::current().table(name)->columns()) {
        // The loop variable is a copy, so clearing the flag leaves the description in
        // schema::current() as it is.
        c.cents = false;
        t.add(c);
    }
    return t;
}

} // namespace

// Step 3: one lock expiry for the installation, 720 minutes where the database had none.
void TestInstall::upgradeAddsLockExpiry()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    // Recreates the state before step 3: the column is gone and the version is 2. ensureCurrent
    // goes on through the later steps too, so the version is compared with the current one and not
    // with 3.
    SHOP_VERIFY_OK(sql::execAll(
        *db, {QStringLiteral("ALTER TABLE ParameterPrice DROP COLUMN lock_expiry_minutes"),
              QStringLiteral("UPDATE SchemaVersion SET version = 2")}));
    SHOP_VERIFY_OK(schema::ensureCurrent(*db));
    QCOMPARE(value(*db, QStringLiteral("SELECT lock_expiry_minutes FROM ParameterPrice")).toInt(),
             720);
    QCOMPARE(schema::installedVersion(*db).value(), schema::current().version);
}

// Step 4: the computed amounts of money are rounded to cents; every row stays with its id and
// values, the identities go on where they were, the views and the stock search triggers work.
void TestInstall::upgradeRoundsComputedMoneyKeepingRows()
{
    auto made = testdb::fresh();
    SHOP_VERIFY_OK(made);
    // Copies of a QSqlDatabase refer to the same connection, so this is a shorter name and not a
    // second session.
    const QSqlDatabase db = *made;
    const Engine engine = engineOf(db);
    // The database as the program before this step left it.
    QStringList older;
    // Views go first, because PostgreSQL refuses to drop a table that a view still reads. They are
    // created again once the tables are back.
    for (const schema::View &v : schema::current().views)
        older << QStringLiteral("DROP VIEW ") + v.name;
    for (const QString name :
         {QStringLiteral("Sales"), QStringLiteral("Storage"), QStringLiteral("Stock")}) {
        older << QStringLiteral("DROP TABLE ") + name
              << schema::createTableStatement(unrounded(name), engine);
        // Dropping a table takes its indexes and triggers along, so the indexes are made again
        // here and the stock search triggers after the batch.
        older += schema::createIndexStatements(unrounded(name));
    }
    for (const schema::View &v : schema::current().views)
        older << QStringLiteral("CREATE VIEW ") + v.name + QStringLiteral(" AS\n") + v.select;
    SHOP_VERIFY_OK(sql::execAll(db, older));
    SHOP_VERIFY_OK(schema::installStockSearchTriggers(db));

    // 0.30 received on 0.30 sold, as the sum 0.1 + 0.2 gives it: 5.6e-17 outstanding.
    const double received = 0.1 + 0.2;
    // Three sales, of which the last is deleted below. The noisy sum is bound as a double and so
    // reaches the column unrounded.
    for (int i = 1; i <= 3; ++i)
        SHOP_VERIFY_OK(sql::exec(db,
                                 QStringLiteral("INSERT INTO Sales (zvcode, kd_bs, C_xsje, "
                                                "C_ysje, oper_zv) VALUES (?, '4', 0.3, ?, 'S')"),
                                 {QStringLiteral("XS-20260101-00%1").arg(i), received}));
    // The deletion leaves the identity counter one ahead of the highest remaining id, which the id
    // check at the end relies on. The other amounts are noisy too: in doubles 0.1 + 0.2 - 0.3 is
    // 5.6e-17, and 3 times 0.1 is 0.30000000000000004.
    SHOP_VERIFY_OK(sql::execAll(
        db, {QStringLiteral("DELETE FROM Sales WHERE zvcode = 'XS-20260101-003'"),
             QStringLiteral("INSERT INTO Storage (zvcode, kd_bs, pjje, yf_je, yifuje, oper_zv) "
                            "VALUES ('RK-20260101-001', '4', 0.1, 0.2, 0.3, 'S')"),
             QStringLiteral("INSERT INTO Stock (pjmc, sl, xsdj, oper_zv) VALUES "
                            "('刹车片', 3, 0.1, 'S')")}));
    // Proves that the rebuilt table really shows the noise; otherwise the zero expected after the
    // upgrade would prove nothing.
    QVERIFY(value(db, QStringLiteral("SELECT C_sq FROM Sales WHERE zvcode = 'XS-20260101-001'"))
                .toDouble() != 0.0);
    const QString salesRows = QStringLiteral("SELECT id, zvcode, kd_bs, C_xsje, C_ysje, oper_zv "
                                             "FROM Sales ORDER BY id");
    auto rowsOf = [&](const QString &statement) {
        QStringList out;
        auto q = sql::exec(db, statement);
        while (q && q->next())
            out << q->value(0).toString() + u'|' + q->value(1).toString() + u'|' +
                       q->value(2).toString() + u'|' + q->value(3).toString() + u'|' +
                       q->value(4).toString();
        return out;
    };
    const QStringList before = rowsOf(salesRows);
    // rowsOf returns an empty list when its query fails, so the count keeps the later comparison
    // from being one of two empty lists.
    QCOMPARE(before.size(), 2);
    const qint64 stockLog =
        value(db, QStringLiteral("SELECT count(*) FROM StockSearchLog")).toInt();

    // The old rows must be in place before this point, because the upgrade is to carry them over.
    // Version 3 makes step 4 the next to run.
    SHOP_VERIFY_OK(sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET version = 3")));
    SHOP_VERIFY_OK(schema::ensureCurrent(db));

    QCOMPARE(rowsOf(salesRows), before);
    // QCOMPARE allows doubles a relative difference, which is nothing at zero: a leftover of
    // 5.6e-17 would fail here.
    QCOMPARE(value(db, QStringLiteral("SELECT C_sq FROM Sales WHERE zvcode = 'XS-20260101-001'"))
                 .toDouble(),
             0.0);
    QCOMPARE(value(db, QStringLiteral("SELECT sqje FROM Storage")).toDouble(), 0.0);
    QCOMPARE(value(db, QStringLiteral("SELECT xsje FROM Stock")).toDouble(), 0.3);
    // The deleted third row's id is not given again.
    SHOP_VERIFY_OK(sql::exec(db, QStringLiteral("INSERT INTO Sales (zvcode, oper_zv) VALUES "
                                                "('XS-20260101-004', 'S')")));
    // Ids 1 and 2 remain and 3 was deleted, so the new row must get 4, that is 2 + 2. A counter
    // restarted from the highest remaining id would give 3.
    QCOMPARE(value(db, QStringLiteral("SELECT id FROM Sales WHERE zvcode = 'XS-20260101-004'"))
                 .toLongLong(),
             value(db, QStringLiteral("SELECT max(id) FROM Sales WHERE zvcode <> "
                                      "'XS-20260101-004'"))
                     .toLongLong() +
                 2);
    // The stock search log follows new stock rows again; the views read the tables.
    SHOP_VERIFY_OK(sql::exec(db, QStringLiteral("INSERT INTO Stock (pjmc, oper_zv) VALUES "
                                                "('机油', 'S')")));
    // Exactly one more than before the upgrade: the new row is logged, while carrying over the
    // existing stock row must not add to the log.
    QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM StockSearchLog")).toInt(),
             stockLog + 1);
    // Four document codes exist by now: sales 001, 002 and 004, and the one in Storage.
    QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM V_ZVCODE")).toInt(), 4);
    auto report = integrity::check(db);
    SHOP_VERIFY_OK(report);
    QVERIFY2(report->clean(), qPrintable(integrity::reportText(*report)));
}

// The test defined below the macro still belongs to the class: its slot is declared above, and the
// place of the definition does not matter.
SHOP_DB_TEST_MAIN(TestInstall)
#include "tst_install.moc"

// Step 8: the document headers get their index by shop and party names; the sales index by shop
// and name alone, which the new one covers, goes.
void TestInstall::upgradeIndexesPartyNames()
{
    auto made = testdb::fresh();
    SHOP_VERIFY_OK(made);
    const QSqlDatabase db = *made;
    // SQLite keeps names as they were written, so both sides are lowered there. PostgreSQL folds
    // unquoted names to lower case itself. Callers therefore pass the table name in lower case.
    const QString names = engineOf(db) == Engine::Sqlite
                              ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE "
                                               "type = 'index' AND lower(tbl_name) = ?")
                              : QStringLiteral("SELECT indexname FROM pg_indexes WHERE "
                                               "schemaname = current_schema() AND tablename = ?");
    const auto indexes = [&](const QString &table) {
        QStringList out;
        auto q = sql::exec(db, names, {table});
        while (q && q->next())
            out << q->value(0).toString();
        return out;
    };
    // An index name is made of ix, the table and the indexed columns, joined by underscores.
    const QString sales = QStringLiteral("ix_sales_oper_zv_khmc_khmc_jm_khmc_wbjm");
    const QString storage = QStringLiteral("ix_storage_oper_zv_gysmc_gysmc_jm_gysmc_wbjm");
    // A fresh database must already have both indexes; this also confirms the names before they
    // are dropped.
    QVERIFY(indexes(QStringLiteral("sales")).contains(sales));
    QVERIFY(indexes(QStringLiteral("storage")).contains(storage));
    // Recreates version 7: the two new indexes are gone and the short sales index is back.
    SHOP_VERIFY_OK(sql::execAll(
        db, {QStringLiteral("DROP INDEX ") + sales, QStringLiteral("DROP INDEX ") + storage,
             QStringLiteral("CREATE INDEX ix_sales_oper_zv_khmc ON Sales (oper_zv, khmc)"),
             QStringLiteral("UPDATE SchemaVersion SET version = 7")}));
    SHOP_VERIFY_OK(schema::ensureCurrent(db));
    const QStringList after = indexes(QStringLiteral("sales"));
    // contains on a string list compares whole entries, so the short name is not found merely
    // because the new name begins with it.
    QVERIFY2(after.contains(sales) && !after.contains(QStringLiteral("ix_sales_oper_zv_khmc")),
             qPrintable(after.join(u' ')));
    QVERIFY(indexes(QStringLiteral("storage")).contains(storage));
    QCOMPARE(schema::installedVersion(db).value(), schema::current().version);
}
