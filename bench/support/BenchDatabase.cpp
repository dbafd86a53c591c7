#include "BenchDatabase.h"

#include "Schema.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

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
    if (options.runs < 1) {
        std::fprintf(stderr, "--runs must be positive\n");
        return false;
    }
    return true;
}

ServerParams serverParams(const Options &options, const QString &temporaryFolder)
{
    ServerParams params;
    if (options.pg.isEmpty()) {
        params.engine = Engine::Sqlite;
        params.dataFolder = options.folder.isEmpty() ? temporaryFolder : options.folder;
        return params;
    }
    params.engine = Engine::Postgres;
    for (const QString &part : options.pg.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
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

Result<QSqlDatabase> generatedDatabase(const ServerParams &params, const QString &name,
                                       const QString &connectionName, bool reuse,
                                       const std::function<bool(const QSqlDatabase &)> &complete,
                                       const std::function<bool(const QSqlDatabase &)> &generate)
{
    using R = Result<QSqlDatabase>;
    auto exists = connection::exists(params, name);
    if (!exists)
        return R::failure(exists.error());
    bool fill = true;
    if (*exists && reuse) {
        auto db = connection::open(params, name, connectionName);
        fill = !db || !complete(*db);
        connection::close(connectionName);
    }
    if (fill) {
        if (*exists)
            connection::drop(params, name);
        if (Status s = connection::create(params, name); !s)
            return R::failure(s.error());
    }
    auto db = connection::open(params, name, connectionName);
    if (!db || !fill)
        return db;
    QElapsedTimer t;
    t.start();
    if (Status s = schema::ensureCurrent(*db); !s)
        return R::failure(s.error());
    if (!generate(*db))
        return R::failure(QStringLiteral("generating the data failed"));
    std::printf("%s: generated the data in %.1f s\n", qPrintable(engineName(params.engine)),
                t.elapsed() / 1000.0);
    return db;
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

} // namespace bench
