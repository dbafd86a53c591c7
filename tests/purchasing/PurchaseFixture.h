/*
 * Puts a fresh test database into a known purchasing state and reads it back as plain text. Stock,
 * headers and accounts are written by direct SQL, while receipt lines go through receipt_line_add
 * under the document's lock. The value and rowsOf readers turn a failed statement into text, so
 * the comparison that follows shows the database's message. Snapshots are built from rowsOf, so
 * one comparison tells whether an operation changed something. The failure triggers break a write
 * partway through an operation and stay until dropFailure removes them.
 */
#pragma once

// Small builders shared by the purchase and audit tests: a client with the receipt standards
// set, stock rows and receipt lines with every matching attribute, purchase headers, money
// accounts, and snapshots of the tables an operation may touch.

#include "Globals.h"
#include "ReceiptLines.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "TestDb.h"

#include <QDate>
#include <QSqlRecord>

namespace purchasefixture {

using testdb::holdLock;

// Joins two row sets under the aliases a and b, so text that replaces it must use the same
// aliases. SQL equality with NULL is not true, so a row whose cx is NULL does not match under this
// standard.
inline const QString fullStandard =
    QStringLiteral("a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cx=b.cx and a.cd=b.cd and a.ck=b.ck "
                   "and a.oper_zv=b.oper_zv");

// A client program's global values with the receipt standards `rkjg` and `rkbz`.
inline Globals client(const QString &rkjg = QStringLiteral("JJ"),
                      const QString &rkbz = fullStandard,
                      const QString &token = QStringLiteral("token-a"))
{
    // The date is fixed, so results that depend on today do not change with the day the tests run.
    // A second client needs another token to count as a different program instance.
    Globals g;
    g.CurrentUserCode = QStringLiteral("A01");
    g.CurrentUserName = QStringLiteral("王芳");
    g.InstanceToken = token;
    g.ComputerIP = QStringLiteral("192.168.1.10");
    g.setToday(QDate(2026, 12, 15));
    g.parameters.insert(QStringLiteral("rkjg"), rkjg);
    g.parameters.insert(QStringLiteral("rkbz"), rkbz);
    return g;
}

// A fresh database per test function.
inline QSqlDatabase freshDb()
{
    // The counter outlives the call, so successive calls ask for purchase1, purchase2 and so on,
    // and one test does not reuse the name of another.
    static int n = 0;
    auto db = testdb::fresh(QStringLiteral("purchase%1").arg(++n));
    // Nothing can be tested without a database, so qFatal ends the whole program instead of
    // failing one test.
    if (!db)
        qFatal("%s", qPrintable(db.error()));
    return *db;
}

inline QVariant value(const QSqlDatabase &db, const QString &statement,
                      const QVariantList &values = {})
{
    auto v = sql::scalar(db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

// A part as the tests receive and stock it: code, name, model, origin, warehouse.
struct Part
{
    QString pjbm = QStringLiteral("BRK-01");
    QString pjmc = QStringLiteral("刹车片");
    QString cx = QStringLiteral("桑塔纳");
    QString cd = QStringLiteral("上海");
    QString ck = QStringLiteral("总仓");
};

// Returns the id of the new row, or 0 when the insert fails. The sale price is always 9, whatever
// jhdj is.
inline qint64 addStock(const QSqlDatabase &db, const Part &p, double sl, double jhdj)
{
    // A null cx is stored as SQL NULL, while an empty but non-null string stays empty text, so a
    // test can set up both cases.
    auto q = sql::exec(db,
                       QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, cd, ck, sl, jhdj, "
                                      "xsdj, oper_zv) VALUES ('0', ?, ?, ?, ?, ?, ?, ?, 9, ?) "
                                      "RETURNING id"),
                       {p.pjbm, p.pjmc, p.cx.isNull() ? QVariant() : QVariant(p.cx), p.cd, p.ck, sl,
                        jhdj, schema::shopCode()});
    if (!q)
        qWarning("%s", qPrintable(q.error()));
    // RETURNING hands the id back as a result row, so it has to be fetched with next before it can
    // be read.
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

// A purchase-side header in state `kd_bs`.
inline bool addHeader(const QSqlDatabase &db, const QString &number, const QString &kd_bs,
                      const QString &gysmc = QStringLiteral("华南配件"))
{
    // The date, telephone and contact are fixed; number, state and supplier are what tests vary. A
    // null gysmc leaves the supplier unset.
    return sql::exec(db,
                     QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, zvdate, gysmc, dh, "
                                    "lxr, oper_zv) VALUES (?, '0', ?, '2026-12-01', ?, "
                                    "'020-1234', '李生', ?)"),
                     {number, kd_bs, gysmc, schema::shopCode()})
        .ok();
}

// Writes the line through the program's own function, so the columns that function maintains are
// filled as in real use. The lock taken here is not released: a test that needs the document free
// must delete its row in TempTable. Returns 0 when the lock or the insert fails.
inline qint64 addLine(const QSqlDatabase &db, const Globals &g, const QString &number,
                      const Part &p, double sl, double jhdj)
{
    ReceiptLine line;
    line.pjbm = p.pjbm;
    line.pjmc = p.pjmc;
    line.cx = p.cx;
    line.cd = p.cd;
    line.ck = p.ck;
    line.dw = QStringLiteral("套");
    line.sl = sl;
    line.jhdj = jhdj;
    // The sale price follows the purchase price: a jhdj of 6 gives 9, and 10 gives 15.
    line.xsdj = jhdj * 1.5;
    line.kcsx = 50;
    line.kcxx = 1;
    // The receipt window holds the document's lock while its lines are written.
    if (!holdLock(db, g, number))
        return 0;
    auto id = receipt_line_add(db, g, number, line);
    if (!id)
        qWarning("%s", qPrintable(id.error()));
    return id ? *id : 0;
}

// The category text in lb must stay the same as the one balanceOf looks up, or the account is not
// found.
inline bool addAccount(const QSqlDatabase &db, const QString &name, double balance = 0.0)
{
    return sql::exec(db,
                     QStringLiteral("INSERT INTO DataDictionary (lb, mc, zmje, oper_zv) "
                                    "VALUES ('收支帐户', ?, ?, ?)"),
                     {name, balance, schema::shopCode()})
        .ok();
}

// An account that was not added also reads as a number here, so tests should add it first and
// compare with an amount other than 0.
inline double balanceOf(const QSqlDatabase &db, const QString &account)
{
    return value(db,
                 QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户' AND mc = ?"),
                 {account})
        .toDouble();
}

// Stock rows as "sl@jhdj" in id order, for the tables of cases.
inline QStringList stockRows(const QSqlDatabase &db)
{
    QStringList rows;
    auto q = sql::exec(db, QStringLiteral("SELECT sl, jhdj, ck FROM Stock ORDER BY id"));
    while (q && q->next())
        rows << QStringLiteral("%1@%2%3")
                    .arg(q->value(0).toDouble(), 0, 'f', 0)
                    .arg(q->value(1).toDouble(), 0, 'f', 2)
                    .arg(q->value(2).toString() == u"总仓" ? QString()
                                                           : u' ' + q->value(2).toString());
    return rows;
}

// Every row of a statement's result as text, for comparing a table before and after.
inline QStringList rowsOf(const QSqlDatabase &db, const QString &statement,
                          const QVariantList &values = {})
{
    // Fields are written as name=value and joined with a bar, as in "sl_r=4|sl_w=6". NULL and
    // empty text both come out as "name=", so a test that must tell them apart has to ask in SQL.
    QStringList rows;
    auto q = sql::exec(db, statement, values);
    if (!q)
        return {QStringLiteral("<error %1>").arg(q.error())};
    while (q->next()) {
        QStringList fields;
        const QSqlRecord r = q->record();
        for (int i = 0; i < r.count(); ++i)
            fields << r.fieldName(i) + u'=' + r.value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// What a receipt settlement or an audit may change.
inline QStringList snapshot(const QSqlDatabase &db)
{
    // The fixed row order keeps two snapshots comparable. MoneyJournal counts only by its number
    // of rows, and DataDictionary by name and balance, so other changes there go unnoticed.
    // TempTable is left out: locks need a check of their own.
    return QStringList{}
           << rowsOf(db, QStringLiteral("SELECT * FROM Stock ORDER BY id"))
           << rowsOf(db, QStringLiteral("SELECT * FROM StorageList ORDER BY id"))
           << rowsOf(db, QStringLiteral("SELECT * FROM Storage ORDER BY ID"))
           << rowsOf(db, QStringLiteral("SELECT * FROM Sales ORDER BY id"))
           << rowsOf(db, QStringLiteral("SELECT * FROM SalesList ORDER BY id"))
           << rowsOf(db, QStringLiteral("SELECT mc, zmje FROM DataDictionary ORDER BY id"))
           << rowsOf(db, QStringLiteral("SELECT count(*) FROM MoneyJournal"))
           << rowsOf(db, QStringLiteral("SELECT khmc, lxdh FROM Supplier ORDER BY id"));
}

// A trigger that makes the next insert or update of `table` fail, on either engine.
inline bool failOn(const QSqlDatabase &db, const QString &table, const QString &event)
{
    // SQLite takes the failing statement directly in the trigger body. The trigger name is fixed,
    // so dropFailure must run before another one is created in the same database.
    if (engineOf(db) == Engine::Sqlite)
        return sql::exec(db, QStringLiteral("CREATE TRIGGER tst_fail BEFORE %1 ON %2 BEGIN "
                                            "SELECT RAISE(ABORT, 'injected failure'); END")
                                 .arg(event, table))
            .ok();
    // PostgreSQL triggers call a function, so the function has to exist before the trigger. Both
    // fire per row: a statement that touches no row does not fail.
    return sql::execAll(
               db,
               {QStringLiteral("CREATE OR REPLACE FUNCTION tst_fail() RETURNS trigger LANGUAGE "
                               "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"),
                QStringLiteral("CREATE TRIGGER tst_fail BEFORE %1 ON %2 FOR EACH ROW EXECUTE "
                               "FUNCTION tst_fail()")
                    .arg(event, table)})
        .ok();
}

// The same, only for rows for which `condition` (on NEW) holds: "NEW.pjbm = 'P2'".
inline bool failOnWhen(const QSqlDatabase &db, const QString &table, const QString &event,
                       const QString &condition)
{
    // The three texts are put in by one arg call, so a percent sign followed by a digit inside the
    // condition is not replaced again.
    if (engineOf(db) == Engine::Sqlite)
        return sql::exec(db, QStringLiteral("CREATE TRIGGER tst_fail BEFORE %1 ON %2 WHEN %3 BEGIN "
                                            "SELECT RAISE(ABORT, 'injected failure'); END")
                                 .arg(event, table, condition))
            .ok();
    // RETURN NEW lets the other rows through; a BEFORE trigger that returned NULL would silently
    // skip them. The $$ quoting lets a condition such as NEW.pjbm = 'P2' keep its single quotes.
    return sql::execAll(
               db, {QStringLiteral("CREATE OR REPLACE FUNCTION tst_fail() RETURNS trigger LANGUAGE "
                                   "plpgsql AS $$ BEGIN IF %1 THEN RAISE EXCEPTION 'injected "
                                   "failure'; END IF; RETURN NEW; END $$")
                        .arg(condition),
                    QStringLiteral("CREATE TRIGGER tst_fail BEFORE %1 ON %2 FOR EACH ROW EXECUTE "
                                   "FUNCTION tst_fail()")
                        .arg(event, table)})
        .ok();
}

// PostgreSQL names a trigger together with its table, SQLite by its name alone. The PostgreSQL
// function stays behind, which is why it is created with OR REPLACE.
inline bool dropFailure(const QSqlDatabase &db, const QString &table)
{
    return sql::exec(db, engineOf(db) == Engine::Sqlite
                             ? QStringLiteral("DROP TRIGGER tst_fail")
                             : QStringLiteral("DROP TRIGGER tst_fail ON %1").arg(table))
        .ok();
}

} // namespace purchasefixture
