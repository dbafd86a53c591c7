/*
 * Turns a benchmark's command line into connection parameters and gives it a database filled with
 * generated data. Parsed options become server parameters, these become the settings of a named
 * installation, and generatedDatabase then either keeps the database found there or drops it and
 * builds it anew. What counts as complete data, and how it is made, comes from the caller as two
 * functions. The helpers at the end supply a row counter for generating SQL and the percentile of
 * measured times.
 */
#include "BenchDatabase.h"

#include "Installation.h"
#include "Schema.h"
#include "TData.h"

#include <QDir>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

// The callback gets a chance at arguments not matched here and returns the index of the last one
// it used, or -1 for none. With --rows at 3 and its value at 4 it returns 4, and the loop goes on
// at 5. An option that lacks its value falls through to the error.
bool parseOptions(const QStringList &args, Options &options,
                  const std::function<int(const QStringList &, int)> &other)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--runs" && hasValue)
            options.runs = args[++i].toInt();
        else if (a == u"--folder" && hasValue)
            options.folder = args[++i];
        else if (a == u"--pg" && hasValue)
            options.pg = args[++i];
        else if (a == u"--reuse")
            options.reuse = true;
        else if (const int used = other ? other(args, i) : -1; used >= i)
            i = used;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return false;
        }
    }
    // A value that is not a number parses as 0 and is refused here too; with at least one run,
    // lists filled once per run are never empty when they reach percentile.
    if (options.runs < 1) {
        std::fprintf(stderr, "--runs must be positive\n");
        return false;
    }
    return true;
}

bool parseOptionsWithRows(const QStringList &args, Options &options, int &rows)
{
    return parseOptions(args, options, [&](const QStringList &a, int i) {
        if (a[i] != u"--rows" || i + 1 >= a.size())
            return -1;
        rows = a[i + 1].toInt();
        return i + 1;
    });
}

ServerParams serverParams(const Options &options, const QString &temporaryFolder)
{
    ServerParams params;
    // The folder holds the generated installations' working folders (and, on SQLite, their
    // databases).
    params.dataFolder = options.folder.isEmpty() ? temporaryFolder : options.folder;
    if (options.pg.isEmpty()) {
        params.engine = Engine::Sqlite;
        return params;
    }
    params.engine = Engine::Postgres;
    for (const QString &part : options.pg.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        // Takes all that follows the first equals sign, so a password such as a=b stays whole.
        // Values cannot contain spaces, because the text is split at them first.
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            params.host = value;
        else if (key == u"port")
            params.port = value.toInt();
        else if (key == u"user")
            params.user = value;
        else if (key == u"password")
            params.password = value;
    }
    return params;
}

ConnectionSettings installationSettings(const ServerParams &params, const QString &name)
{
    ConnectionSettings settings;
    settings.engine = params.engine;
    settings.workFolder = QDir(params.dataFolder).filePath(name);
    settings.host = params.host;
    settings.port = params.port;
    settings.user = params.user;
    settings.password = params.password;
    // On SQLite the work folder already keeps installations apart; databases on one PostgreSQL
    // server share their names, so the installation's name goes in front.
    if (params.engine == Engine::Postgres)
        settings.databasePrefix = name + u'_';
    return settings;
}

Result<QSqlDatabase> generatedDatabase(const ServerParams &base, const QString &name,
                                       const QString &connectionName, bool reuse,
                                       const std::function<bool(const QSqlDatabase &)> &complete,
                                       const std::function<bool(const QSqlDatabase &)> &generate)
{
    using R = Result<QSqlDatabase>;
    // The generated shop is an installation of its own, set up as the program sets one up; its
    // data is in the registry database, which is also the built-in account set.
    const ConnectionSettings settings = installationSettings(base, name);
    const ServerParams params = settings.serverParams();
    const QString registry = QString::fromLatin1(TData::kRegistryDatabase);
    auto exists = connection::exists(params, registry);
    if (!exists)
        return R::failure(exists.error());
    bool fill = true;
    // An existing database is kept only if it opens and complete accepts it; otherwise fill stays
    // true and it is dropped below. The connection is closed first, since the same name is opened
    // again later.
    if (*exists && reuse) {
        auto db = connection::open(params, registry, connectionName);
        fill = !db || !complete(*db);
        connection::close(connectionName);
    }
    if (fill && *exists) {
        if (Status s = connection::drop(params, registry); !s)
            return R::failure(s.error());
    }
    // Started after the drop, so the printed time covers setting up the installation and
    // generating its data.
    QElapsedTimer t;
    t.start();
    if (fill) {
        if (auto made = installation::initialise(settings); !made)
            return R::failure(made.error());
    }
    auto db = connection::open(params, registry, connectionName);
    if (!db)
        return db;
    // A database kept from an earlier build is brought to this build's schema, as the program
    // does when it opens one.
    if (!fill)
        if (Status s = schema::ensureCurrent(*db); !s)
            return R::failure(s.error());
    if (fill) {
        if (!generate(*db))
            return R::failure(QStringLiteral("generating the data failed"));
        std::printf("%s: generated the data in %.1f s\n", qPrintable(engineName(params.engine)),
                    t.elapsed() / 1000.0);
    }
    // Connection settings beside it, so that the program opens the generated shop.
    const QString config = QDir(settings.workFolder).filePath(QStringLiteral("config"));
    // Failing to save these settings is only printed; the database is still returned and the
    // benchmark can run.
    if (const Status saved = settings.save(config + QStringLiteral("/shopdesk/connection.ini"));
        saved)
        std::printf("open the generated shop with: XDG_CONFIG_HOME=%s shopdesk\n",
                    qPrintable(config));
    else
        std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
    return db;
}

QString counter(int count)
{
    // Goes in front of a statement that reads from n. For a count of 3 it yields 1, 2 and 3, then
    // stops because 3 < 3 is false; row 1 comes before the test, so it is there even for a count
    // of 0.
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
               "WHERE i < %1) ")
        .arg(count);
}

// Sorts its own copy and takes the nearest rank without interpolating. For 20 values and p = 0.95,
// 0.95 * 19 + 0.5 = 18.55 gives index 18, the 19th value; for 4 values the median is the upper of
// the middle two. The list must not be empty.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

} // namespace bench
