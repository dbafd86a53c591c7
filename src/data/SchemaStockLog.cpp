/*
 * Keeps a change log of Stock inside the database itself. Triggers advance the counter in
 * StockSearchSeq and leave at most one StockSearchLog row per stock id, holding the counter value
 * of its latest logged change and whether the row is gone. The watched columns come from one list
 * that both engines' triggers share. Installation creates the triggers for the connection's
 * engine, then writes the counter row the triggers depend on, then logs the rows Stock already
 * holds.
 */
#include "SchemaStockLog.h"

#include "Dialect.h"
#include "Sql.h"

#include <QRandomGenerator>

namespace schema {
namespace {

// The result is spliced into the UPDATE OF clauses of both engines, so an UPDATE that sets none of
// these columns leaves counter and log alone.
QString columnList()
{
    return stockSearchColumns().join(QStringLiteral(", "));
}

// SQLite: one counter step per row. The log row is replaced by delete + insert, which no
// conflict clause of the statement that fired the trigger can turn into something else.
QStringList sqliteTriggers()
{
    // Has to run before the log statements, whose subselect reads the counter back: with n at 7,
    // the changed row is logged with 8.
    const QString bump = QStringLiteral("UPDATE StockSearchSeq SET n = n + 1; ");
    // %1 stands twice in the template and one argument fills both places. Deleting first keeps a
    // single log row per kc_id, however often the stock row changes.
    auto log = [](const QString &row, const QString &gone) {
        return QStringLiteral("DELETE FROM StockSearchLog WHERE kc_id = %1; "
                              "INSERT INTO StockSearchLog (kc_id, ssq, gone) "
                              "VALUES (%1, (SELECT n FROM StockSearchSeq), %2); ")
            .arg(row, gone);
    };
    // A changed id counts as two changes: going from 5 to 9 logs 5 with gone = 1 and 9 with gone =
    // 0, both under the same ssq. When the id stays the same, the extra DELETE and INSERT match
    // nothing.
    return {
        QStringLiteral("CREATE TRIGGER tr_stock_search_insert AFTER INSERT ON Stock BEGIN ") +
            bump + log(QStringLiteral("NEW.id"), QStringLiteral("0")) + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER tr_stock_search_update AFTER UPDATE OF ") + columnList() +
            QStringLiteral(" ON Stock BEGIN ") + bump +
            QStringLiteral(
                "DELETE FROM StockSearchLog WHERE kc_id = OLD.id AND OLD.id <> NEW.id; "
                "INSERT INTO StockSearchLog (kc_id, ssq, gone) "
                "SELECT OLD.id, (SELECT n FROM StockSearchSeq), 1 WHERE OLD.id <> NEW.id; ") +
            log(QStringLiteral("NEW.id"), QStringLiteral("0")) + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER tr_stock_search_delete AFTER DELETE ON Stock BEGIN ") +
            bump + log(QStringLiteral("OLD.id"), QStringLiteral("1")) + QStringLiteral("END"),
    };
}

// PostgreSQL: the counter steps once per statement, before its rows are written; holding the
// counter row until commit orders the writers, so a client that sees value n also sees every
// change logged with n or less.
QStringList postgresTriggers()
{
    // Works only inside the stock_search_log() body below, because seq is the variable declared
    // there. ON CONFLICT also needs a unique key on kc_id.
    const QString upsert = QStringLiteral(
        "INSERT INTO StockSearchLog (kc_id, ssq, gone) VALUES (%1, seq, %2) "
        "ON CONFLICT (kc_id) DO UPDATE SET ssq = EXCLUDED.ssq, gone = EXCLUDED.gone; ");
    // Each function comes before the trigger that names it. All rows of one statement share a
    // value: an UPDATE of three rows at n = 7 logs all three with 8. TRUNCATE fires no row
    // triggers, so it has its own, which empties the log and steps the epoch as well as the
    // counter.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION stock_search_bump() RETURNS trigger LANGUAGE "
                       "plpgsql AS $body$ "
                       "BEGIN UPDATE StockSearchSeq SET n = n + 1; RETURN NULL; END $body$"),
        QStringLiteral(
            "CREATE TRIGGER tr_stock_search_bump BEFORE INSERT OR DELETE OR UPDATE OF ") +
            columnList() +
            QStringLiteral(" ON Stock FOR EACH STATEMENT EXECUTE FUNCTION stock_search_bump()"),
        QStringLiteral("CREATE OR REPLACE FUNCTION stock_search_log() RETURNS trigger LANGUAGE "
                       "plpgsql AS $body$ "
                       "DECLARE seq bigint; "
                       "BEGIN "
                       "SELECT n INTO seq FROM StockSearchSeq; "
                       "IF TG_OP = 'DELETE' THEN ") +
            upsert.arg(QStringLiteral("OLD.id"), QStringLiteral("1")) +
            QStringLiteral("ELSE "
                           "IF TG_OP = 'UPDATE' THEN IF OLD.id <> NEW.id THEN ") +
            upsert.arg(QStringLiteral("OLD.id"), QStringLiteral("1")) +
            QStringLiteral("END IF; END IF; ") +
            upsert.arg(QStringLiteral("NEW.id"), QStringLiteral("0")) +
            QStringLiteral("END IF; RETURN NULL; END $body$"),
        QStringLiteral("CREATE TRIGGER tr_stock_search_log AFTER INSERT OR DELETE OR UPDATE OF ") +
            columnList() +
            QStringLiteral(" ON Stock FOR EACH ROW EXECUTE FUNCTION stock_search_log()"),
        QStringLiteral("CREATE OR REPLACE FUNCTION stock_search_truncate() RETURNS trigger "
                       "LANGUAGE plpgsql AS $body$ "
                       "BEGIN UPDATE StockSearchSeq SET n = n + 1, epoch = epoch + 1; "
                       "DELETE FROM StockSearchLog; RETURN NULL; END $body$"),
        QStringLiteral("CREATE TRIGGER tr_stock_search_truncate AFTER TRUNCATE ON Stock "
                       "FOR EACH STATEMENT EXECUTE FUNCTION stock_search_truncate()"),
    };
}

} // namespace

const QStringList &stockSearchColumns()
{
    static const QStringList columns = {
        QStringLiteral("id"),   QStringLiteral("oper_zv"), QStringLiteral("bs"),
        QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"), QStringLiteral("pjmc_wbjm"),
        QStringLiteral("pjbm"), QStringLiteral("cx_jm"),
    };
    return columns;
}

Status installStockSearchTriggers(const QSqlDatabase &db)
{
    // Running stops at the first statement that fails, and those before it stay in force unless
    // the caller rolls back.
    return sql::execAll(db, engineOf(db) == Engine::Sqlite ? sqliteTriggers() : postgresTriggers());
}

Status installStockSearchLog(const QSqlDatabase &db)
{
    if (Status s = installStockSearchTriggers(db); !s)
        return s;
    // The epoch tells a client's memory of one database from that of another with the same name.
    const qint64 epoch = QRandomGenerator::global()->bounded(1, 1 << 30);
    // The bounds give an epoch from 1 to 1073741823, so it is never 0. The counter starts at 1,
    // and the first change to Stock after this is therefore logged with 2.
    if (auto r = sql::exec(
            db, QStringLiteral("INSERT INTO StockSearchSeq (n, epoch) VALUES (1, ?)"), {epoch});
        !r)
        return Status::failure(r.error());
    // Rows already present all get value 1, which places them before every later change. Writing
    // to the log does not touch Stock, so the new triggers stay quiet here.
    auto r = sql::exec(
        db,
        QStringLiteral("INSERT INTO StockSearchLog (kc_id, ssq, gone) SELECT id, 1, 0 FROM Stock"));
    return Status::from(r);
}

} // namespace schema
