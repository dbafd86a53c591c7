/*
 * Copies the settings kept in the database into the session's globals and works out the backup
 * folder from them. The newest ParameterPrice row and the shop's newest CompanyInfo row become two
 * maps, which are stored only after both queries have succeeded. backup_folder() reads the
 * parameter map, so it follows the last load.
 */
#include "SystemParameters.h"

#include "Session.h"
#include "Sql.h"

#include <QSqlRecord>

Status load_global_values(Session &session)
{
    Globals &g = session.globals();
    const Globals fresh = Globals::forThisComputer();
    g.ComputerName = fresh.ComputerName;
    g.ComputerIP = fresh.ComputerIP;

    // The newest parameter row is in force, whoever wrote it.
    auto params = sql::exec(
        session.db(), QStringLiteral("SELECT * FROM ParameterPrice ORDER BY id DESC LIMIT 1"));
    if (!params)
        return Status::failure(params.error());
    QHash<QString, QVariant> values;
    if (params->next()) {
        // Keys are the column names in lower case, the form in which backup_folder() asks for
        // "backpath".
        const QSqlRecord r = params->record();
        for (int i = 0; i < r.count(); ++i)
            values.insert(r.fieldName(i).toLower(), r.value(i));
    }

    auto company =
        sql::exec(session.db(),
                  QStringLiteral(
                      "SELECT gsmc, gsdz, sj, gsdh, gscz, gszh, gszh2, zycp, zjxx FROM CompanyInfo "
                      "WHERE oper_zv = ? ORDER BY id DESC LIMIT 1"),
                  {g.ShopCode});
    if (!company)
        return Status::failure(company.error());
    QHash<QString, QString> info;
    if (company->next()) {
        const QSqlRecord r = company->record();
        for (int i = 0; i < r.count(); ++i)
            info.insert(r.fieldName(i).toLower(), r.value(i).toString());
    }
    // A failed query returns before this point and leaves the earlier maps in force; a missing row
    // empties its map.
    g.parameters = std::move(values);
    g.company = std::move(info);
    return {};
}

QString backup_folder(const Session &session)
{
    // A path of blanks alone counts as unset.
    const QString path = session.globals().param(QStringLiteral("backpath")).trimmed();
    if (!path.isEmpty())
        return path;
    return session.workPath(QStringLiteral("Backup"));
}
