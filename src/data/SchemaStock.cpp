#include "SchemaTables.h"

namespace schema::tables {

QStringList stockTotalsIndex()
{
    return {QStringLiteral("oper_zv"), QStringLiteral("bs"),     QStringLiteral("sl"),
            QStringLiteral("jhje"),    QStringLiteral("sl_hjs"), QStringLiteral("sl_tcs")};
}

QStringList partyNamesIndex(const QString &nameColumn)
{
    return {QStringLiteral("oper_zv"), nameColumn, nameColumn + QStringLiteral("_jm"),
            nameColumn + QStringLiteral("_wbjm")};
}

namespace {

// The six prices a stock row carries: cost, retail, wholesale, transfer, OEM, foreign currency.
const QStringList &prices()
{
    static const QStringList p = {QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                                  QStringLiteral("pfdj"), QStringLiteral("dbdj"),
                                  QStringLiteral("ycdj"), QStringLiteral("wbdj")};
    return p;
}

Table stockRows()
{
    Table t(QStringLiteral("Stock"));
    t.id().text(QStringLiteral("bs"), 0, QStringLiteral("0"));
    partAttributes(t)
        .real(QStringLiteral("sl"))
        .reals(prices())
        .reals({QStringLiteral("kcsx"), QStringLiteral("kcxx"), QStringLiteral("sl_hjs"),
                QStringLiteral("sl_tcs")})
        .integer(QStringLiteral("glid_tc"));
    amounts(t, QStringLiteral("sl"), prices())
        .computedMoney(QStringLiteral("jhje_hjs"), arithmetic(QStringLiteral("sl_hjs * jhdj")))
        .computedMoney(QStringLiteral("jhje_tcs"), arithmetic(QStringLiteral("sl_tcs * jhdj")))
        .audit()
        .dateTime(QStringLiteral("oper_time"), true)
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjbm")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjmc")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("pjmc_jm")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("txm")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("cx")})
        .index({QStringLiteral("glid_tc")})
        // The count and footer sums of the stock lists are read from this index alone, without
        // touching the wide rows.
        .index(stockTotalsIndex());
    return t;
}

// One picture per stock row. Pictures are saved without the shop column, so it defaults to
// the shop code (the data deletion removes pictures by shop).
Table stockPictures()
{
    Table t(QStringLiteral("StockImage"));
    t.id()
        .text(QStringLiteral("kcid"))
        .texts({QStringLiteral("FileName"), QStringLiteral("FileKind")})
        .integer(QStringLiteral("FileSize"))
        .text(QStringLiteral("FileTime"))
        .dateTime(QStringLiteral("SaveTime"), true)
        .blob(QStringLiteral("FileContent"))
        .text(QStringLiteral("oper_zv"), 20, shopCode())
        .text(QStringLiteral("oper_no"), 20)
        .text(QStringLiteral("oper_name"), 50)
        .unique({QStringLiteral("kcid")});
    return t;
}

// Journal of hand edits ("1") and deletions ("0") of stock rows. Every value is text: an edit
// records "［old］→［new］" where a value changed.
Table stockEdits()
{
    Table t(QStringLiteral("StockModRecord"));
    t.id()
        .text(QStringLiteral("edit_del"), 0, QStringLiteral("1"))
        .texts({QStringLiteral("glkc_id"), QStringLiteral("zvdate"), QStringLiteral("zvtime"),
                QStringLiteral("czy")});
    partAttributes(t)
        .texts({QStringLiteral("sl"), QStringLiteral("kcsx"), QStringLiteral("kcxx")})
        .texts(prices())
        .text(QStringLiteral("xgkcyy"))
        .audit()
        .index({QStringLiteral("glkc_id")});
    return t;
}

// Damage ("BS") and warehouse-transfer ("TC") records: a quantity taken from one stock row.
// `received` names the column keeping the stock row that took the quantity in (transfers only).
Table stockMove(const QString &name, const QString &quantity, const QStringList &own,
                const QString &received = {})
{
    Table t(name);
    t.id().text(QStringLiteral("zvcode")).integer(QStringLiteral("glid_kc"));
    partAttributes(t)
        .texts(own)
        .real(QStringLiteral("jhdj"))
        .real(quantity)
        .computedMoney(QStringLiteral("jhje"), arithmetic(quantity + QStringLiteral(" * jhdj")))
        .audit()
        .index({QStringLiteral("glid_kc")});
    if (!received.isEmpty())
        t.integer(received);
    return t;
}

// Returned parts kept out of stock: copies of return lines whose disposal is not "back to stock".
Table returnedParts()
{
    Table t(QStringLiteral("StockBack"));
    t.id()
        .integer(QStringLiteral("glid"))
        .integer(QStringLiteral("glid_kc"))
        .texts({QStringLiteral("zvcode"), QStringLiteral("zvdate"), QStringLiteral("th_bs")});
    const QStringList linePrices = {QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                                    QStringLiteral("kddj")};
    partAttributes(t).real(QStringLiteral("sl")).reals(linePrices);
    amounts(t, QStringLiteral("sl"), linePrices)
        .audit()
        .index({QStringLiteral("zvcode")})
        .index({QStringLiteral("glid_kc")});
    return t;
}

// Month-end snapshots: every column of a stock row as it stood, copied as plain values (its
// `id` too, which says which stock row it was), so the snapshot's own identity is `sid`.
Table stockSnapshots(const Table &stock)
{
    Table t(QStringLiteral("StockSurplus"));
    t.id(QStringLiteral("sid"))
        .sameColumnsAs(stock, true)
        .texts({QStringLiteral("zvdate"), QStringLiteral("zvtime")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("zvdate")})
        .index({QStringLiteral("id")});
    return t;
}

// Purchase-side document headers: receipts (RK), orders (DH), transfers in (RD), returns (RT).
Table purchaseHeaders()
{
    Table t(QStringLiteral("Storage"));
    t.id(QStringLiteral("ID"))
        .text(QStringLiteral("zvcode"), 50)
        .text(QStringLiteral("bs"))
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .text(QStringLiteral("zvdate"), 10)
        .text(QStringLiteral("zvtime"), 8)
        .text(QStringLiteral("gysmc"), 100)
        .texts({QStringLiteral("gysmc_jm"), QStringLiteral("gysmc_wbjm")})
        .text(QStringLiteral("dh"), 100)
        .text(QStringLiteral("lxr"), 50)
        .text(QStringLiteral("zdy"), 50)
        .text(QStringLiteral("ywy"), 50)
        .text(QStringLiteral("fkfs"), 50)
        .texts({QStringLiteral("fkfs_bs"), QStringLiteral("szzh")})
        .text(QStringLiteral("fplx"), 50)
        .text(QStringLiteral("fplx_sl"))
        .text(QStringLiteral("fhfs"), 50)
        .text(QStringLiteral("dbfs"), 50)
        .text(QStringLiteral("djbz"), 500)
        .reals({QStringLiteral("pjje"), QStringLiteral("yf_je"), QStringLiteral("yh_zk"),
                QStringLiteral("yh_je")})
        .computedMoney(QStringLiteral("yfje"), arithmetic(QStringLiteral("pjje + yf_je - yh_je")))
        .reals({QStringLiteral("yifuje"), QStringLiteral("bcfk")})
        // The engines do not let one computed column read another, so yfje is spelled out.
        .computedMoney(QStringLiteral("sqje"),
                       arithmetic(QStringLiteral("pjje + yf_je - yh_je - yifuje")))
        .real(QStringLiteral("thcb"))
        .text(QStringLiteral("zvcode_dh"))
        .text(QStringLiteral("dh_bs"), 0, QStringLiteral("0"))
        .audit()
        .unique({QStringLiteral("oper_zv"), QStringLiteral("zvcode")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("zvdate")})
        .index(partyNamesIndex(QStringLiteral("gysmc")));
    return t;
}

// Purchase-side document lines, and reservation rows (no document number).
Table purchaseLines()
{
    Table t(QStringLiteral("StorageList"));
    t.id()
        .text(QStringLiteral("zvcode"))
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .text(QStringLiteral("zvdate"));
    partAttributes(t)
        .real(QStringLiteral("sl"))
        .reals(prices())
        .reals({QStringLiteral("kcsx"), QStringLiteral("kcxx")});
    amounts(t, QStringLiteral("sl"), {QStringLiteral("jhdj"), QStringLiteral("xsdj")})
        .integer(QStringLiteral("glid_kc"))
        .text(QStringLiteral("th_bs"))
        .real(QStringLiteral("sl_s"))
        .computed(QStringLiteral("sl_x"), arithmetic(QStringLiteral("sl - sl_s")))
        .texts({QStringLiteral("gysmc"), QStringLiteral("zvcode_dh")})
        .real(QStringLiteral("sl_r"))
        .computed(QStringLiteral("sl_w"), arithmetic(QStringLiteral("sl - sl_r")))
        .real(QStringLiteral("sl_b"))
        .bit(QStringLiteral("selected"), 0)
        .text(QStringLiteral("yd_rq"))
        .text(QStringLiteral("yd_bs"), 0, QStringLiteral("1"))
        .audit()
        .index({QStringLiteral("zvcode")})
        .index({QStringLiteral("glid_kc")});
    return t;
}

Table stocktakeHeaders()
{
    Table t(QStringLiteral("Stocktaking"));
    t.id()
        .texts({QStringLiteral("zvcode"), QStringLiteral("bs")})
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .texts({QStringLiteral("zvdate"), QStringLiteral("zvtime"), QStringLiteral("gxkc_bs")})
        .reals({QStringLiteral("zms"), QStringLiteral("zmje"), QStringLiteral("pds"),
                QStringLiteral("pdje")})
        .computed(QStringLiteral("yks"), arithmetic(QStringLiteral("pds - zms")))
        .computedMoney(QStringLiteral("ykje"), arithmetic(QStringLiteral("pdje - zmje")))
        .texts({QStringLiteral("pdy"), QStringLiteral("zdy"), QStringLiteral("zg"),
                QStringLiteral("bz")})
        .audit()
        .unique({QStringLiteral("oper_zv"), QStringLiteral("zvcode")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("zvdate")});
    return t;
}

Table stocktakeLines()
{
    Table t(QStringLiteral("StocktakingList"));
    t.id()
        .integer(QStringLiteral("glid_kc"))
        .texts({QStringLiteral("zvcode"), QStringLiteral("zvdate")});
    partAttributes(t)
        .reals({QStringLiteral("zms"), QStringLiteral("zmdj")})
        .computedMoney(QStringLiteral("zmje"), arithmetic(QStringLiteral("zms * zmdj")))
        .reals({QStringLiteral("pds"), QStringLiteral("pddj"), QStringLiteral("pdje")})
        .computed(QStringLiteral("yks"), arithmetic(QStringLiteral("pds - zms")))
        // Counted value minus book value; the book value zmje is itself computed, so spelled out.
        .computedMoney(QStringLiteral("ykje"), arithmetic(QStringLiteral("pdje - zms * zmdj")))
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .audit()
        .index({QStringLiteral("zvcode")})
        .index({QStringLiteral("glid_kc")});
    return t;
}

} // namespace

QList<Table> stock()
{
    const Table stockTable = stockRows();
    const Table headers = purchaseHeaders();
    const Table lines = purchaseLines();
    return {stockTable,
            stockPictures(),
            stockEdits(),
            stockMove(QStringLiteral("Stock_pjbs"), QStringLiteral("bssl"),
                      {QStringLiteral("bsrq"), QStringLiteral("pzr"), QStringLiteral("czy"),
                       QStringLiteral("bz")}),
            stockMove(QStringLiteral("Stock_pjtc"), QStringLiteral("trsl"),
                      {QStringLiteral("trck"), QStringLiteral("tcrq"), QStringLiteral("pzr"),
                       QStringLiteral("czy"), QStringLiteral("bz")},
                      // The stock row the quantity went into; NULL on records written before
                      // it was kept.
                      QStringLiteral("glid_kc_tr")),
            returnedParts(),
            stockSnapshots(stockTable),
            headers,
            lines,
            archive(QStringLiteral("StorageBack"), headers),
            archive(QStringLiteral("StorageListBack"), lines),
            stocktakeHeaders(),
            stocktakeLines()};
}

} // namespace schema::tables
