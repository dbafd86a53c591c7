/*
 * Writes the built-in rows of a fresh database or account set through one batching insert. Seeding
 * a database loads a bundled tab-separated resource into memory first, then writes the code table,
 * the price names and the single parameter row, stopping at the first error. The starter
 * dictionary is a separate call that shares only the insert helper and the shop code. The target
 * tables must already exist, and since no transaction is opened here, undoing the earlier inserts
 * after a failure is up to the caller.
 */
#include "SchemaSeed.h"

#include "SchemaDef.h"
#include "Sql.h"

#include <QFile>
#include <QTextStream>

namespace schema {
namespace {

// Each usable line becomes one pair, the text before the first tab and the upper-cased code after
// it: 中, a tab and khk give 中 and KHK. The order of the pair must match the column order given to
// insertRows.
Result<QList<QVariantList>> readWubiTable()
{
    QFile f(QStringLiteral(":/data/chinawbm.tsv"));
    // A missing resource is reported as an error rather than as an empty table, so seeding cannot
    // appear to succeed without the codes.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result<QList<QVariantList>>::failure(QStringLiteral("缺少五笔编码表资源"));
    QList<QVariantList> rows;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf(u'\t');
        // indexOf gives -1 for a line without a tab, blank lines included, and 0 for a line with
        // nothing before the tab; neither has a usable key, so both are skipped.
        if (tab <= 0)
            continue;
        rows.append({line.left(tab), line.mid(tab + 1).trimmed().toUpper()});
    }
    return rows;
}

} // namespace

// Every row must hold exactly one value per column, in the order of the columns, because
// placeholders are counted from the columns while the values come from the rows. Table and column
// names go into the SQL text unquoted, so they must be plain identifiers. An empty row list runs
// no statement and succeeds.
Status insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                  const QList<QVariantList> &rows)
{
    // Bounds the number of values bound in one statement: 400 rows of the two-column code table
    // make 800, and 400 rows of ten columns would make 4000. Keep the widest table in mind when
    // raising it.
    constexpr int batch = 400;
    const QString one = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    for (qsizetype start = 0; start < rows.size(); start += batch) {
        // The last batch may be short: 900 rows go out as 400, 400 and 100.
        const qsizetype n = std::min<qsizetype>(batch, rows.size() - start);
        QStringList tuples(n, one);
        QVariantList values;
        values.reserve(n * columns.size());
        // Appends the row's elements one by one, giving the flat list that the placeholders read
        // from left to right, row after row.
        for (qsizetype i = start; i < start + n; ++i)
            values += rows.at(i);
        auto r = sql::exec(db,
                           QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               columns.join(u',') + QStringLiteral(") VALUES ") + tuples.join(u','),
                           values);
        if (!r)
            return Status::failure(r.error());
    }
    return {};
}

Status seedStarterDictionary(const QSqlDatabase &db)
{
    // Used both as the name of the money account and as the szzh of the two payment methods, so
    // the reference and the name cannot drift apart.
    const QString cash = QStringLiteral("现金");
    struct Entry
    {
        QString lb, mc, bs, mr, szzh;
    };
    // Within a group sharing one lb, at most one entry has mr set to 1; for the payment methods
    // that is cash, not 挂帐.
    QList<Entry> entries = {
        {QStringLiteral("收支帐户"), cash, {}, {}, {}},
        {QStringLiteral("付款方式"), cash, QStringLiteral("1"), QStringLiteral("1"), cash},
        {QStringLiteral("付款方式"), QStringLiteral("挂帐"), QStringLiteral("0"),
         QStringLiteral("0"), cash},
        {QStringLiteral("发票类型"),
         QStringLiteral("不开发票"),
         QStringLiteral("0"),
         QStringLiteral("1"),
         {}},
        {QStringLiteral("仓库"),
         QStringLiteral("主仓库"),
         QStringLiteral("0"),
         QStringLiteral("1"),
         {}},
    };
    for (const char *unit :
         {"个", "件", "套", "只", "对", "副", "条", "根", "瓶", "桶", "盒", "箱"})
        entries.append({QStringLiteral("单位"), QString::fromUtf8(unit), {}, {}, {}});
    QList<QVariantList> rows;
    // Five entries above and twelve units make 17 rows. Existing rows are not looked up, so a
    // second call tries to insert them all again.
    for (const Entry &e : std::as_const(entries))
        rows.append({e.lb, e.mc, e.bs, e.mr, e.szzh, 0.0, 0.0, shopCode(), QStringLiteral("0"),
                     QStringLiteral("系统")});
    return insertRows(db, QStringLiteral("DataDictionary"),
                      {QStringLiteral("lb"), QStringLiteral("mc"), QStringLiteral("bs"),
                       QStringLiteral("mr"), QStringLiteral("szzh"), QStringLiteral("qcje"),
                       QStringLiteral("zmje"), QStringLiteral("oper_zv"), QStringLiteral("oper_no"),
                       QStringLiteral("oper_name")},
                      rows);
}

Status seedNewDatabase(const QSqlDatabase &db)
{
    // Read before the first insert, so that a missing resource fails before anything is written.
    auto wubi = readWubiTable();
    if (!wubi)
        return Status::failure(wubi.error());
    if (Status s = insertRows(db, QStringLiteral("ChinaWbM"),
                              {QStringLiteral("CH_HZ"), QStringLiteral("CH_WBJM")}, *wubi);
        !s)
        return s;

    const QString shop = shopCode();
    // The prices the batch price change may set: each is derived from the cost price, so the
    // cost price itself is not among them.
    QList<QVariantList> prices = {
        {QStringLiteral("xsdj"), QStringLiteral("销售单价")},
        {QStringLiteral("pfdj"), QStringLiteral("批发单价")},
        {QStringLiteral("dbdj"), QStringLiteral("调拨单价")},
        {QStringLiteral("ycdj"), QStringLiteral("原厂单价")},
        {QStringLiteral("wbdj"), QStringLiteral("外币单价")},
    };
    // Completes each name pair to the five values that the column list below expects, in the same
    // order.
    for (QVariantList &row : prices)
        row << shop << QStringLiteral("0") << QStringLiteral("系统");
    if (Status s =
            insertRows(db, QStringLiteral("PriceName"),
                       {QStringLiteral("mc_en"), QStringLiteral("mc_ch"), QStringLiteral("oper_zv"),
                        QStringLiteral("oper_no"), QStringLiteral("oper_name")},
                       prices);
        !s)
        return s;

    // Default system parameters: the values the parameters window proposes.
    const QList<std::pair<QString, QVariant>> params = {
        {QStringLiteral("xsdj"), 1.5},
        {QStringLiteral("pfdj"), 1.3},
        {QStringLiteral("dbdj"), 1.1},
        {QStringLiteral("ycdj"), 1.0},
        {QStringLiteral("wbdj"), 1.0},
        {QStringLiteral("xsdja"), 1.0},
        {QStringLiteral("xsdjb"), 1.0},
        {QStringLiteral("xsdjc"), 1.0},
        {QStringLiteral("xsdjd"), 1.0},
        {QStringLiteral("cbjjs"), 1.0},
        {QStringLiteral("rkbz"), QStringLiteral("a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cx=b.cx and "
                                                "a.cd=b.cd and a.ck=b.ck and a.oper_zv=b.oper_zv")},
        {QStringLiteral("rkjg"), QStringLiteral("JJ")},
        {QStringLiteral("rkcx"), QStringLiteral("0")},
        {QStringLiteral("rksh"), QStringLiteral("0")},
        {QStringLiteral("rkdy"), QStringLiteral("0")},
        {QStringLiteral("rkjd"), QStringLiteral("0")},
        {QStringLiteral("cbjbs"), QStringLiteral("0")},
        {QStringLiteral("cbjmm"), QString()},
        {QStringLiteral("ckjd"), QStringLiteral("0")},
        {QStringLiteral("xs_kdjd"), QStringLiteral("MC")},
        {QStringLiteral("jjxbs"), QStringLiteral("1")},
        {QStringLiteral("jjxqh"), QStringLiteral("16711680")},
        {QStringLiteral("jjxjy"), QStringLiteral("255")},
        {QStringLiteral("cksl"), QStringLiteral("1")},
        {QStringLiteral("ckcb"), QStringLiteral("1")},
        {QStringLiteral("pjcx"), QStringLiteral("0")},
        {QStringLiteral("cksh"), QStringLiteral("0")},
        {QStringLiteral("ckdy"), QStringLiteral("0")},
        {QStringLiteral("ckmmkd"), QStringLiteral("0")},
        {QStringLiteral("ck_bm_mc"), QStringLiteral("1")},
        {QStringLiteral("ck_kc_bs"), QStringLiteral("1")},
        {QStringLiteral("ck_cx_bs"), QStringLiteral("a")},
        {QStringLiteral("code"), QStringLiteral("3")},
        {QStringLiteral("s_pjbm"), QStringLiteral("0")},
        {QStringLiteral("s_pjmc"), QStringLiteral("0")},
        {QStringLiteral("search_jq_mh"), QStringLiteral("0")},
        {QStringLiteral("print_dydk"), QStringLiteral("/dev/usb/lp0")},
        {QStringLiteral("print_dydk_bs"), QString()},
        {QStringLiteral("print_czhs"), 0},
        {QStringLiteral("print_tzhs"), 0},
        {QStringLiteral("print_sytz"), QString()},
        {QStringLiteral("print_btdx"), QStringLiteral("2")},
        {QStringLiteral("print_dyys"), QStringLiteral("1")},
        {QStringLiteral("print_dybgyl"), QStringLiteral("1")},
        {QStringLiteral("fr_onepage"), QString()},
        {QStringLiteral("fr_height"), 0},
        {QStringLiteral("fr_goline"), 0},
        {QStringLiteral("xs_print_tz"), QStringLiteral("0")},
        {QStringLiteral("xs_space"), QStringLiteral("XSD")},
        {QStringLiteral("backpath"), QString()},
        {QStringLiteral("stock_yjcr"), QStringLiteral("25")},
        {QStringLiteral("stock_yjcr_bs"), QStringLiteral("0")},
        {QStringLiteral("oper_zv"), shop},
        {QStringLiteral("oper_no"), QStringLiteral("0")},
        {QStringLiteral("oper_name"), QStringLiteral("系统")},
    };
    QStringList cols;
    QVariantList values;
    // Splitting each pair in one pass keeps every value at the position of its column. A new
    // parameter needs one pair above and a column of that name in ParameterPrice; a name listed
    // twice would make the insert fail.
    for (const auto &[c, v] : params) {
        cols << c;
        values << v;
    }
    return insertRows(db, QStringLiteral("ParameterPrice"), cols, {values});
}

} // namespace schema
