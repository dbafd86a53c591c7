/*
 * Fills the Stock table with random but repeatable rows and hands out a database that holds them.
 * stockDatabase gives generatedDatabase two callbacks: one accepts an existing database by its row
 * count, the other runs generateStock on a fresh one. generateStock draws rows from the word lists
 * below and inserts them in batches inside a single transaction. The random values come from one
 * stream with a constant seed, so the lists, their order and the order of the draws together
 * determine the data.
 */
#include "StockShop.h"

#include "BenchDatabase.h"

#include "Pinyin.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "Wubi.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// The lists from here to kOrigins are indexed by random draws. Adding, removing or moving an entry
// changes the generated rows although the seed stays the same, so figures taken before and after
// such an edit describe different data.
const QStringList kSides = {QStringLiteral("前"), QStringLiteral("后"), QStringLiteral("左"),
                            QStringLiteral("右"), QStringLiteral("上"), QStringLiteral("下"),
                            QStringLiteral("内"), QStringLiteral("外")};
// The parts are 2 to 5 characters long, so a part alone already meets the limits in partName; only
// a combination with a side and a suffix can exceed them.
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
    // Draws again until the length fits. A side (1) with a five-character part and the suffix
    // "加强型" (3) makes 9 characters and is rejected. A rejected draw still uses up random numbers,
    // which is repeatable because the seed is constant.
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

} // namespace

bool generateStock(const QSqlDatabase &db, int rows)
{
    QRandomGenerator rng(20261215);
    const QString shopCode = schema::shopCode();
    QHash<QString, QString> wubi; // name → Wubi initials, read from ChinaWbM once per name
    // 250 rows of 14 values bind 3500 parameters in one statement, and engines limit that number.
    // The batch size does not influence the data, since the draws are made row by row.
    constexpr int kBatch = 250;
    const QString columns = QStringLiteral(
        "INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, ck, cd, dw, "
        "sl, jhdj, xsdj) VALUES ");
    // One placeholder for each of the 14 columns above. The values appended in the loop must keep
    // the same number and order, because they are bound by position.
    const QString one = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Goes through the driver because QSqlDatabase::transaction() is not const and `db` is. One
    // transaction around the whole fill avoids a commit per batch.
    if (!db.driver()->beginTransaction())
        return false;
    for (int done = 0; done < rows; done += kBatch) {
        // The last batch may be smaller: 600 rows are inserted as 250, 250 and 100.
        const int n = std::min(kBatch, rows - done);
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            const QString name = partName(rng);
            // The lists allow at most 9 × 75 × 7 = 4725 different names, counting "no side" and
            // "no suffix" as choices, so with many rows nearly every lookup is answered from the
            // hash instead of the database.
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
            // The number is padded to five digits and the last letter runs from A to F. Codes are
            // drawn independently, so two rows can carry the same one.
            const QString code = QStringLiteral("%1-%2-%3")
                                     .arg(kCodePrefixes[rng.bounded(int(kCodePrefixes.size()))])
                                     .arg(rng.bounded(100000), 5, 10, QChar(u'0'))
                                     .arg(QChar(u'A' + rng.bounded(6)));
            // The quantity is a whole number from 0 to 199; the two prices run from 0.00 to 499.99
            // and from 0.00 to 799.99. They are drawn separately, so the second can be below the
            // first.
            values << shopCode << (rng.bounded(50) == 0 ? QStringLiteral("1") : QStringLiteral("0"))
                   << code << name << pinyin_initials(name) << *wb << model
                   << pinyin_initials(model) << kWarehouses[rng.bounded(int(kWarehouses.size()))]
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
        // Reports every 80 batches, that is every 20000 rows; the carriage return lets the next
        // report overwrite this one.
        if ((done / kBatch) % 80 == 0)
            std::fprintf(stderr, "  %d rows\r", done);
    }
    if (!db.driver()->commitTransaction())
        return false;
    // Runs after the commit, so that the planner's statistics describe the filled table. A failure
    // here makes the function return false, but the rows are already stored.
    const Status analysed = sql::execAll(db, {QStringLiteral("ANALYZE Stock")});
    if (!analysed)
        std::fprintf(stderr, "%s\n", qPrintable(analysed.error()));
    return analysed.ok();
}

Result<QSqlDatabase> stockDatabase(const ServerParams &params, const QString &name,
                                   const QString &connectionName, bool reuse, int rows)
{
    return generatedDatabase(
        params, name, connectionName, reuse,
        [&](const QSqlDatabase &existing) {
            // Only the number of rows is compared, not their content: a database generated from
            // other word lists with the same count is accepted. A failed query counts as not
            // complete.
            auto n = sql::scalar(existing, QStringLiteral("SELECT count(*) FROM Stock"));
            return n && n->toInt() == rows;
        },
        [&](const QSqlDatabase &fresh) { return generateStock(fresh, rows); });
}

} // namespace bench
