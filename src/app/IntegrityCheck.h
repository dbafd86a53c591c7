#pragma once

#include "ConnectionSettings.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The integrity check of an account set (`shopadmin check`): a table of named rules, each a
// query for the rows that break what the program keeps true. An operation that adds tables or
// rules adds its rule here, so that a run after any test or load shows what went wrong.
namespace integrity {

// One rule broken: what is wrong, and the rows involved (one text per row: table, id, number and
// the values that disagree).
struct Violation
{
    QString rule;
    QString text;
    QStringList rows;
};

struct Rule
{
    QString name;        // short English name: "computed", "money-accounts" …
    QString description; // what the rule keeps, as the report shows it
    // The violations found; a failure when the database could not be read.
    std::function<Result<QList<Violation>>(const QSqlDatabase &db)> find;
};

// Every rule, in the order the report shows them.
const QList<Rule> &rules();

struct Report
{
    QStringList checked; // the rules run
    QList<Violation> violations;

    bool clean() const { return violations.isEmpty(); }
};

// Runs every rule on an account-set database.
Result<Report> check(const QSqlDatabase &db);

// The report as printed: each violation with its rows, then a summary line.
QString reportText(const Report &report);

// Opens the account set named `setName` (its name or its database name in the registry; empty:
// the built-in set) of the installation and checks it.
Result<Report> checkAccountSet(const ConnectionSettings &settings, const QString &setName);

} // namespace integrity
