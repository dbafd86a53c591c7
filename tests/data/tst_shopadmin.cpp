#include "ConnectionSettings.h"
#include "Schema.h"
#include "Sql.h"
#include "TestDb.h"

#include <QProcess>
#include <QTemporaryDir>

// The shopadmin program as an administrator runs it.
class TestShopAdmin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initCreatesThenUpgrades();
    void failuresExitNonZero_data();
    void failuresExitNonZero();
    void schemaPrintsEveryTable();
    void checkReportsWhatItFinds();

private:
    static QString program() { return QStringLiteral(SHOPADMIN_PATH); }
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    static Run run(const QStringList &args);
};

TestShopAdmin::Run TestShopAdmin::run(const QStringList &args)
{
    QProcess p;
    p.start(program(), args);
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timeout")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void TestShopAdmin::initCreatesThenUpgrades()
{
    QTemporaryDir dir;
    const ConnectionSettings settings =
        testdb::installationSettings(dir.filePath(QStringLiteral("work")));
    const QString config = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(config));

    Run first = run({QStringLiteral("--config"), config, QStringLiteral("init")});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QVERIFY(first.out.contains(QStringLiteral("已建立")));
    Run second = run({QStringLiteral("--config"), config, QStringLiteral("init")});
    QVERIFY2(second.code == 0, qPrintable(second.err));
    QVERIFY(second.out.contains(QStringLiteral("当前版本")));

    auto db = connection::open(settings.serverParams(), QStringLiteral("zvqpdata"),
                               QStringLiteral("check"));
    SHOP_VERIFY_OK(db);
    auto row = sql::exec(*db, QStringLiteral("SELECT sjkmc, sjkbs, ztbs FROM SystemAccountSet"));
    SHOP_VERIFY_OK(row);
    QVERIFY(row->next());
    QCOMPARE(row->value(0).toString(), QStringLiteral("zvqpdata"));
    QCOMPARE(row->value(1).toString(), QStringLiteral("ZVNE"));
    QCOMPARE(row->value(2).toString(), QStringLiteral("显示"));
    QVERIFY(!row->next()); // the second run registered nothing twice
    auto version = schema::installedVersion(*db);
    SHOP_VERIFY_OK(version);
    QCOMPARE(*version, schema::current().version);
    for (const char *sub : {"Data", "Backup", "TempIni", "Print"})
        QVERIFY(QDir(settings.workFolder).exists(QString::fromLatin1(sub)));
}

void TestShopAdmin::failuresExitNonZero_data()
{
    QTest::addColumn<QString>("config"); // file content; empty: no --config
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown command") << QString() << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("no engine") << QString() << QStringList{QStringLiteral("schema")};
    QTest::newRow("bad engine") << QString()
                                << QStringList{QStringLiteral("schema"), QStringLiteral("--engine"),
                                               QStringLiteral("oracle")};
    QTest::newRow("bad settings") << QStringLiteral("[database]\nengine=oracle\n")
                                  << QStringList{QStringLiteral("init")};
    QTest::newRow("server down") << QStringLiteral(
                                        "[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\n")
                                 << QStringList{QStringLiteral("init")};
}

void TestShopAdmin::failuresExitNonZero()
{
    QFETCH(QString, config);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QStringList all;
    if (!config.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("c.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config.toUtf8() + "folder=\"" + dir.path().toUtf8() + "\"\n");
        f.close();
        all << QStringLiteral("--config") << path;
    }
    all += args;
    const Run r = run(all);
    QVERIFY2(r.code != 0, qPrintable(r.out));
    QVERIFY(!r.err.trimmed().isEmpty());
}

void TestShopAdmin::schemaPrintsEveryTable()
{
    for (const char *engine : {"sqlite", "postgresql"}) {
        const Run r = run(
            {QStringLiteral("schema"), QStringLiteral("--engine"), QString::fromLatin1(engine)});
        QCOMPARE(r.code, 0);
        for (const schema::Table &t : schema::current().tables)
            QVERIFY2(
                r.out.contains(QStringLiteral("CREATE TABLE ") + t.name() + QStringLiteral(" (")),
                qPrintable(t.name()));
    }
}

// `check` on a new installation finds nothing; a line without its header is reported with the
// row, and the exit status says so; an unknown account set is an error of its own.
void TestShopAdmin::checkReportsWhatItFinds()
{
    QTemporaryDir dir;
    const ConnectionSettings settings =
        testdb::installationSettings(dir.filePath(QStringLiteral("work")));
    const QString config = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(config));
    QCOMPARE(run({QStringLiteral("--config"), config, QStringLiteral("init")}).code, 0);

    Run clean = run({QStringLiteral("--config"), config, QStringLiteral("check")});
    QVERIFY2(clean.code == 0, qPrintable(clean.out + clean.err));
    QVERIFY(clean.out.contains(QStringLiteral("没有发现问题")));

    {
        auto db = connection::open(settings.serverParams(), QStringLiteral("zvqpdata"),
                                   QStringLiteral("break"));
        SHOP_VERIFY_OK(db);
        SHOP_VERIFY_OK(sql::exec(*db, QStringLiteral("INSERT INTO SalesList (zvcode, oper_zv) "
                                                     "VALUES ('XS-20261215-077', 'S')")));
    }
    connection::close(QStringLiteral("break"));
    Run found = run({QStringLiteral("--config"), config, QStringLiteral("check"),
                     QStringLiteral("--set"), QStringLiteral("zvqpdata")});
    QCOMPARE(found.code, 1);
    QVERIFY2(found.out.contains(QStringLiteral("[orphan-lines]")), qPrintable(found.out));
    QVERIFY(found.out.contains(QStringLiteral("zvcode=XS-20261215-077")));

    Run unknown = run({QStringLiteral("--config"), config, QStringLiteral("check"),
                       QStringLiteral("--set"), QStringLiteral("不存在的帐套")});
    QCOMPARE(unknown.code, 2);
    QVERIFY(unknown.err.contains(QStringLiteral("不存在的帐套")));
    const auto params = settings.serverParams();
    connection::drop(params, QStringLiteral("zvqpdata"));
}

SHOP_DB_TEST_MAIN(TestShopAdmin)
#include "tst_shopadmin.moc"
