#pragma once

// Small builders shared by the sales tests: a client's global values, stock rows, document
// lines, money accounts, and reading single values.

#include "Globals.h"
#include "Procedures.h"
#include "SalesLines.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "TestDb.h"

#include <QDate>
#include <QSqlRecord>

namespace salesfixture {

// The global values of a client program (its token tells its locks apart).
inline Globals client(const QString &token, const QString &userCode = QStringLiteral("A01"),
                      const QString &userName = QStringLiteral("王芳"))
{
    Globals g;
    g.CurrentUserCode = userCode;
    g.CurrentUserName = userName;
    g.InstanceToken = token;
    g.ComputerIP = QStringLiteral("192.168.1.") + QString::number(token.size());
    g.setToday(QDate(2026, 12, 15));
    return g;
}

inline QVariant value(const QSqlDatabase &db, const QString &statement,
                      const QVariantList &values = {})
{
    auto v = sql::scalar(db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

inline double stockOf(const QSqlDatabase &db, qint64 id)
{
    return value(db, QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble();
}

inline qint64 addStock(const QSqlDatabase &db, const QString &name, double sl, double jhdj = 20.0,
                       double xsdj = 50.0)
{
    auto q = sql::exec(
        db,
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, ck, sl, jhdj, xsdj, "
                       "oper_zv) VALUES ('0', ?, ?, '桑塔纳', '总仓', ?, ?, ?, ?) "
                       "RETURNING id"),
        {QVariant(QStringLiteral("P-") + name), name, sl, jhdj, xsdj, schema::shopCode()});
    if (!q)
        qWarning("%s", qPrintable(q.error()));
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

// A line of `sl` pieces of stock row `stockId` at sales price `xsdj` (billing price the same).
inline qint64 addLine(const QSqlDatabase &db, const Globals &g, const QString &number,
                      qint64 stockId, double sl, double xsdj, const QString &th_bs = QString())
{
    SalesLine line;
    line.glid_kc = stockId;
    line.th_bs = th_bs;
    line.pjbm = QStringLiteral("P-%1").arg(stockId);
    line.pjmc = QStringLiteral("刹车片");
    line.sl = sl;
    line.jhdj = 20.0;
    line.xsdj = xsdj;
    line.kddj = xsdj;
    // The document window holds the document's lock while its lines are written.
    if (!testdb::holdLock(db, g, number))
        return 0;
    auto id = sales_line_add(db, g, number, line);
    if (!id)
        qWarning("%s", qPrintable(id.error()));
    return id ? *id : 0;
}

// A sales-side header as the number reservation writes it, in state `kd_bs`.
inline bool addHeader(const QSqlDatabase &db, const QString &number, const QString &kd_bs,
                      const QString &khmc = QString())
{
    return sql::exec(db,
                     QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, oper_zv) "
                                    "VALUES (?, '0', ?, '2026-12-01', ?, ?)"),
                     {number, kd_bs, khmc, schema::shopCode()})
        .ok();
}

using testdb::holdLock;

inline bool addAccount(const QSqlDatabase &db, const QString &name, double balance = 0.0)
{
    return sql::exec(db,
                     QStringLiteral("INSERT INTO DataDictionary (lb, mc, zmje, oper_zv) "
                                    "VALUES ('收支帐户', ?, ?, ?)"),
                     {name, balance, schema::shopCode()})
        .ok();
}

inline double balanceOf(const QSqlDatabase &db, const QString &account)
{
    return value(db,
                 QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户' AND mc = ?"),
                 {account})
        .toDouble();
}

// Every row of a statement's result as text, for comparing a table before and after.
inline QStringList rowsOf(const QSqlDatabase &db, const QString &statement,
                          const QVariantList &values = {})
{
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

} // namespace salesfixture
