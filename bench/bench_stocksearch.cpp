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
#include "Pinyin.h"
#include "Sql.h"
#include "StockSearch.h"
#include "Wubi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kSides = {QStringLiteral("前"), QStringLiteral("后"), QStringLiteral("左"),
                            QStringLiteral("右"), QStringLiteral("上"), QStringLiteral("下"),
                            QStringLiteral("内"), QStringLiteral("外")};
const QStringList kParts = {
    QStringLiteral("刹车片"),     QStringLiteral("刹车盘"),     QStringLiteral("刹车蹄"),
    QStringLiteral("刹车泵"),     QStringLiteral("机油滤清器"), QStringLiteral("空气滤清器"),
    QStringLiteral("汽油滤清器"), QStringLiteral("空调滤芯"),   QStringLiteral("燃油泵"),
    QStringLiteral("火花塞"),     QStringLiteral("雨刮片"),     QStringLiteral("大灯"),
    QStringLiteral("尾灯"),       QStringLiteral("雾灯"),       QStringLiteral("转向灯"),
    QStringLiteral("减震器"),     QStringLiteral("水箱"),       QStringLiteral("散热器"),
    QStringLiteral("皮带"),       QStringLiteral("正时皮带"),   QStringLiteral("轴承"),
    QStringLiteral("球头"),       QStringLiteral("方向机"),     QStringLiteral("离合器片"),
    QStringLiteral("压盘"),       QStringLiteral("发电机"),     QStringLiteral("起动机"),
    QStringLiteral("喇叭"),       QStringLiteral("反光镜"),     QStringLiteral("门把手"),
    QStringLiteral("玻璃升降器"), QStringLiteral("油封"),       QStringLiteral("垫片"),
    QStringLiteral("螺丝"),       QStringLiteral("氧传感器"),   QStringLiteral("节气门"),
    QStringLiteral("喷油嘴"),     QStringLiteral("点火线圈"),   QStringLiteral("水泵"),
    QStringLiteral("机油泵"),     QStringLiteral("保险杠"),     QStringLiteral("叶子板"),
    QStringLiteral("机盖"),       QStringLiteral("半轴"),       QStringLiteral("万向节"),
    QStringLiteral("拉杆"),       QStringLiteral("摆臂"),       QStringLiteral("稳定杆"),
    QStringLiteral("衬套"),       QStringLiteral("缸垫"),       QStringLiteral("活塞"),
    QStringLiteral("活塞环"),     QStringLiteral("气门"),       QStringLiteral("曲轴"),
    QStringLiteral("凸轮轴"),     QStringLiteral("油管"),       QStringLiteral("水管"),
    QStringLiteral("压缩机"),     QStringLiteral("冷凝器"),     QStringLiteral("鼓风机"),
    QStringLiteral("电瓶"),       QStringLiteral("保险丝"),     QStringLiteral("继电器"),
    QStringLiteral("开关"),       QStringLiteral("支架"),       QStringLiteral("护板"),
    QStringLiteral("轮毂"),       QStringLiteral("轮胎"),       QStringLiteral("排气管"),
    QStringLiteral("消声器"),     QStringLiteral("三元催化"),   QStringLiteral("中网"),
    QStringLiteral("车门"),       QStringLiteral("玻璃"),       QStringLiteral("密封条")};
const QStringList kSuffixes = {QStringLiteral("总成"),   QStringLiteral("组件"),
                               QStringLiteral("套装"),   QStringLiteral("带线"),
                               QStringLiteral("加强型"), QStringLiteral("芯")};
const QStringList kModels = {
    QStringLiteral("捷达"),   QStringLiteral("桑塔纳"), QStringLiteral("宝来"),
    QStringLiteral("凯美瑞"), QStringLiteral("雅阁"),   QStringLiteral("思域"),
    QStringLiteral("帕萨特"), QStringLiteral("卡罗拉"), QStringLiteral("轩逸"),
    QStringLiteral("朗逸"),   QStringLiteral("福克斯"), QStringLiteral("伊兰特"),
    QStringLiteral("速腾"),   QStringLiteral("迈腾"),   QStringLiteral("科鲁兹"),
    QStringLiteral("英朗"),   QStringLiteral("天籁"),   QStringLiteral("昂科威"),
    QStringLiteral("途观"),   QStringLiteral("哈弗H6")};
const QStringList kCodePrefixes = {
    QStringLiteral("BRK"), QStringLiteral("ENG"), QStringLiteral("FLT"), QStringLiteral("ELC"),
    QStringLiteral("SUS"), QStringLiteral("BDY"), QStringLiteral("CLT"), QStringLiteral("STR"),
    QStringLiteral("CLG"), QStringLiteral("ACS")};
const QStringList kWarehouses = {QStringLiteral("总仓"), QStringLiteral("一号库"),
                                 QStringLiteral("二号库"), QStringLiteral("门市"),
                                 QStringLiteral("配送库")};
const QStringList kOrigins = {QStringLiteral("原厂"), QStringLiteral("国产"),
                              QStringLiteral("进口"), QStringLiteral("副厂")};

// A part name of 2 to 8 characters: an optional side, a part, an optional suffix.
QString partName(QRandomGenerator &rng)
{
    for (;;) {
        QString name;
        if (rng.bounded(3) == 0)
            name += kSides[rng.bounded(int(kSides.size()))];
        name += kParts[rng.bounded(int(kParts.size()))];
        if (rng.bounded(3) == 0)
            name += kSuffixes[rng.bounded(int(kSuffixes.size()))];
        if (name.size() >= 2 && name.size() <= 8)
            return name;
    }
}

bool generate(const QSqlDatabase &db, int rows)
{
    QRandomGenerator rng(20261215);
    QHash<QString, QString> wubi; // name → Wubi initials, read from ChinaWbM once per name
    constexpr int kBatch = 250;
    const QString columns = QStringLiteral(
        "INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, ck, cd, dw, "
        "sl, jhdj, xsdj) VALUES ");
    const QString one = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!db.driver()->beginTransaction())
        return false;
    for (int done = 0; done < rows; done += kBatch) {
        const int n = std::min(kBatch, rows - done);
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            const QString name = partName(rng);
            auto wb = wubi.find(name);
            if (wb == wubi.end()) {
                auto w = wubi_initials(db, name);
                if (!w) {
                    std::fprintf(stderr, "%s\n", qPrintable(w.error()));
                    return false;
                }
                wb = wubi.insert(name, *w);
            }
            const QString model = kModels[rng.bounded(int(kModels.size()))];
            const QString code = QStringLiteral("%1-%2-%3")
                                     .arg(kCodePrefixes[rng.bounded(int(kCodePrefixes.size()))])
                                     .arg(rng.bounded(100000), 5, 10, QChar(u'0'))
                                     .arg(QChar(u'A' + rng.bounded(6)));
            values << QStringLiteral("01")
                   << (rng.bounded(50) == 0 ? QStringLiteral("1") : QStringLiteral("0")) << code
                   << name << pinyin_initials(name) << *wb << model << pinyin_initials(model)
                   << kWarehouses[rng.bounded(int(kWarehouses.size()))]
                   << kOrigins[rng.bounded(int(kOrigins.size()))] << QStringLiteral("个")
                   << double(rng.bounded(200)) << rng.bounded(50000) / 100.0
                   << rng.bounded(80000) / 100.0;
        }
        QStringList tuples(n, one);
        auto r = sql::exec(db, columns + tuples.join(u','), values);
        if (!r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error()));
            db.driver()->rollbackTransaction();
            return false;
        }
        if ((done / kBatch) % 80 == 0)
            std::fprintf(stderr, "  %d rows\r", done);
    }
    if (!db.driver()->commitTransaction())
        return false;
    const Status analysed = sql::execAll(db, {QStringLiteral("ANALYZE Stock")});
    if (!analysed)
        std::fprintf(stderr, "%s\n", qPrintable(analysed.error()));
    return analysed.ok();
}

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
    const bool parsed =
        bench::parseOptions(app.arguments(), options, [&](const QStringList &args, int i) {
            if (args[i] != u"--rows" || i + 1 >= args.size())
                return -1;
            rows = args[i + 1].toInt();
            return i + 1;
        });
    if (!parsed)
        return 2;
    const int runs = options.runs;

    QTemporaryDir temp;
    const ServerParams params = bench::serverParams(options, temp.path());
    auto db = bench::generatedDatabase(
        params, QStringLiteral("bench_stock_%1").arg(rows), QStringLiteral("bench"), options.reuse,
        [&](const QSqlDatabase &existing) {
            auto n = sql::scalar(existing, QStringLiteral("SELECT count(*) FROM Stock"));
            return n && n->toInt() == rows;
        },
        [&](const QSqlDatabase &fresh) { return generate(fresh, rows); });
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
        auto page = run_stock_search(*db, QStringLiteral("01"), s);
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
            auto page = run_stock_search(*db, QStringLiteral("01"), s);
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
            auto page = run_stock_search(*db, QStringLiteral("01"), s);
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
