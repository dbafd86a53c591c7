#include "SchemaTables.h"

namespace schema::tables {
namespace {

Table systemParameters()
{
    Table t(QStringLiteral("ParameterPrice"));
    t.id()
        .reals({QStringLiteral("xsdj"), QStringLiteral("pfdj"), QStringLiteral("dbdj"), QStringLiteral("ycdj"),
                QStringLiteral("wbdj"), QStringLiteral("xsdja"), QStringLiteral("xsdjb"), QStringLiteral("xsdjc"),
                QStringLiteral("xsdjd"), QStringLiteral("cbjjs")})
        .text(QStringLiteral("rkbz"), 300)
        .texts({QStringLiteral("rkjg"), QStringLiteral("rkcx"), QStringLiteral("rksh"), QStringLiteral("rkdy"),
                QStringLiteral("rkjd"), QStringLiteral("cbjbs"), QStringLiteral("cbjmm"), QStringLiteral("ckjd"),
                QStringLiteral("xs_kdjd"), QStringLiteral("jjxbs"), QStringLiteral("jjxqh"), QStringLiteral("jjxjy"),
                QStringLiteral("cksl"), QStringLiteral("ckcb"), QStringLiteral("pjcx"), QStringLiteral("cksh"),
                QStringLiteral("ckdy"), QStringLiteral("ckmmkd"), QStringLiteral("ck_bm_mc"), QStringLiteral("ck_kc_bs"),
                QStringLiteral("ck_cx_bs"), QStringLiteral("code"), QStringLiteral("s_pjbm"), QStringLiteral("s_pjmc"),
                QStringLiteral("search_jq_mh"), QStringLiteral("print_dydk"), QStringLiteral("print_dydk_bs"),
                QStringLiteral("print_sytz"), QStringLiteral("print_btdx"), QStringLiteral("print_dyys"),
                QStringLiteral("print_dybgyl"), QStringLiteral("fr_onepage"), QStringLiteral("xs_print_tz"),
                QStringLiteral("xs_space"), QStringLiteral("backpath"), QStringLiteral("stock_yjcr"),
                QStringLiteral("stock_yjcr_bs")})
        .integer(QStringLiteral("print_czhs"), 0)
        .integer(QStringLiteral("print_tzhs"), 0)
        .integer(QStringLiteral("fr_height"), 0)
        .integer(QStringLiteral("fr_goline"), 0)
        .audit();
    return t;
}

Table priceNames()
{
    Table t(QStringLiteral("PriceName"));
    t.id().text(QStringLiteral("mc_en"), 20).text(QStringLiteral("mc_ch"), 50).audit();
    return t;
}

Table wubiCodes()
{
    Table t(QStringLiteral("ChinaWbM"));
    t.id().text(QStringLiteral("CH_HZ"), 2).text(QStringLiteral("CH_WBJM"), 10).index({QStringLiteral("CH_HZ")});
    return t;
}

Table accountSets()
{
    Table t(QStringLiteral("SystemAccountSet"));
    t.id()
        .text(QStringLiteral("ztmc"), 50)
        .text(QStringLiteral("ztconn"), 500)
        .text(QStringLiteral("cjsj"), 19)
        .text(QStringLiteral("sjkmc"), 50)
        .text(QStringLiteral("ztsm"), 200)
        .text(QStringLiteral("ztbs"), 10)
        .text(QStringLiteral("sjkbs"), 10, QStringLiteral("NO"))
        .audit();
    return t;
}

} // namespace

QList<Table> system()
{
    return {accountSets(), systemParameters(), priceNames(), wubiCodes()};
}

} // namespace schema::tables
