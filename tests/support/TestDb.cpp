/*
 * Builds test databases by making one template with the schema code and then copying it for each
 * request, so the schema is installed once per run. SQLite copies are files in a temporary folder;
 * PostgreSQL copies are made by the server from the template. The folder, name counter and row
 * snapshots live in one State object that the functions share. params() tells the connection
 * functions where the run's databases are, and runDbTests() runs the tests and then calls
 * cleanup(). Apart from that, reset() puts changed tables back to a remembered set of rows between
 * test functions.
 */
#include "TestDb.h"

#include "Globals.h"
#include "Procedures.h"
#include "Schema.h"
#include "Sql.h"
#include "StockTextIndex.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace testdb {
namespace {

// The rows of one described table: the columns the program writes (computed ones are the
// database's), and every row in key order.
struct TableRows
{
    QString table;
    QStringList columns;
    // Each row holds its values in the order of `columns`; writeRows() binds them by that
    // position.
    QList<QVariantList> rows;
};

struct State
{
    // Made by the first params() call and removed by cleanup(); deleting the object deletes the
    // folder with the SQLite files in it.
    std::unique_ptr<QTemporaryDir> dir;
    bool templateReady = false;
    // Shared by fresh() and emptyDatabase() and raised before the database is made, so a failed
    // attempt's number is not used again. Names run like db1, empty2, db3.
    int counter = 0;
    QStringList made;
    QString last;
    QHash<QString, QList<TableRows>> snapshots; // by connection and database
};

// The object is made on the first call, so no other static object has to be constructed before it.
State &state()
{
    static State s;
    return s;
}

QString templateName()
{
    return QStringLiteral("tpl");
}

// Does its work once per run. The ready flag is set only after the schema was built, so after a
// failure the next call starts over.
Status ensureTemplate()
{
    State &st = state();
    if (st.templateReady)
        return {};
    const ServerParams p = params();
    auto ex = connection::exists(p, templateName());
    if (!ex)
        return Status::failure(ex.error());
    // What is left of an attempt that failed part way is dropped rather than built upon.
    if (*ex)
        connection::drop(p, templateName());
    if (Status s = connection::create(p, templateName()); !s)
        return s;
    st.made << templateName();
    // The lambda ends the life of the database handle before the connection is closed below; Qt
    // wants no handle left when a connection is removed.
    Status s = [&]() -> Status {
        auto db = connection::open(p, templateName(), QStringLiteral("testdb-template"));
        if (!db)
            return Status::failure(db.error());
        return schema::ensureCurrent(*db);
    }();
    // Closed on failure too, and before any copying: PostgreSQL refuses to use a database as a
    // template while another session is connected to it.
    connection::close(QStringLiteral("testdb-template"));
    if (!s)
        return s;
    st.templateReady = true;
    return {};
}

// SQLite needs only a file copy, which fails if the target exists, as QFile::copy() does not
// overwrite. For PostgreSQL the server makes the copy, asked over a short-lived connection of its
// own.
Status copyTemplate(const QString &name)
{
    const ServerParams p = params();
    if (p.engine == Engine::Sqlite) {
        if (!QFile::copy(connection::sqliteFile(p, templateName()),
                         connection::sqliteFile(p, name)))
            return Status::failure(QStringLiteral("cannot copy the template database"));
        return {};
    }
    const QString maint = QStringLiteral("testdb-maint");
    ServerParams mp = p;
    mp.databasePrefix.clear();
    // CREATE DATABASE ... TEMPLATE through the maintenance database.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), maint);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(QStringLiteral("postgres"));
    Status result;
    if (!db.open()) {
        result = Status::failure(db.lastError().text());
    } else {
        // The query lives in this branch only, so it is gone before the connection is removed. SQL
        // cannot bind a database name as a value, so the names are joined into the text.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + connection::serverDatabaseName(p, name) +
                    QStringLiteral(" TEMPLATE ") +
                    connection::serverDatabaseName(p, templateName())))
            result = Status::failure(q.lastError().text());
    }
    // The handle must be let go first, or Qt warns that the connection is still in use. The error
    // text was already copied into the result.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(maint);
    return result;
}

// Splits the variable at spaces and each part at its first equals sign: "port=5433 password=a=b"
// gives port 5433 and password "a=b". Parts without a name or without a sign are skipped, a
// repeated name keeps its last value, and a value cannot contain a space.
QHash<QString, QString> pgSettings()
{
    QHash<QString, QString> out;
    const QString text =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("SHOPDESK_TEST_PG"));
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

Result<TableRows> readTable(const QSqlDatabase &db, const schema::Table &table)
{
    TableRows out;
    out.table = table.name();
    // Generated columns are left out because the database refuses values for them on insert; it
    // works them out again when writeRows() puts the rows back.
    for (const schema::Column &c : table.columns())
        if (!c.isGenerated())
            out.columns << c.name;
    // The first column serves as the sort key, so that reset() can compare two readings of a table
    // row by row.
    const QString key = table.columns().isEmpty() ? QString() : table.columns().first().name;
    auto q = sql::exec(db, QStringLiteral("SELECT ") + out.columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + table.name() +
                               (key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + key));
    if (!q)
        return Result<TableRows>::failure(q.error());
    while (q->next()) {
        QVariantList row;
        row.reserve(out.columns.size());
        for (int i = 0; i < out.columns.size(); ++i)
            row << q->value(i);
        out.rows << row;
    }
    return out;
}

// Follows the order of the schema description, so the same position means the same table in two
// readings; reset() pairs them by that. The first table that cannot be read ends the work, and its
// name leads the message.
Result<QList<TableRows>> readAll(const QSqlDatabase &db)
{
    QList<TableRows> all;
    for (const schema::Table &t : schema::current().tables) {
        auto rows = readTable(db, t);
        if (!rows)
            return Result<QList<TableRows>>::failure(t.name() + QStringLiteral(": ") +
                                                     rows.error());
        all << *rows;
    }
    return all;
}

// Empties the table and inserts the saved rows; a table saved empty just stays empty. It opens no
// transaction itself, so the caller must, as the rows are missing between the two steps.
Status writeRows(const QSqlDatabase &db, const TableRows &saved)
{
    if (Status s = Status::from(sql::exec(db, QStringLiteral("DELETE FROM ") + saved.table)); !s)
        return s;
    // Several rows a statement, well within every engine's limit of bound values.
    const qsizetype perStatement =
        qMax<qsizetype>(1, 2000 / qMax<qsizetype>(1, saved.columns.size()));
    // One row's placeholders: three columns give "(?,?,?)".
    const QString one =
        u'(' + QStringList(saved.columns.size(), QStringLiteral("?")).join(u',') + u')';
    // With 30 columns a statement takes 2000 / 30 = 66 rows, so 150 rows go in as 66, 66 and 18.
    for (qsizetype start = 0; start < saved.rows.size(); start += perStatement) {
        const qsizetype n = qMin(perStatement, saved.rows.size() - start);
        QVariantList values;
        // Appends the row's values one by one, giving the flat list that the repeated placeholders
        // expect.
        for (qsizetype i = start; i < start + n; ++i)
            values += saved.rows.at(i);
        auto q = sql::exec(db,
                           QStringLiteral("INSERT INTO ") + saved.table + QStringLiteral(" (") +
                               saved.columns.join(u',') + QStringLiteral(") VALUES ") +
                               QStringList(n, one).join(u','),
                           values);
        if (!q)
            return Status::failure(saved.table + QStringLiteral(": ") + q.error());
    }
    return {};
}

} // namespace

Status reset(const QSqlDatabase &db)
{
    State &st = state();
    // The separator keeps the two names apart: without it, connection "a" with database "bc" would
    // share a key with "ab" and "c".
    const QString key = db.connectionName() + u'\x1f' + db.databaseName();
    // One reading serves both cases: the first call stores it as the snapshot, later calls compare
    // it with the stored one.
    auto now = readAll(db);
    if (!now)
        return Status::failure(now.error());
    if (!st.snapshots.contains(key)) {
        st.snapshots.insert(key, *now);
        return {};
    }
    const QList<TableRows> &saved = st.snapshots[key];
    // One transaction spans all the tables, so the emptying and refilling of each belong together.
    Status s = inTransaction(db, [&]() -> Status {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (now->at(i).rows == saved.at(i).rows)
                continue;
            if (Status w = writeRows(db, saved.at(i)); !w)
                return w;
        }
        return {};
    });
    // The index keeps what it read of the stock: it must read it again.
    stock_text_index_reset();
    return s;
}

// An unset variable and a name parseEngine() does not know both lead to SQLite.
Engine engine()
{
    const QString e = QProcessEnvironment::systemEnvironment().value(
        QStringLiteral("SHOPDESK_TEST_ENGINE"), QStringLiteral("sqlite"));
    return parseEngine(e).value_or(Engine::Sqlite);
}

// Looks only at the settings; no connection is tried, so an unreachable server shows up later as a
// failure, not as a skip.
bool available()
{
    return engine() == Engine::Sqlite || !pgSettings().isEmpty();
}

// Can be called at any time: the temporary folder is made on the first call, whatever the engine,
// and later calls name the same one.
ServerParams params()
{
    State &st = state();
    if (!st.dir) {
        st.dir = std::make_unique<QTemporaryDir>();
    }
    ServerParams p;
    p.engine = engine();
    p.dataFolder = st.dir->path();
    if (p.engine == Engine::Postgres) {
        const auto s = pgSettings();
        p.host = s.value(QStringLiteral("host"), QStringLiteral("localhost"));
        p.port = s.value(QStringLiteral("port"), QStringLiteral("5432")).toInt();
        p.user = s.value(QStringLiteral("user"));
        p.password = s.value(QStringLiteral("password"));
        // Databases of this test program carry its process id, so that test programs running
        // side by side never meet.
        p.databasePrefix = QStringLiteral("shoptest_%1_").arg(QCoreApplication::applicationPid());
    }
    return p;
}

ConnectionSettings installationSettings(const QString &workFolder, const QString &prefix)
{
    const ServerParams p = params();
    ConnectionSettings s;
    s.engine = p.engine;
    s.workFolder = workFolder;
    s.host = p.host;
    s.port = p.port;
    s.user = p.user;
    s.password = p.password;
    // On PostgreSQL with process id 4242, the prefix "a" becomes "shoptest_4242_inst_a", which
    // still begins with the run's own prefix.
    s.databasePrefix = p.databasePrefix + QStringLiteral("inst_") + prefix;
    return s;
}

// The name is remembered before the copy is opened, so lastDatabaseName() gives it even when
// opening fails.
Result<QSqlDatabase> fresh(const QString &connectionName)
{
    if (Status s = ensureTemplate(); !s)
        return Result<QSqlDatabase>::failure(s.error());
    State &st = state();
    const QString name = QStringLiteral("db%1").arg(++st.counter);
    if (Status s = copyTemplate(name); !s)
        return Result<QSqlDatabase>::failure(s.error());
    st.made << name;
    st.last = name;
    return connection::open(params(), name, connectionName);
}

QString lastDatabaseName()
{
    return state().last;
}

Result<QSqlDatabase> connect(const QString &database, const QString &connectionName)
{
    return connection::open(params(), database, connectionName);
}

// Bypasses the template and leaves lastDatabaseName() as it was.
Result<QString> emptyDatabase()
{
    State &st = state();
    const QString name = QStringLiteral("empty%1").arg(++st.counter);
    if (Status s = connection::create(params(), name); !s)
        return Result<QString>::failure(s.error());
    st.made << name;
    return name;
}

void cleanup()
{
    // Open connections go first, since PostgreSQL does not drop a database that has sessions.
    const auto names = QSqlDatabase::connectionNames();
    for (const QString &c : names)
        connection::close(c);
    State &st = state();
    if (params().engine == Engine::Postgres) {
        // Every database of this program carries its prefix, including installations that
        // tests set up themselves (installationSettings()).
        ServerParams p = params();
        // Taken before the prefix is cleared. The catalogue lists full server names, so the drops
        // below must not put a prefix in front again.
        const QString prefix = connection::serverDatabaseName(p, QString());
        p.databasePrefix.clear();
        // Names are collected first and dropped after the block, when the query and its connection
        // handle are gone.
        QStringList leftovers;
        {
            auto db =
                connection::open(p, QStringLiteral("postgres"), QStringLiteral("testdb-cleanup"));
            if (db) {
                // starts_with() takes the underscores of the prefix literally, whereas LIKE would
                // let each stand for any character.
                auto q = sql::exec(
                    *db,
                    QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, ?)"),
                    {prefix});
                while (q && q->next())
                    leftovers << q->value(0).toString();
            }
        }
        connection::close(QStringLiteral("testdb-cleanup"));
        for (const QString &name : std::as_const(leftovers))
            connection::drop(p, name);
    }
    st.made.clear();
    st.snapshots.clear();
    // Last, because params() would make a new folder if it were called after this. For SQLite this
    // step is what removes the databases.
    st.dir.reset();
}

void useOffscreenScreen(int width, int height)
{
    // A platform string that already carries options, such as its own configfile, is also left as
    // it is.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // Kept until the program ends: the platform reads it when the application is made.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile f(path);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "screen", )"
                           R"("x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96}]})")
                .arg(width)
                .arg(height)
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

int runDbTests(QObject *test, int argc, char **argv)
{
    if (!available()) {
        std::fprintf(stderr, "SKIP: no PostgreSQL server configured (SHOPDESK_TEST_PG)\n");
        return 77;
    }
    // Cleanup follows whether or not tests failed, and the test result is returned unchanged.
    const int rc = QTest::qExec(test, argc, argv);
    cleanup();
    return rc;
}

bool holdLock(const QSqlDatabase &db, const Globals &g, const QString &number)
{
    auto claim = procedures::PR_TempTable_Zvne(
        db, number, g.ShopCode,
        {g.InstanceToken, g.ComputerIP, g.CurrentUserCode, g.CurrentUserName});
    // An error and a refusal are different outcomes: an error leaves no claim to look at, a
    // refusal is a claim that was answered with no. Both are printed and both return false.
    if (!claim || claim->refused())
        qWarning("lock of %s: %s", qPrintable(number),
                 qPrintable(claim ? QStringLiteral("refused") : claim.error()));
    return claim && !claim->refused();
}

} // namespace testdb
