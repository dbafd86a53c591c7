/*
 * Fills a list grid or refreshes it, passing back the grid's own status.
 */
#include "GridQueries.h"

#include "Dialect.h"
#include "FooterGrid.h"

Status query_refresh(FooterGrid &grid, const QSqlDatabase &db, const QString &table,
                     const QString &condition, const QVariantList &values, const SqlOrder &order)
{
    if (grid.isOpen() && grid.rowCount() > 0)
        return grid.reload(db);
    // The table name goes into the SQL text, where nothing can be bound, so it must be a plain
    // identifier; the condition's values are bound.
    if (!dialect::isPlainIdentifier(table) || !order.isValid())
        return Status::failure(QStringLiteral("列表刷新的表名或排序列不正确"));
    QString statement = QStringLiteral("SELECT * FROM ") + table;
    if (!condition.trimmed().isEmpty())
        statement += QStringLiteral(" WHERE ") + condition;
    statement += order.clause();
    return grid.load(db, statement, values);
}
