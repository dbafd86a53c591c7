// A stocktake of the whole stock of a generated shop (200,000 rows by default), on SQLite and
// PostgreSQL: "全盘" takes every row of the list as a line (in the list's order, by name), and
// the posting with the stock update writes every count back to its row. Each run's stocktake is
// deleted afterwards (not timed); the counts equal the book values, so every run finds the same
// stock. Beside each figure the bare engine's: the same lines inserted by one INSERT ... SELECT,
// and the same stock update, header and line states as plain statements, in one transaction.
//
// Usage: bench_stocktake [--rows N] [--runs N] [--folder DIR] [--reuse]
//                        [--pg "host=... port=... user=... password=..."]

#include "BenchDatabase.h"
#include "Connection.h"
#include "Documents.h"
#include "Sql.h"
#include "StockShop.h"
#include "Stocktake.h"
#include "Transaction.h"
#include "WindowBench.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool report(const Status &s)
{
    if (!s)
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
    return s.ok();
}

const QString kColumns =
    QStringLiteral("pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cd, dw, ck, hw, pjgg, cxpp, pjbz");

// The lines the bare engine writes: every stock row of the shop by name, in one statement.
bool bareAddAll(const QSqlDatabase &db, const Globals &g, const QString &number)
{
    return report(inTransaction(db, [&]() -> Status {
        return Status::from(sql::exec(
            db,
            QStringLiteral("INSERT INTO StocktakingList (glid_kc, zvcode, zvdate, ") + kColumns +
                QStringLiteral(", zms, zmdj, pds, pddj, pdje, kd_bs, oper_zv) SELECT id, ?, ?, ") +
                kColumns +
                QStringLiteral(", sl, jhdj, sl, jhdj, jhje, '0', ? FROM Stock WHERE oper_zv = ? "
                               "ORDER BY pjmc, id"),
            {number, QStringLiteral("2026-12-18"), g.ShopCode, g.ShopCode}));
    }));
}

// The bare posting: stock rows take their line's count, the header its sums, the lines state 1.
bool barePost(const QSqlDatabase &db, const Globals &g, const QString &number)
{
    const QString shop = g.ShopCode;
    return report(inTransaction(db, [&]() -> Status {
        for (const auto &[statement, values] : QList<std::pair<QString, QVariantList>>{
                 {QStringLiteral("UPDATE Stock SET sl = l.pds, jhdj = l.pddj FROM StocktakingList "
                                 "l WHERE l.glid_kc = Stock.id AND l.zvcode = ? AND "
                                 "Stock.oper_zv = ?"),
                  {number, shop}},
                 {QStringLiteral("UPDATE Stocktaking SET kd_bs = '4', zms = (SELECT SUM(zms) FROM "
                                 "StocktakingList WHERE zvcode = ?) WHERE zvcode = ? AND "
                                 "oper_zv = ?"),
                  {number, number, shop}},
                 {QStringLiteral("UPDATE StocktakingList SET kd_bs = '1' WHERE zvcode = ? AND "
                                 "oper_zv = ?"),
                  {number, shop}}})
            if (Status s = Status::from(sql::exec(db, statement, values)); !s)
                return s;
        return {};
    }));
}

bool dropLines(const QSqlDatabase &db, const QString &number)
{
    return report(Status::from(
        sql::exec(db, QStringLiteral("DELETE FROM StocktakingList WHERE zvcode = ?"), {number})));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rows = 200000;
    bench::Options options;
    options.runs = 5;
    if (!bench::parseOptionsWithRows(app.arguments(), options, rows))
        return 2;

    QTemporaryDir temp;
    const ServerParams base = bench::serverParams(options, temp.path());
    const QString name = QStringLiteral("bench_shop_%1").arg(rows);
    {
        auto db = bench::stockDatabase(base, name, QStringLiteral("bench"), options.reuse, rows);
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(db.error()));
            return 1;
        }
    }
    connection::close(QStringLiteral("bench"));

    bench::ProgramShop shop(base, name, QStringLiteral("benchpd"), QStringLiteral("*zv68*"));
    if (!shop.open)
        return 1;
    Globals &globals = shop.globals;
    globals.InstanceToken = QStringLiteral("bench-stocktake");
    const QSqlDatabase db = shop.session->db();
    if (engineOf(db) == Engine::Sqlite &&
        !report(sql::execAll(db, {QStringLiteral("PRAGMA synchronous=FULL")})))
        return 1;

    // The list's rows in its order, as "全盘" reads them from the stock grid.
    QList<qint64> ids;
    {
        auto q = sql::exec(db,
                           QStringLiteral("SELECT id FROM Stock WHERE oper_zv = ? ORDER BY pjmc, "
                                          "id"),
                           {globals.ShopCode});
        while (q && q->next())
            ids << q->value(0).toLongLong();
    }
    std::printf("%s: a stocktake of all %lld stock rows; %d runs\n",
                qPrintable(engineName(engineOf(db))), static_cast<long long>(ids.size()),
                options.runs);

    bench::Figure addAll{"全盘: every row of the list as a line", {}, {}};
    bench::Figure post{"posting with the stock update", {}, {}};
    for (int run = 0; run < options.runs; ++run) {
        DocumentModel document(db, globals, DocumentKind::Stocktake);
        auto reserved = document.reserve();
        if (!reserved || *reserved != DocumentModel::Reserved::Ready) {
            std::fprintf(stderr, "no stocktake number: %s\n",
                         reserved ? "refused" : qPrintable(reserved.error()));
            return 1;
        }
        const QString number = document.number();
        addAll.ms << bench::timed([&] {
            auto added = stocktake_add_lines(db, globals, number, QDate(2026, 12, 18), ids);
            if (!added || *added != ids.size())
                std::fprintf(stderr, "lines: %s\n", added ? "missing" : qPrintable(added.error()));
        });
        StocktakePosting p;
        p.number = number;
        p.date = QDate(2026, 12, 18);
        p.updateStock = true;
        p.pdy = QStringLiteral("测试员");
        post.ms << bench::timed([&] {
            auto done = stocktake_post(db, globals, p);
            if (!done || !done->done)
                std::fprintf(stderr, "posting: %s\n",
                             done ? qPrintable(done->message) : qPrintable(done.error()));
        });
        if (!dropLines(db, number))
            return 1;
        addAll.bare << bench::timed([&] { bareAddAll(db, globals, number); });
        post.bare << bench::timed([&] { barePost(db, globals, number); });
        if (!dropLines(db, number) ||
            !report(Status::from(sql::exec(
                db, QStringLiteral("DELETE FROM Stocktaking WHERE zvcode = ?"), {number}))) ||
            !report(document.release()))
            return 1;
    }
    bench::print(addAll, 44);
    bench::print(post, 44);
    return 0;
}
