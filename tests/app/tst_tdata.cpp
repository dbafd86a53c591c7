/*
 * Checks the settings file, the opening of TData and its moves between account sets, using real
 * databases. initTestCase runs once and prepares a built-in set and a second one; the later
 * database tests share them through m_settings, and each builds its own TData. The settings tests
 * write into their own temporary folders and open no database. Functions ending in _data supply
 * rows that Qt Test feeds one at a time to the function of the same name.
 */
#include "ConnectionSettings.h"
#include "Globals.h"
#include "Installation.h"
#include "Schema.h"
#include "Sql.h"
#include "TData.h"
#include "TestDb.h"

#include <QFile>
#include <QTemporaryDir>

// The data module: settings file, opening, and the switch between account sets.
class TestTData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void settingsRoundTripKeepsPasswordPrivate();
    void settingsRejectBadValues_data();
    void settingsRejectBadValues();
    void damagedSettingsWithPasswordAreClosedFirst();
    void switchBetweenAccountSets();
    void switchRefusesUnknownDatabaseNames_data();
    void switchRefusesUnknownDatabaseNames();
    void unreachableServerGivesMessage();

private:
    ConnectionSettings m_settings;
    // Holds the shared installation. QTemporaryDir deletes the folder when the test object goes,
    // so nothing may use m_settings after that.
    QTemporaryDir m_dir;
};

void TestTData::initTestCase()
{
    m_settings = testdb::installationSettings(m_dir.path());
    auto report = installation::initialise(m_settings);
    SHOP_VERIFY_OK(report);
    // The registry must have been created by this very call, so the run starts from a new
    // installation and not from an existing one.
    QVERIFY(report->createdRegistry);
    // A second account set, as the account-set window creates it.
    SHOP_VERIFY_OK(connection::create(m_settings.serverParams(), QStringLiteral("zvqpdata1")));
    auto db = connection::open(m_settings.serverParams(), QStringLiteral("zvqpdata1"),
                               QStringLiteral("setup"));
    SHOP_VERIFY_OK(db);
    // The tables have to exist before the insert below can work.
    SHOP_VERIFY_OK(schema::ensureCurrent(*db));
    // This company name is the mark by which switchBetweenAccountSets recognises the second
    // database; the built-in set gives an empty name there.
    SHOP_VERIFY_OK(
        sql::exec(*db, QStringLiteral("INSERT INTO CompanyInfo (gsmc, oper_zv) VALUES (?, ?)"),
                  {QStringLiteral("第二帐套"), QStringLiteral("@ZORVANE@")}));
}

void TestTData::settingsRoundTripKeepsPasswordPrivate()
{
    QTemporaryDir dir;
    // The conf folder does not exist yet, so save() has to create it.
    const QString path = dir.filePath(QStringLiteral("conf/connection.ini"));
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    // Folder and password carry a space, semicolon, hash, quote and backslash. An ini reader can
    // take these as comment, quoting or escape, so a value written without proper quoting would
    // come back changed.
    s.workFolder = QStringLiteral("/srv/shop data;#1");
    s.host = QStringLiteral("db.local");
    s.port = 6543;
    s.user = QStringLiteral("shop");
    s.password = QStringLiteral("p\"a;s#s\\w");
    s.databasePrefix = QStringLiteral("branch2_");
    s.lockExpiryHours = 3;
    SHOP_VERIFY_OK(s.save(path));
    // The mask keeps only the group and other bits, and none may be set because the file holds a
    // password. Owner bits are not judged here.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    auto back = ConnectionSettings::load(path);
    SHOP_VERIFY_OK(back);
    QCOMPARE(back->engine, Engine::Postgres);
    QCOMPARE(back->workFolder, s.workFolder);
    QCOMPARE(back->host, s.host);
    QCOMPARE(back->port, 6543);
    QCOMPARE(back->user, s.user);
    QCOMPARE(back->password, s.password);
    QCOMPARE(back->databasePrefix, s.databasePrefix);
    QCOMPARE(back->lockExpiryHours, 3);

    // No file: the embedded engine in the default folder.
    auto defaults = ConnectionSettings::load(dir.filePath(QStringLiteral("missing.ini")));
    SHOP_VERIFY_OK(defaults);
    QCOMPARE(defaults->engine, Engine::Sqlite);
    QVERIFY(!defaults->workFolder.isEmpty());
}

void TestTData::settingsRejectBadValues_data()
{
    // A file that is there but is not good settings is refused, never read as "SQLite in the
    // default folder" (which would put a client of a shared installation on an empty database).
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("engine") << QByteArray("[database]\nengine=oracle\n");
    // 70000 is above 65535, the highest TCP port.
    QTest::newRow("port") << QByteArray("[database]\nengine=postgresql\nport=70000\n");
    QTest::newRow("prefix") << QByteArray("[database]\nengine=postgresql\nprefix=\"a b;drop\"\n");
    QTest::newRow("expiry") << QByteArray("[database]\nlock_expiry_hours=0\n");
    // The noise is the same on every run: it starts 13, 252, 235. As 7919 is odd, 256 steps go
    // through every byte value once, so the 512 bytes hold each value twice, zero bytes included.
    QByteArray noise(512, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    QTest::newRow("random bytes") << noise;
    QTest::newRow("outside [database]")
        << QByteArray("engine=postgresql\nhost=db.example\npassword=x\n");
    QTest::newRow("unknown section") << QByteArray("[postgresql]\nhost=db.example\nuser=shop\n");
    QTest::newRow("second section") << QByteArray("[database]\nengine=postgresql\n[mysql]\nx=1\n");
    // If the unknown key were merely skipped, no engine would be set and the default one would be
    // used without a word.
    QTest::newRow("misspelt setting") << QByteArray("[database]\nengin=postgresql\n");
    // An empty file differs from a missing one: the missing file loads as defaults, this one is an
    // error.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("empty folder") << QByteArray("[database]\nfolder=\"\"\n");
}

void TestTData::settingsRejectBadValues()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the content, so load() sees the whole file.
    f.close();
    auto s = ConnectionSettings::load(path);
    QVERIFY(!s.ok());
    // The message must name the file, so that the user knows which one to repair.
    QVERIFY2(s.error().contains(path), qPrintable(s.error()));
}

void TestTData::damagedSettingsWithPasswordAreClosedFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[database]\nengine=postgresql\npassword=secret\n[other]\nx=1\n");
    f.close();
    // Opens the file to group and others, so that the narrowing checked below has to come from
    // load().
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(!ConnectionSettings::load(path).ok());
    // Loading fails on the extra section, yet the permissions must already be owner-only. The User
    // bits are masked out because Qt reports the current user's access separately from the
    // owner's.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestTData::switchBetweenAccountSets()
{
    TData data(m_settings, QStringLiteral("switch"));
    SHOP_VERIFY_OK(data.open());
    QCOMPARE(data.currentDatabase(), QStringLiteral("zvqpdata"));
    Globals g;

    // Reads the newest company name. A failed query gives a text of its own, so it cannot pass for
    // the empty name expected from the built-in set.
    auto companyOf = [](const QSqlDatabase &db) {
        auto v = sql::scalar(
            db, QStringLiteral("SELECT gsmc FROM CompanyInfo ORDER BY id DESC LIMIT 1"));
        return v.ok() ? v->toString() : QStringLiteral("<error>");
    };
    QCOMPARE(companyOf(data.Conn_zv()), QString());

    // A created set: the stored connection text points elsewhere and must not be followed.
    SHOP_VERIFY_OK(data.switchAccountSet({QStringLiteral("分店"), QStringLiteral("zvqpdata1"),
                                          QStringLiteral("host=evil.example;database=zvqpdata1"),
                                          QStringLiteral("NO")},
                                         g));
    QCOMPARE(data.currentDatabase(), QStringLiteral("zvqpdata1"));
    QCOMPARE(companyOf(data.Conn_zv()), QStringLiteral("第二帐套"));
    // The switch also has to update Globals, with the database and the display name of the chosen
    // row.
    QCOMPARE(g.AccountSetDb, QStringLiteral("zvqpdata1"));
    QCOMPARE(g.AccountSetName, QStringLiteral("分店"));
    // The registry connection keeps pointing at the registry.
    auto reg =
        sql::scalar(data.Conn_zvzt(),
                    QStringLiteral("SELECT count(*) FROM SystemAccountSet WHERE sjkbs = 'ZVNE'"));
    SHOP_VERIFY_OK(reg);
    QCOMPARE(reg->toInt(), 1);

    // Back to the built-in set, whatever its row names as database.
    SHOP_VERIFY_OK(data.switchAccountSet(
        {QStringLiteral("zvqpdata"), QStringLiteral("zvqpdata"), QString(), QStringLiteral("ZVNE")},
        g));
    QCOMPARE(data.currentDatabase(), QStringLiteral("zvqpdata"));
    QCOMPARE(companyOf(data.Conn_zv()), QString());
}

void TestTData::switchRefusesUnknownDatabaseNames_data()
{
    QTest::addColumn<QString>("sjkmc");
    QTest::newRow("other name") << "postgres";
    QTest::newRow("injection") << "zvqpdata1; DROP TABLE Sales";
    QTest::newRow("path") << "../zvqpdata";
    QTest::newRow("empty") << "";
}

void TestTData::switchRefusesUnknownDatabaseNames()
{
    QFETCH(QString, sjkmc);
    TData data(m_settings, QStringLiteral("refuse"));
    SHOP_VERIFY_OK(data.open());
    Globals g;
    // The NO flag matters: with ZVNE the database name of the row is disregarded, and these names
    // would not be tested.
    const Status s =
        data.switchAccountSet({QStringLiteral("x"), sjkmc, QString(), QStringLiteral("NO")}, g);
    QVERIFY(!s.ok());
    // After a refusal the working connection is closed, so later work cannot land in the previous
    // set. The registry stays open.
    QVERIFY(!data.Conn_zv().isOpen());
    QVERIFY(data.Conn_zvzt().isOpen());
}

void TestTData::unreachableServerGivesMessage()
{
    // Works on a copy, so the shared settings stay valid for other tests.
    ConnectionSettings s = m_settings;
    s.engine = Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1; // nothing listens there
    TData data(s, QStringLiteral("down"));
    const Status st = data.open();
    QVERIFY(!st.ok());
    QVERIFY2(st.error().contains(QStringLiteral("无法连接数据库服务器")), qPrintable(st.error()));
    // Every string contains the empty string, so with no password set the check looks for a
    // control character instead.
    QVERIFY(!st.error().contains(s.password.isEmpty() ? QStringLiteral("\x01") : s.password));
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
SHOP_DB_TEST_MAIN(TestTData)
#include "tst_tdata.moc"
