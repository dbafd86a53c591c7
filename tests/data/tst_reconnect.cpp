#include "Connection.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Sql.h"
#include "SqlError.h"
#include "TestDb.h"
#include "ThrowawayServer.h"
#include "Transaction.h"

#include <QProcess>
#include <QTemporaryDir>

// A client whose PostgreSQL server restarts under it: the operation that met the broken
// connection is not done (and not repeated behind the user's back), the user is told so, and the
// next try works on a connection opened again. Runs on a server of the test's own.
class TestReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void statementAfterRestart();
    void transactionCutOffLeavesNothing();
    void serverDownThenBack();
    void resetHooksForgetTheOldConnection();
    void windowsSurviveRestart();
    void shopadminTellsAndRecovers();

private:
    qlonglong count(const QString &where = QStringLiteral("1=1"));

    std::unique_ptr<ThrowawayServer> m_server;
    ServerParams m_params;
    QSqlDatabase m_db;
    int m_databases = 0;
};

namespace {

const QString kConn = QStringLiteral("reconnect");

QString lost()
{
    return sqlerror::message(sqlerror::Kind::ConnectionLost);
}

} // namespace

void TestReconnect::initTestCase()
{
    m_server = std::make_unique<ThrowawayServer>();
    QString why;
    if (!m_server->start(&why))
        QSKIP(qPrintable(why));
    m_params = m_server->params();
}

void TestReconnect::init()
{
    const QString name = QStringLiteral("rc%1").arg(++m_databases);
    SHOP_VERIFY_OK(connection::create(m_params, name));
    auto db = connection::open(m_params, name, kConn);
    SHOP_VERIFY_OK(db);
    m_db = *db;
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("CREATE TABLE t (x integer)")));
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {1}));
}

void TestReconnect::cleanup()
{
    m_db = QSqlDatabase();
    connection::close(kConn);
}

qlonglong TestReconnect::count(const QString &where)
{
    auto n = sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM t WHERE ") + where);
    return n ? n->toLongLong() : -1;
}

void TestReconnect::statementAfterRestart()
{
    QVERIFY(m_server->restart());
    // The first statement meets the broken connection: not done, and the user is told.
    auto first = sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {2});
    QVERIFY(!first.ok());
    QVERIFY2(first.error().startsWith(lost()), qPrintable(first.error()));
    QVERIFY(connection::isLost(m_db));
    // The user repeats it: the connection is opened again first, and it is done once.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {2}));
    QVERIFY(!connection::isLost(m_db));
    QCOMPARE(count(QStringLiteral("x = 2")), 1);
    QCOMPARE(count(), 2);
    // Statements without values (run directly) and a session setting survive too.
    QVERIFY(m_server->restart());
    QVERIFY(!sql::execAll(m_db, {QStringLiteral("UPDATE t SET x = x")}).ok());
    SHOP_VERIFY_OK(sql::execAll(m_db, {QStringLiteral("UPDATE t SET x = x")}));
    auto level = sql::scalar(m_db, QStringLiteral("SHOW client_min_messages"));
    SHOP_VERIFY_OK(level);
    QCOMPARE(level->toString(), QStringLiteral("warning"));
}

void TestReconnect::transactionCutOffLeavesNothing()
{
    {
        Transaction tx(m_db);
        SHOP_VERIFY_OK(tx.started());
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {10}));
        QVERIFY(m_server->restart());
        auto cut = sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {11});
        QVERIFY2(!cut.ok() && cut.error().startsWith(lost()), qPrintable(cut.error()));
        // Inside the transaction nothing runs on a new connection: a statement the operation
        // tries next fails too, instead of being committed on its own.
        QVERIFY(!sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {12}).ok());
        QVERIFY(!tx.commit().ok());
    }
    // The whole operation is gone; the next one works.
    QCOMPARE(count(QStringLiteral("x >= 10")), 0);
    SHOP_VERIFY_OK(inTransaction(m_db, [&]() -> Status {
        return Status::from(sql::exec(m_db, QStringLiteral("INSERT INTO t (x) VALUES (?)"), {13}));
    }));
    QCOMPARE(count(QStringLiteral("x >= 10")), 1);
}

void TestReconnect::serverDownThenBack()
{
    QVERIFY(m_server->stop());
    auto first = sql::exec(m_db, QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY2(!first.ok() && first.error().startsWith(lost()), qPrintable(first.error()));
    // While the server stays away, each try says that reconnecting failed; nothing hangs.
    auto second = sql::exec(m_db, QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(!second.ok());
    QVERIFY2(second.error().contains(QStringLiteral("重新连接没有成功")),
             qPrintable(second.error()));
    Transaction tx(m_db);
    QVERIFY(!tx.started().ok());
    QVERIFY(m_server->startAgain());
    QCOMPARE(count(), 1);
}

void TestReconnect::resetHooksForgetTheOldConnection()
{
    static QStringList reset;
    static bool registered = false;
    if (!registered) {
        connection::addResetHook([](const QString &name) { reset << name; });
        registered = true;
    }
    reset.clear();
    QVERIFY(m_server->restart());
    QVERIFY(!sql::exec(m_db, QStringLiteral("SELECT 1")).ok());
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("SELECT 1")));
    QCOMPARE(reset, QStringList{kConn});
}

void TestReconnect::windowsSurviveRestart()
{
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.engine = Engine::Postgres;
    settings.workFolder = dir.path();
    settings.host = m_params.host;
    settings.port = m_params.port;
    settings.user = m_params.user;
    settings.password = m_params.password;
    settings.databasePrefix = QStringLiteral("win_");
    Driver d(settings);
    QVERIFY2(d.ready(), qPrintable(d.setupError()));

    // The server restarts while the login window waits: the first try is told, the next logs in.
    QVERIFY(m_server->restart());
    QVERIFY(d.type(QStringLiteral("zv_username"), Driver::userName()));
    QVERIFY(d.type(QStringLiteral("zv_password"), Driver::password()));
    QVERIFY(d.press(QStringLiteral("zv_ok")));
    QVERIFY(d.waitFor([&] { return !d.messages().boxes().isEmpty(); }));
    QCOMPARE(d.messages().boxes().size(), 1);
    QVERIFY2(d.messages().boxes().first().text.startsWith(lost()),
             qPrintable(d.messages().boxes().first().text));
    d.messages().clear();
    QVERIFY(d.login());

    // And again under the stock query: the search that met it is not done, the next one is.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, sl, oper_zv) "
                                  "VALUES ('0', 'BRK-1', '刹车片', 5, ?)"),
                   {d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("KC_A")));
    QVERIFY(m_server->restart());
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QVERIFY(d.waitFor([&] { return !d.messages().boxes().isEmpty(); }));
    QCOMPARE(d.messages().boxes().size(), 1);
    QVERIFY2(d.messages().boxes().first().text.startsWith(lost()),
             qPrintable(d.messages().boxes().first().text));
    d.messages().clear();
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QVERIFY2(d.messages().boxes().isEmpty(), qPrintable(d.messages().texts().join(u'|')));
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
}

void TestReconnect::shopadminTellsAndRecovers()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("connection.ini"));
    ConnectionSettings settings;
    settings.engine = Engine::Postgres;
    settings.workFolder = dir.filePath(QStringLiteral("work"));
    settings.host = m_params.host;
    settings.port = m_params.port;
    settings.user = m_params.user;
    settings.password = m_params.password;
    settings.databasePrefix = QStringLiteral("adm_");
    SHOP_VERIFY_OK(settings.save(config));
    auto run = [&] {
        QProcess p;
        p.start(QStringLiteral(SHOPADMIN_PATH),
                {QStringLiteral("--config"), config, QStringLiteral("init")});
        p.waitForFinished(120000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    QVERIFY(m_server->stop());
    const auto [down, message] = run();
    QVERIFY(down != 0);
    QVERIFY2(message.contains(QStringLiteral("无法连接数据库服务器")), qPrintable(message));
    QVERIFY(!message.contains(m_params.password));
    QVERIFY(m_server->startAgain());
    const auto [up, err] = run();
    QVERIFY2(up == 0, qPrintable(err));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
