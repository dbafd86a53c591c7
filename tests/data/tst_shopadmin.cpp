/*
 * Runs the built shopadmin executable as a child process and judges it by its exit status, its
 * printed text and what it leaves in the database or on disk. Tests that need an installation
 * write a settings file into a temporary folder and pass its path with --config; several then open
 * the same database themselves, so the result is not taken from the program's word alone. run()
 * serves the tests that wait for one process at a time, while the test of two simultaneous starts
 * handles its processes directly. Tests about the database file itself skip unless the engine is
 * SQLite.
 */
#include "Connection.h"
#include "ConnectionSettings.h"
#include "Schema.h"
#include "Sql.h"
#include "TestDb.h"

#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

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
    void initLeavesForeignFileUnchanged_data();
    void initLeavesForeignFileUnchanged();
    void initFailsOnUnwritableFile();
    void twoFirstStartsAtOnce();

private:
    // Fixed at compile time: QStringLiteral needs SHOPADMIN_PATH to expand to a string literal.
    static QString program() { return QStringLiteral(SHOPADMIN_PATH); }
    struct Run
    {
        // The program's own exit code, or -1 when it crashed, could not be started or did not
        // finish in time.
        int code;
        QString out;
        QString err;
    };
    // A non-empty prefix is a command that launches the program: its first element is the
    // executable, the rest go before the program's path. {"runuser", "-u", "nobody", "--"} with
    // args {"init"} runs: runuser -u nobody -- <program> init.
    static Run run(const QStringList &args, const QStringList &prefix = {});
    // A working folder with its settings file; the path of the settings file.
    static QString installation(const QTemporaryDir &dir, const QString &prefix);
};

// The caller keeps dir alive for as long as it uses the returned path, because the folder and the
// settings file in it are removed with the QTemporaryDir.
QString TestShopAdmin::installation(const QTemporaryDir &dir, const QString &prefix)
{
    const ConnectionSettings settings =
        testdb::installationSettings(dir.filePath(QStringLiteral("work")), prefix);
    const QString config = dir.filePath(QStringLiteral("connection.ini"));
    // QVERIFY returns without a value and so cannot be used here; an empty path tells the caller
    // that saving failed.
    if (!settings.save(config))
        return {};
    return config;
}

TestShopAdmin::Run TestShopAdmin::run(const QStringList &args, const QStringList &prefix)
{
    QProcess p;
    if (prefix.isEmpty())
        p.start(program(), args);
    else
        p.start(prefix.first(), prefix.mid(1) + QStringList{program()} + args);
    // The limit is two minutes. The wait also fails when the executable cannot be started, so
    // "timeout" in err covers that case too.
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timeout")};
    // exitCode() means something only after a normal exit, hence the -1 for a crash. Both streams
    // are read after the process has ended, so they hold its complete output.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs init twice with the same settings: the first run has to create, the second has to accept
// what is there. The database and the folders are then inspected once, after both runs.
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
    // The expected version comes from schema::current(), so a new schema version needs no edit
    // here.
    auto version = schema::installedVersion(*db);
    SHOP_VERIFY_OK(version);
    QCOMPARE(*version, schema::current().version);
    for (const char *sub : {"Data", "Backup", "TempIni", "Print"})
        QVERIFY(QDir(settings.workFolder).exists(QString::fromLatin1(sub)));
    // What holds the data is its owner's alone.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Used as a mask, so the owner's bits don't matter: mode 0700 leaves nothing and passes, while
    // 0750 leaves ReadGroup and ExeGroup and fails.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char *sub : {"Data", "Backup"})
        QCOMPARE(QFile::permissions(QDir(settings.workFolder).filePath(QString::fromLatin1(sub))) &
                     others,
                 QFileDevice::Permissions());
    // Only SQLite keeps the data in a file whose permissions can be checked here.
    if (settings.engine == Engine::Sqlite) {
        const QString file =
            connection::sqliteFile(settings.serverParams(), QStringLiteral("zvqpdata"));
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(file) & ownerOnly);
    }
}

void TestShopAdmin::initLeavesForeignFileUnchanged_data()
{
    QTest::addColumn<bool>("sqliteFile"); // a database of another program, or random bytes
    QTest::newRow("another program's database") << true;
    QTest::newRow("not a database") << false;
}

// Puts a file that init did not create exactly where init would place its database, then expects a
// non-zero exit, a message on stderr and an untouched file.
void TestShopAdmin::initLeavesForeignFileUnchanged()
{
    QFETCH(bool, sqliteFile);
    if (testdb::engine() != Engine::Sqlite)
        QSKIP("a file of the embedded engine");
    QTemporaryDir dir;
    const QString config = installation(dir, QStringLiteral("foreign_"));
    auto settings = ConnectionSettings::load(config);
    SHOP_VERIFY_OK(settings);
    // Init has not run yet, so the folder has to be made here before a file can be placed in it.
    QVERIFY(QDir().mkpath(settings->dataFolder()));
    const QString file =
        connection::sqliteFile(settings->serverParams(), QStringLiteral("zvqpdata"));
    if (sqliteFile) {
        {
            // The inner block ends the lives of the query and the database handle before
            // removeDatabase(), which otherwise warns that the connection is still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                           QStringLiteral("other-program"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE invoices (no integer, total real)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO invoices VALUES (1, 9.5)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An SQLite file starts with a fixed text header, so a run of one repeated byte cannot be
        // taken for one. The data is flushed when f goes out of scope, before the first snapshot.
        f.write(QByteArray(4096, '\x5a'));
    }
    // Opens the file anew on each call, so the second snapshot shows what is on disk after init
    // has run.
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const Run r = run({QStringLiteral("--config"), config, QStringLiteral("init")});
    QVERIFY(r.code != 0);
    QVERIFY2(!r.err.trimmed().isEmpty(), qPrintable(r.out));
    // Refused before anything was changed: same bytes (still in its own journal mode), no
    // journal files of ours beside it.
    QCOMPARE(bytes(), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
}

void TestShopAdmin::initFailsOnUnwritableFile()
{
    if (testdb::engine() != Engine::Sqlite)
        QSKIP("a file of the embedded engine");
    QTemporaryDir dir;
    const QString config = installation(dir, QStringLiteral("ro_"));
    // This run has to succeed with normal permissions, so that the file's mode and owner are what
    // differs in the second one.
    const Run first = run({QStringLiteral("--config"), config, QStringLiteral("init")});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    auto settings = ConnectionSettings::load(config);
    SHOP_VERIFY_OK(settings);
    const QString file =
        connection::sqliteFile(settings->serverParams(), QStringLiteral("zvqpdata"));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QStringList as;
    if (::geteuid() == 0) {
        // Root may write any file: the second run is made as an ordinary user who owns the
        // working folder but not the database file.
        if (!::getpwnam("nobody"))
            QSKIP("no unprivileged user to run as");
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther);
        QProcess chown;
        chown.start(QStringLiteral("chown"),
                    {QStringLiteral("-R"), QStringLiteral("nobody"), dir.path()});
        QVERIFY(chown.waitForFinished() && chown.exitCode() == 0);
        // Has to follow the recursive chown, which would otherwise hand the database file to
        // nobody as well.
        chown.start(QStringLiteral("chown"), {QStringLiteral("root"), file});
        QVERIFY(chown.waitForFinished() && chown.exitCode() == 0);
        as = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
              QStringLiteral("--")};
    }
    // Replaces the whole mode, giving 0444: the unprivileged user can still read the file through
    // the "other" bit but cannot write it.
    QVERIFY(QFile::setPermissions(file, readOnly));
    const Run second = run({QStringLiteral("--config"), config, QStringLiteral("init")}, as);
    // Applies only when a prefix was used: the user may be unable to reach the executable at all,
    // which says nothing about how init treats the file.
    if (!as.isEmpty() && second.err.contains(QStringLiteral("Permission denied")))
        QSKIP("the unprivileged user cannot run the program from this folder");
    QVERIFY2(second.code != 0, qPrintable(second.out));
    // The text is checked besides the exit code, so that a failure for some other reason does not
    // pass as this one.
    QVERIFY2(second.err.contains(QStringLiteral("无法写入")), qPrintable(second.err));
}

void TestShopAdmin::twoFirstStartsAtOnce()
{
    QTemporaryDir dir;
    const QString config = installation(dir, QStringLiteral("twice_"));
    QList<QProcess *> runs;
    for (int i = 0; i < 2; ++i) {
        // Parented to the test object, so a process left behind when a check returns early is
        // still deleted with it. start() does not wait for the process to end, which lets the two
        // runs overlap.
        auto *p = new QProcess(this);
        p->start(program(), {QStringLiteral("--config"), config, QStringLiteral("init")});
        runs << p;
    }
    for (QProcess *p : std::as_const(runs)) {
        QVERIFY(p->waitForFinished(180000));
        // The second waited for the first: both succeed, neither shows a raw error.
        QVERIFY2(p->exitCode() == 0, qPrintable(QString::fromUtf8(p->readAllStandardError())));
        delete p;
    }
    auto settings = ConnectionSettings::load(config);
    SHOP_VERIFY_OK(settings);
    auto db = connection::open(settings->serverParams(), QStringLiteral("zvqpdata"),
                               QStringLiteral("twice"));
    SHOP_VERIFY_OK(db);
    auto rows = sql::scalar(*db, QStringLiteral("SELECT count(*) FROM SystemAccountSet"));
    SHOP_VERIFY_OK(rows);
    // One row although two processes ran init: the account set was registered once.
    QCOMPARE(rows->toInt(), 1);
    auto payments = sql::scalar(
        *db, QStringLiteral("SELECT count(*) FROM DataDictionary WHERE lb = '付款方式'"));
    SHOP_VERIFY_OK(payments);
    // Two entries are expected from one start; the same two added again by the other process would
    // make four.
    QCOMPARE(payments->toInt(), 2);
    // Closed before the drop, because PostgreSQL refuses to drop a database that still has a
    // session.
    connection::close(QStringLiteral("twice"));
    QVERIFY(connection::drop(settings->serverParams(), QStringLiteral("zvqpdata")).ok());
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
    // The text ends inside the [database] section and with a newline, because the test appends one
    // more key to it.
    QTest::newRow("bad settings") << QStringLiteral("[database]\nengine=oracle\n")
                                  << QStringList{QStringLiteral("init")};
    // No server is expected on port 1 of the local machine, so the settings are well formed and
    // the failure comes from connecting.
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
        // The folder key lands in the section the row left open: "[database]\nengine=oracle\n"
        // becomes a [database] section with engine and folder.
        f.write(config.toUtf8() + "folder=\"" + dir.path().toUtf8() + "\"\n");
        // Closing flushes the text to disk before the child process reads it.
        f.close();
        all << QStringLiteral("--config") << path;
    }
    all += args;
    const Run r = run(all);
    QVERIFY2(r.code != 0, qPrintable(r.out));
    QVERIFY(!r.err.trimmed().isEmpty());
}

// The schema command gets no --config here, so its output depends on the named engine alone. The
// tables to look for come from schema::current(), so a new table is covered without a change here.
void TestShopAdmin::schemaPrintsEveryTable()
{
    for (const char *engine : {"sqlite", "postgresql"}) {
        const Run r = run(
            {QStringLiteral("schema"), QStringLiteral("--engine"), QString::fromLatin1(engine)});
        QCOMPARE(r.code, 0);
        // The " (" after the name keeps a longer name from matching: a table called Sales would
        // not be found in "CREATE TABLE SalesList (".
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
        // The row goes in directly, with no header row for its zvcode, which makes it the one
        // problem the next check has to find.
        SHOP_VERIFY_OK(sql::exec(*db, QStringLiteral("INSERT INTO SalesList (zvcode, oper_zv) "
                                                     "VALUES ('XS-20261215-077', 'S')")));
    }
    connection::close(QStringLiteral("break"));
    Run found = run({QStringLiteral("--config"), config, QStringLiteral("check"),
                     QStringLiteral("--set"), QStringLiteral("zvqpdata")});
    // The exit codes differ by outcome: 0 when nothing was found, 1 when problems were found, 2
    // when the named account set is unknown.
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
