#pragma once

#include "Connection.h"
#include "ConnectionSettings.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// What every benchmark with generated data shares: the common command-line options, the
// database it generates once and may reuse, and the figures it prints.
namespace bench {

struct Options
{
    int runs = 21;
    bool reuse = false;
    QString folder; // SQLite: where the database file goes (a temporary folder when empty)
    QString pg;     // PostgreSQL: "host=... port=... user=... password=..."; empty: SQLite
};

// Reads --runs, --folder, --pg and --reuse; any other option is handed to `other` with the
// arguments and its index, which returns the index of the last argument it used, or -1 when it
// does not know the option. False (with the message printed) for an unknown option.
bool parseOptions(const QStringList &args, Options &options,
                  const std::function<int(const QStringList &, int)> &other);
// parseOptions with one more option of the benchmark's own: --rows N (the generated stock rows).
bool parseOptionsWithRows(const QStringList &args, Options &options, int &rows);

// The server or folder the options name; `temporaryFolder` is used for SQLite without --folder.
ServerParams serverParams(const Options &options, const QString &temporaryFolder);

// The settings of the generated installation `name`: its working folder under the options'
// folder, and on PostgreSQL the database prefix "<name>_". The program opens the generated shop
// with these settings in its connection file.
ConnectionSettings installationSettings(const ServerParams &params, const QString &name);

// The data of the generated installation `name` (its registry database, which is also the
// built-in account set), opened as `connectionName`. With --reuse an existing one that
// `complete` accepts is kept; otherwise the installation is set up afresh as the program sets
// one up and `generate` fills it. Failures are printed.
Result<QSqlDatabase> generatedDatabase(const ServerParams &params, const QString &name,
                                       const QString &connectionName, bool reuse,
                                       const std::function<bool(const QSqlDatabase &)> &complete,
                                       const std::function<bool(const QSqlDatabase &)> &generate);

// The p-th fraction of the sorted values (0.5: the median).
double percentile(QList<double> values, double p);

} // namespace bench
