#include "SchemaTables.h"

namespace schema::tables {
namespace {

// Sales-side document headers: orders (XS), pre-sales (YS), quotations (BJ), transfers out (DB)
// and returns (XT).
Table salesHeaders()
{
    Table t(QStringLiteral("Sales"));
    t.id()
        .text(QStringLiteral("zvcode"), 50)
        .text(QStringLiteral("bs"))
        .text(QStringLiteral("kd_bs"), 1, QStringLiteral("0"))
        .text(QStringLiteral("zvdate"), 10)
        .text(QStringLiteral("zvtime"), 8)
        .text(QStringLiteral("khmc"), 100)
        .texts({QStringLiteral("khmc_jm"), QStringLiteral("khmc_wbjm")})
        .text(QStringLiteral("lxdh"), 50)
        .text(QStringLiteral("lxr"), 50)
        .text(QStringLiteral("zdy"), 50)
        .text(QStringLiteral("fkfs"), 50)
        .text(QStringLiteral("fkfs_bs"))
        .text(QStringLiteral("fplx"), 50)
        .real(QStringLiteral("fplx_sl"))
        .text(QStringLiteral("szzh"))
        .text(QStringLiteral("ywy"), 50)
        .text(QStringLiteral("fhfs"), 50)
        .text(QStringLiteral("dbfs"), 50)
        .text(QStringLiteral("djbz"), 500)
        .reals({QStringLiteral("C_xsje"), QStringLiteral("C_kdje"), QStringLiteral("C_jhje"),
                QStringLiteral("C_sl"), QStringLiteral("C_ysf"), QStringLiteral("C_ysf_kd"),
                QStringLiteral("C_yhl"), QStringLiteral("C_yh"), QStringLiteral("C_yh_kd"),
                QStringLiteral("C_jkje"), QStringLiteral("C_ysje")})
        // Receivable: parts plus freight minus discount, at sales and at billing prices. The
        // engines do not let one computed column read another, so C_sq and C_lr spell C_sfje out.
        .computedMoney(QStringLiteral("C_sfje"),
                       arithmetic(QStringLiteral("C_xsje + C_ysf - C_yh")))
        .computedMoney(QStringLiteral("C_sfje_kd"),
                       arithmetic(QStringLiteral("C_kdje + C_ysf_kd - C_yh_kd")))
        .computedMoney(QStringLiteral("C_sq"),
                       arithmetic(QStringLiteral("C_xsje + C_ysf - C_yh - C_ysje")))
        .computedMoney(QStringLiteral("C_lr"),
                       arithmetic(QStringLiteral("C_xsje + C_ysf - C_yh - C_jhje")))
        .text(QStringLiteral("hkrq"), 25)
        .text(QStringLiteral("hkrq_bs"), 0, QStringLiteral("0"))
        .text(QStringLiteral("zvcode_bj"))
        .text(QStringLiteral("bj_bs"), 0, QStringLiteral("0"))
        .audit()
        .unique({QStringLiteral("oper_zv"), QStringLiteral("zvcode")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("zvdate")})
        .index(partyNamesIndex(QStringLiteral("khmc")));
    return t;
}

Table salesLines()
{
    const QStringList linePrices = {QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                                    QStringLiteral("kddj")};
    Table t(QStringLiteral("SalesList"));
    t.id()
        .text(QStringLiteral("zvcode"))
        .integer(QStringLiteral("glid_kc"))
        .texts({QStringLiteral("zvcode_bj"), QStringLiteral("th_bs")});
    partAttributes(t).real(QStringLiteral("sl")).reals(linePrices);
    amounts(t, QStringLiteral("sl"), linePrices)
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .real(QStringLiteral("sl_s"))
        // What the next posting still moves. Return lines disposed of as returned to the
        // supplier, broken or defective ("1" to "3") do not go back into stock, so they move
        // nothing.
        .computed(QStringLiteral("sl_x"),
                  QStringLiteral("CASE WHEN th_bs IN ('1','2','3') THEN 0 ELSE ") +
                      arithmetic(QStringLiteral("sl - sl_s")) + QStringLiteral(" END"))
        .texts({QStringLiteral("khmc"), QStringLiteral("zvdate")})
        .real(QStringLiteral("sl_r"))
        .computed(QStringLiteral("sl_w"), arithmetic(QStringLiteral("sl - sl_r")))
        .reals({QStringLiteral("sl_b"), QStringLiteral("sl_th"), QStringLiteral("C_sl")})
        .audit()
        .index({QStringLiteral("zvcode")})
        .index({QStringLiteral("glid_kc")});
    return t;
}

// Parts fetched from an outside supplier while selling them; the surplus (fetched minus sold)
// is later put into stock at the cost price.
Table urgentParts()
{
    Table t(QStringLiteral("UrgentFiles"));
    t.id()
        .texts({QStringLiteral("zvcode"), QStringLiteral("pjbm"), QStringLiteral("pjmc"),
                QStringLiteral("pjmc_jm"), QStringLiteral("pjmc_wbjm"), QStringLiteral("cx"),
                QStringLiteral("cd"), QStringLiteral("dw"), QStringLiteral("pjgg"),
                QStringLiteral("pjbz"), QStringLiteral("hw"), QStringLiteral("ck_jj"),
                QStringLiteral("ck")})
        .reals({QStringLiteral("sl"), QStringLiteral("rksl")})
        .computed(QStringLiteral("sl_x"), arithmetic(QStringLiteral("rksl - sl")))
        .reals({QStringLiteral("xsdj"), QStringLiteral("jhdj")})
        .computedMoney(QStringLiteral("jhje"), arithmetic(QStringLiteral("(rksl - sl) * jhdj")))
        .computedMoney(QStringLiteral("xsje"), arithmetic(QStringLiteral("sl * xsdj")))
        .texts({QStringLiteral("fkfs"), QStringLiteral("szzh"), QStringLiteral("nhrq"),
                QStringLiteral("nhr"), QStringLiteral("gysmc")})
        .text(QStringLiteral("rk_bs"), 0, QStringLiteral("0"))
        .text(QStringLiteral("kd_bs"), 0, QStringLiteral("0"))
        .audit()
        .index({QStringLiteral("zvcode")});
    return t;
}

// Every line joined to its header by number and shop. The view has every line column and every
// header column; where both have a column, the line's value is shown, except for the columns in
// `headerWins`, whose header value is what the lists filter and show (the business date and the
// party: the line copies of those are only written at posting). The header's state is shown as
// `header_kd_bs` beside the line's own `kd_bs`.
View linesWithHeader(const QString &name, const Table &lines, const Table &header,
                     const QStringList &headerWins)
{
    const auto wins = [&](const QString &column) {
        return headerWins.contains(column, Qt::CaseInsensitive);
    };
    QStringList columns;
    for (const Column &c : lines.columns())
        if (!wins(c.name))
            columns << QStringLiteral("l.") + c.name;
    for (const Column &c : header.columns()) {
        if (wins(c.name) || !lines.has(c.name))
            columns << QStringLiteral("h.") + c.name;
        else if (c.name == QStringLiteral("kd_bs"))
            columns << QStringLiteral("h.kd_bs AS header_kd_bs");
    }
    return {name, QStringLiteral("SELECT ") + columns.join(QStringLiteral(",\n    ")) +
                      QStringLiteral("\nFROM ") + lines.name() + QStringLiteral(" l\nINNER JOIN ") +
                      header.name() +
                      QStringLiteral(" h ON h.zvcode = l.zvcode AND h.oper_zv = l.oper_zv")};
}

} // namespace

QList<Table> sales()
{
    const Table headers = salesHeaders();
    const Table lines = salesLines();
    return {headers, lines, archive(QStringLiteral("SalesBack"), headers),
            archive(QStringLiteral("SalesListBack"), lines), urgentParts()};
}

QList<View> views()
{
    const QList<Table> purchase = stock();
    return {
        linesWithHeader(QStringLiteral("V_Sales_SalesList_inner"), salesLines(), salesHeaders(),
                        {QStringLiteral("zvdate"), QStringLiteral("khmc")}),
        linesWithHeader(QStringLiteral("V_Storage_StorageList_inner"),
                        named(purchase, QStringLiteral("StorageList")),
                        named(purchase, QStringLiteral("Storage")),
                        {QStringLiteral("zvdate"), QStringLiteral("gysmc")}),
        // Every document number of every kind: while one exists, the numbering cannot change.
        {QStringLiteral("V_ZVCODE"),
         QStringLiteral(
             "SELECT zvcode, oper_zv FROM Sales\nUNION ALL\nSELECT zvcode, oper_zv FROM Storage\n"
             "UNION ALL\nSELECT zvcode, oper_zv FROM Stocktaking")},
    };
}

} // namespace schema::tables
