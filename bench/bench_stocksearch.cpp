// The stock searches at 200,000 generated stock rows of parts data, on SQLite and PostgreSQL:
// name or initials contains, code contains, code prefix, exact, and the combined "+" search,
// each with terms of one to four characters; every search takes the first 200 rows and the
// total count. Prints the median and 95th percentile per search, and beside them the median of
// the bare engine (BareEngine) reading the same: the first 200 rows and the count under the
// search's own condition, as two plain statements in one transaction on the same connection.
//
// Usage: bench_stocksearch [--rows N] [--runs N] [--folder DIR] [--reuse]
//                          [--pg "host=... port=... user=... password=..."]
// Without --pg the database is a SQLite file in --folder (a temporary folder by default).
// With --reuse an existing generated database of the same size is searched again.

#include "BareEngine.h"
#include "BenchDatabase.h"
#include "Connection.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "StockSearch.h"
#include "StockShop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The search as plain statements: its first rows (every column) and its count.
bool bareSearch(BareEngine &bare, Engine engine, const StockSearch &search)
{
    const SqlCondition where = stock_search_condition(engine, QStringLiteral("01"), search);
    // The condition's placeholders in the engines' numbered form (it has no "?" in quotes).
    QByteArray condition;
    int n = 0;
    for (const QChar c : where.condition) {
        if (c == u'?')
            condition += "$" + QByteArray::number(++n);
        else
            condition += QString(c).toUtf8();
    }
    QList<BareEngine::Value> values;
    for (const QVariant &v : where.values)
        values << (v.typeId() == QMetaType::Double ? BareEngine::Value(v.toDouble())
                                                   : BareEngine::Value(v.toString()));
    const auto run = [&](const QByteArray &statement) {
        BareEngine::Rows rows;
        if (bare.exec(statement.constData(), values, &rows))
            return true;
        std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
        return false;
    };
    if (!bare.begin())
        return false;
    const bool ok =
        run("SELECT s.* FROM Stock s WHERE " + condition + " ORDER BY s.id DESC LIMIT 200") &&
        run("SELECT count(*) FROM Stock s WHERE " + condition);
    if (!ok) {
        bare.rollback();
        return false;
    }
    return bare.commit();
}

struct Case
{
    const char *kind;
    PartSearchField field;
    StockMatch match;
    const char *text;
    bool combined;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 200000;
    bench::Options options;
    const bool parsed = bench::parseOptionsWithRows(app.arguments(), options, rows);
    if (!parsed)
        return 2;
    const int runs = options.runs;

    QTemporaryDir temp;
    const ServerParams params = bench::serverParams(options, temp.path());
    auto db = bench::stockDatabase(params, QStringLiteral("bench_stock_%1").arg(rows),
                                   QStringLiteral("bench"), options.reuse, rows);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return 1;
    }

    const Case cases[] = {
        {"name contains", PartSearchField::pjmc, StockMatch::Contains, "刹", false},
        {"name contains", PartSearchField::pjmc, StockMatch::Contains, "滤芯", false},
        {"name contains", PartSearchField::pjmc, StockMatch::Contains, "刹车", false},
        {"name contains", PartSearchField::pjmc, StockMatch::Contains, "传感器", false},
        {"name contains", PartSearchField::pjmc, StockMatch::Contains, "点火线圈", false},
        {"initials contains", PartSearchField::pjmc, StockMatch::Contains, "s", false},
        {"initials contains", PartSearchField::pjmc, StockMatch::Contains, "sc", false},
        {"initials contains", PartSearchField::pjmc, StockMatch::Contains, "jyl", false},
        {"initials contains", PartSearchField::pjmc, StockMatch::Contains, "jylq", false},
        {"name starts with", PartSearchField::pjmc, StockMatch::StartsWith, "qs", false},
        {"code contains", PartSearchField::pjbm, StockMatch::Contains, "7", false},
        {"code contains", PartSearchField::pjbm, StockMatch::Contains, "45", false},
        {"code contains", PartSearchField::pjbm, StockMatch::Contains, "451", false},
        {"code contains", PartSearchField::pjbm, StockMatch::Contains, "4512", false},
        {"code prefix", PartSearchField::pjbm, StockMatch::StartsWith, "B", false},
        {"code prefix", PartSearchField::pjbm, StockMatch::StartsWith, "brk-0", false},
        {"code prefix", PartSearchField::pjbm, StockMatch::StartsWith, "BRK-0451", false},
        {"exact code", PartSearchField::pjbm, StockMatch::Exact, "BRK-04512-A", false},
        {"exact name", PartSearchField::pjmc, StockMatch::Exact, "刹车片", false},
        {"name+model", PartSearchField::pjmc, StockMatch::Contains, "刹车+jd", true},
        {"name+model", PartSearchField::pjmc, StockMatch::Contains, "sc+s", true},
        {"code+model", PartSearchField::pjbm, StockMatch::Contains, "45+kl", true},
        {"name, no match", PartSearchField::pjmc, StockMatch::Contains, "不存在", false},
    };
    {
        // The first search of a client loads the shop's texts into memory.
        QElapsedTimer t;
        t.start();
        StockSearch s;
        s.term = QStringLiteral("刹");
        auto page = run_stock_search(*db, schema::shopCode(), s);
        if (!page) {
            std::fprintf(stderr, "%s\n", qPrintable(page.error()));
            return 1;
        }
        std::printf("first search (loads the text index): %.1f ms\n", t.nsecsElapsed() / 1e6);
    }
    BareEngine bare(*db);
    std::printf("%-18s %-12s %8s %8s %8s %8s %-6s %8s %6s\n", "search", "term", "rows", "count",
                "median", "p95", "by", "bare", "ratio");
    QList<double> medians;
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        StockSearch s;
        if (c.combined) {
            s = combined_stock_search(c.field, text, c.match);
        } else {
            s.field = c.field;
            s.match = c.match;
            s.term = text;
        }
        QList<double> times;
        StockSearchPage last;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            auto page = run_stock_search(*db, schema::shopCode(), s);
            times << t.nsecsElapsed() / 1e6;
            if (!page) {
                std::fprintf(stderr, "%s\n", qPrintable(page.error()));
                return 1;
            }
            last = *page;
        }
        QList<double> bareTimes;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            if (!bareSearch(bare, params.engine, s))
                return 1;
            bareTimes << t.nsecsElapsed() / 1e6;
        }
        const double median = bench::percentile(times, 0.5);
        const double bareMedian = bench::percentile(bareTimes, 0.5);
        medians << median;
        std::printf("%-18s %-12s %8lld %8lld %8.2f %8.2f %-6s %8.2f %6.2f\n", c.kind,
                    qPrintable(text), qint64(last.rows.size()), last.total, median,
                    bench::percentile(times, 0.95), last.indexed ? "index" : "scan", bareMedian,
                    median / bareMedian);
    }
    {
        // A search right after another change of the stock's texts: the index reads the change
        // first.
        QList<double> times;
        StockSearch s;
        s.term = QStringLiteral("刹车");
        for (int i = 0; i < runs; ++i) {
            auto w = sql::exec(
                *db,
                QStringLiteral("UPDATE Stock SET pjmc = ? WHERE id = (SELECT max(id) FROM Stock)"),
                {QStringLiteral("改名刹车%1").arg(i)});
            if (!w) {
                std::fprintf(stderr, "%s\n", qPrintable(w.error()));
                return 1;
            }
            QElapsedTimer t;
            t.start();
            auto page = run_stock_search(*db, schema::shopCode(), s);
            times << t.nsecsElapsed() / 1e6;
            if (!page) {
                std::fprintf(stderr, "%s\n", qPrintable(page.error()));
                return 1;
            }
        }
        const double median = bench::percentile(times, 0.5);
        medians << median;
        std::printf("%-18s %-12s %8s %8s %8.2f %8.2f\n", "after a rename", "刹车", "", "", median,
                    bench::percentile(times, 0.95));
    }
    std::printf("worst median %.2f ms\n", *std::max_element(medians.begin(), medians.end()));
    *db = QSqlDatabase();
    connection::close(QStringLiteral("bench"));
    return 0;
}
