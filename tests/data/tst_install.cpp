#include "Installation.h"
#include "Schema.h"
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
    QVERIFY(!schema::ensureCurrent(*db).ok());

    // A database written by a newer program is refused rather than misread.
    auto fresh = testdb::fresh(QStringLiteral("newer"));
    SHOP_VERIFY_OK(fresh);
    SHOP_VERIFY_OK(
        sql::exec(*fresh, QStringLiteral("UPDATE SchemaVersion SET version = version + 1")));
    const Status s = schema::ensureCurrent(*fresh);
    QVERIFY(!s.ok());
    QVERIFY2(s.error().contains(QStringLiteral("新")), qPrintable(s.error()));
}

SHOP_DB_TEST_MAIN(TestInstall)
#include "tst_install.moc"
