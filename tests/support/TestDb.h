#pragma once

#include "Connection.h"
#include "ConnectionSettings.h"
#include "Result.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QTest>

struct Globals;

// Fresh databases for tests, built by the real schema code, on the engine the test run is for
// (SHOPDESK_TEST_ENGINE: sqlite, the default, or postgresql with the server named by
// SHOPDESK_TEST_PG="host=... port=... user=... password=...").
namespace testdb {

Engine engine();
bool available();      // false when the run is for PostgreSQL and no server is configured
ServerParams params(); // where this run's databases live

// A new database with the current schema and its starting rows, opened as `connectionName`.
// Every call gives a different database; all are removed when the test program ends.
Result<QSqlDatabase> fresh(const QString &connectionName = QStringLiteral("test"));
// The logical name of the database most recently made by fresh().
QString lastDatabaseName();
// Another connection to the database `database` (as a second client would have).
Result<QSqlDatabase> connect(const QString &database, const QString &connectionName);
// A new empty database (no tables), for code that installs the schema itself.
Result<QString> emptyDatabase();

// Puts every table of the schema description back to the rows it held when reset() first saw
// this database, so that a test function never meets what an earlier one wrote, whatever tables
// that one touched (a table added to the description is covered at once). Call it at the start
// of init(): the first call remembers the database as the fixture left it, later calls restore
// that. Tables whose rows did not change are left alone; the in-memory stock text index starts
// over.
Status reset(const QSqlDatabase &db);

// Claims the lock of document `number` for the client, as its document window does before it
// changes the document; false (with the reason printed) when that fails or is refused.
bool holdLock(const QSqlDatabase &db, const Globals &g, const QString &number);

// Installation settings on this run's engine and server, with the working folder given and a
// database prefix of its own (so that the installation's databases never meet fresh()'s),
// followed by `prefix` (so that installations of one test program stay apart).
// The caller drops the databases it installs.
ConnectionSettings installationSettings(const QString &workFolder, const QString &prefix = {});

// Removes every database this program made. Called by SHOP_DB_TEST_MAIN.
void cleanup();

int runDbTests(QObject *test, int argc, char **argv);

// Before the application is made: on the offscreen platform (the tests' default), its one screen
// gets this size instead of the platform's 800×600, so that a test sees a window as it would
// be on a real screen of that size (window frames included). Other platforms keep their screens.
void useOffscreenScreen(int width, int height);

} // namespace testdb

// Test helpers: fail the test with the operation's message.
#define SHOP_VERIFY_OK(expr)                                                                       \
    do {                                                                                           \
        const auto &shopResult_ = (expr);                                                          \
        QVERIFY2(shopResult_.ok(), qPrintable(shopResult_.error()));                               \
    } while (false)

// main() of a test program that works on a database: runs on the configured engine and
// reports itself skipped (exit code 77) when that engine is not available.
#define SHOP_DB_TEST_MAIN(TestClass) SHOP_DB_TEST_MAIN_ON_SCREEN(TestClass, 0, 0)

// The same, with an offscreen screen of the given size (useOffscreenScreen; 0 × 0: the
// platform's own).
#define SHOP_DB_TEST_MAIN_ON_SCREEN(TestClass, width, height)                                      \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        if ((width) > 0 && (height) > 0)                                                           \
            testdb::useOffscreenScreen((width), (height));                                         \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return testdb::runDbTests(&tc, argc, argv);                                                \
    }
