/*
 * Describes the settings and master-data tables of an account-set database as Table values,
 * without touching a database. Each helper starts a Table under its fixed or given name, chains
 * column, audit and key calls onto it and returns it by value. system() collects the results in
 * one list, calling party() twice so that customers and suppliers keep the same layout. Most keys
 * begin with oper_zv, which confines them to one shop.
 */
#include "SchemaTables.h"

namespace schema::tables {
namespace {

Table systemParameters()
{
    Table t(QStringLiteral("ParameterPrice"));
    // Settings declared through texts() are held as strings, so a reader has to convert a number
    // or flag kept there; only the reals() and integer() columns are numeric. The 720 given for
    // lock_expiry_minutes is twelve hours (720 / 60). The chain declares no unique key of its own,
    // so code that expects a single settings row has to keep to that rule itself.
    t.id()
        .reals({QStringLiteral("xsdj"), QStringLiteral("pfdj"), QStringLiteral("dbdj"),
                QStringLiteral("ycdj"), QStringLiteral("wbdj"), QStringLiteral("xsdja"),
                QStringLiteral("xsdjb"), QStringLiteral("xsdjc"), QStringLiteral("xsdjd"),
                QStringLiteral("cbjjs")})
        .text(QStringLiteral("rkbz"), 300)
        .texts({QStringLiteral("rkjg"),          QStringLiteral("rkcx"),
                QStringLiteral("rksh"),          QStringLiteral("rkdy"),
                QStringLiteral("rkjd"),          QStringLiteral("cbjbs"),
                QStringLiteral("cbjmm"),         QStringLiteral("ckjd"),
                QStringLiteral("xs_kdjd"),       QStringLiteral("jjxbs"),
                QStringLiteral("jjxqh"),         QStringLiteral("jjxjy"),
                QStringLiteral("cksl"),          QStringLiteral("ckcb"),
                QStringLiteral("pjcx"),          QStringLiteral("cksh"),
                QStringLiteral("ckdy"),          QStringLiteral("ckmmkd"),
                QStringLiteral("ck_bm_mc"),      QStringLiteral("ck_kc_bs"),
                QStringLiteral("ck_cx_bs"),      QStringLiteral("code"),
                QStringLiteral("s_pjbm"),        QStringLiteral("s_pjmc"),
                QStringLiteral("search_jq_mh"),  QStringLiteral("print_dydk"),
                QStringLiteral("print_dydk_bs"), QStringLiteral("print_sytz"),
                QStringLiteral("print_btdx"),    QStringLiteral("print_dyys"),
                QStringLiteral("print_dybgyl"),  QStringLiteral("fr_onepage"),
                QStringLiteral("xs_print_tz"),   QStringLiteral("xs_space"),
                QStringLiteral("backpath"),      QStringLiteral("stock_yjcr"),
                QStringLiteral("stock_yjcr_bs")})
        .integer(QStringLiteral("print_czhs"), 0)
        .integer(QStringLiteral("print_tzhs"), 0)
        .integer(QStringLiteral("fr_height"), 0)
        .integer(QStringLiteral("fr_goline"), 0)
        // Minutes after which a document lock that its program stopped renewing counts as left
        // behind by a program that ended abnormally, for every computer of the installation.
        .integer(QStringLiteral("lock_expiry_minutes"), 720)
        .audit();
    return t;
}

Table priceNames()
{
    Table t(QStringLiteral("PriceName"));
    // No unique key is declared on mc_en or mc_ch, so a lookup by either name has to cope with
    // more than one matching row.
    t.id().text(QStringLiteral("mc_en"), 20).text(QStringLiteral("mc_ch"), 50).audit();
    return t;
}

Table wubiCodes()
{
    Table t(QStringLiteral("ChinaWbM"));
    // The only table here built without audit(), and its index has no oper_zv in front: the codes
    // are looked up by character alone, the same for every shop. The index is not unique, so it
    // does not stop a character from being entered twice.
    t.id()
        .text(QStringLiteral("CH_HZ"), 2)
        .text(QStringLiteral("CH_WBJM"), 10)
        .index({QStringLiteral("CH_HZ")});
    return t;
}

Table accountSets()
{
    Table t(QStringLiteral("SystemAccountSet"));
    // The third argument of sjkbs is NO, while users() passes *N* for its CJGLY_BS. The markers
    // differ from table to table, so a comparison has to use the spelling of the table it reads.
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

Table users()
{
    Table t(QStringLiteral("TableUsers"));
    // CJGLY_BS stands outside the texts() lists because those take names only; the 0 fills the
    // second position so that *N* can be passed as the third. Both unique keys include oper_zv: DM
    // "01" can exist once in each shop, but a second "01" in the same shop is refused, and the
    // same goes for MC.
    t.id()
        .texts({QStringLiteral("DM"), QStringLiteral("MC"), QStringLiteral("MC_JM"),
                QStringLiteral("MM"), QStringLiteral("SYXT_YESNO"), QStringLiteral("GLY_YESNO")})
        .text(QStringLiteral("CJGLY_BS"), 0, QStringLiteral("*N*"))
        .texts({QStringLiteral("QX"), QStringLiteral("BZ")})
        .audit()
        .unique({QStringLiteral("oper_zv"), QStringLiteral("DM")})
        .unique({QStringLiteral("oper_zv"), QStringLiteral("MC")});
    return t;
}

Table companyInfo()
{
    Table t(QStringLiteral("CompanyInfo"));
    // Every column listed here is text, so values made of digits keep their leading zeros: "007"
    // stays "007" instead of turning into 7.
    t.id()
        .texts({QStringLiteral("gsmc"), QStringLiteral("gsmcyw"), QStringLiteral("gsdz"),
                QStringLiteral("lxr"), QStringLiteral("sj"), QStringLiteral("gsdh"),
                QStringLiteral("gscz"), QStringLiteral("yzbm"), QStringLiteral("dzyx"),
                QStringLiteral("gswz"), QStringLiteral("khyh"), QStringLiteral("gszh"),
                QStringLiteral("gszh2"), QStringLiteral("gssh"), QStringLiteral("zycp"),
                QStringLiteral("zjxx")})
        .audit();
    return t;
}

// The sixteen lookup lists, told apart by `lb`; money accounts keep their balances here.
Table dictionary()
{
    Table t(QStringLiteral("DataDictionary"));
    // The index on oper_zv and lb lets one list of one shop be read without going through the
    // others. It is not unique and leaves out mc, so a check for a repeated entry within a list
    // has to be made by the code that writes it. qcje and zmje are columns of every row, whichever
    // list the row belongs to.
    t.id()
        .texts({QStringLiteral("lb"), QStringLiteral("mc"), QStringLiteral("glid"),
                QStringLiteral("bs"), QStringLiteral("mr"), QStringLiteral("szzh")})
        .reals({QStringLiteral("qcje"), QStringLiteral("zmje")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("lb")});
    return t;
}

// Customers and suppliers share one layout; a name is unique within its table and shop.
Table party(const QString &name)
{
    Table t(name);
    // Inserting or renaming to a khmc that the shop already uses in this table fails as a unique
    // violation. Since each call builds a separate table, the same name may still stand once in
    // Customer and once in Supplier. The khmc_jm index is deliberately plain: different names can
    // share initials, and a unique key would refuse the second of two names that both shorten to
    // "LM".
    t.id()
        .texts({QStringLiteral("khmc"),   QStringLiteral("khmc_jm"), QStringLiteral("khmc_wbjm"),
                QStringLiteral("khdm"),   QStringLiteral("lxr"),     QStringLiteral("lxdh"),
                QStringLiteral("gscz"),   QStringLiteral("sj"),      QStringLiteral("yzbm"),
                QStringLiteral("dzyx"),   QStringLiteral("gswz"),    QStringLiteral("gsdz"),
                QStringLiteral("gssh"),   QStringLiteral("gszh"),    QStringLiteral("khyh"),
                QStringLiteral("bz"),     QStringLiteral("lb"),      QStringLiteral("qy"),
                QStringLiteral("qq"),     QStringLiteral("tzwl"),    QStringLiteral("k_g_bs"),
                QStringLiteral("xyed_bs")})
        .reals({QStringLiteral("xyed"), QStringLiteral("yck")})
        .text(QStringLiteral("sjbz"))
        .audit()
        .unique({QStringLiteral("oper_zv"), QStringLiteral("khmc")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("khmc_jm")});
    return t;
}

Table staff()
{
    Table t(QStringLiteral("StaffInformation"));
    // Neither ygbh nor ygxm is under a unique key, in contrast to DM and MC in users(), so two
    // staff rows with the same number or name are not refused by this definition.
    t.id()
        .texts({QStringLiteral("ygbh"), QStringLiteral("ygxm"), QStringLiteral("ygxm_jm"),
                QStringLiteral("ygxm_wbjm"), QStringLiteral("xb"), QStringLiteral("csrq"),
                QStringLiteral("jg"), QStringLiteral("xzz"), QStringLiteral("sfzh"),
                QStringLiteral("zw"), QStringLiteral("ssbm"), QStringLiteral("email"),
                QStringLiteral("qq"), QStringLiteral("sj"), QStringLiteral("lxdh"),
                QStringLiteral("rzsj")})
        .reals({QStringLiteral("dx"), QStringLiteral("jt")})
        .texts({QStringLiteral("bz"), QStringLiteral("kdmm"), QStringLiteral("kdy_bs"),
                QStringLiteral("ywy_bs"), QStringLiteral("cny_bs"), QStringLiteral("yxx_bs"),
                QStringLiteral("g_dj"), QStringLiteral("g_fd"), QStringLiteral("d_dj"),
                QStringLiteral("d_fd"), QStringLiteral("jgqx")})
        .audit();
    return t;
}

// The catalogue of parts: attributes and reference prices a new stock row can start from.
Table partCatalogue()
{
    Table t(QStringLiteral("Attributes"));
    // Called on its own because partAttributes() takes the table as an argument; this keeps the id
    // declared ahead of the attributes.
    t.id();
    // partAttributes() returns the table it was given, so the chain goes on with the same t. A
    // column added there reaches every table that uses it, not just this one. Both indexes allow
    // repeats: several rows of a shop may share a pjbm or a pjmc, for example when they differ in
    // brand.
    partAttributes(t)
        .reals({QStringLiteral("sl"), QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                QStringLiteral("jhdj1"), QStringLiteral("xsdj1"), QStringLiteral("pfdj"),
                QStringLiteral("dbdj"), QStringLiteral("ycdj"), QStringLiteral("wbdj"),
                QStringLiteral("kcsx"), QStringLiteral("kcxx")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjbm")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjmc")});
    return t;
}

Table partNames()
{
    Table t(QStringLiteral("AccessoriesName"));
    // The index serves lookups by shop and full name. A search by pjmc_jm or pjmc_wbjm gets no
    // more from it than the narrowing to one shop.
    t.id()
        .texts({QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"), QStringLiteral("pjmc_wbjm")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjmc")});
    return t;
}

} // namespace

QList<Table> system()
{
    // A table built by a helper above becomes part of the schema's list only by being named here.
    // Table names have to stay distinct, because named() returns the first match and would hide a
    // second one. The list is built anew on each call, so callers may keep it for reuse.
    return {users(),
            accountSets(),
            systemParameters(),
            companyInfo(),
            dictionary(),
            party(QStringLiteral("Customer")),
            party(QStringLiteral("Supplier")),
            staff(),
            partCatalogue(),
            partNames(),
            priceNames(),
            wubiCodes()};
}

} // namespace schema::tables
