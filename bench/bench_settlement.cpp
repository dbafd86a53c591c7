// Settling a 50-line sales order (posting the stock, the header, the customer and the money
// account, in one transaction) on a database with 200,000 stock rows and 1,000,000 earlier
// sales lines, on SQLite (WAL journal, durable commits: synchronous=FULL) and PostgreSQL; then
// settling a 50-line purchase receipt on the same database under the moving-average price
// standard "JJ" with the full matching standard (every line received into the stock row it
// matches, the header, the supplier and the money account).
// Each run builds a fresh document (not timed), settles it (timed) and voids it again (not
// timed), so every run finds the same stock quantities (a receipt's void leaves the averaged
// cost prices, which changes nothing the settlement's work depends on). Beside the program's
// settlement, each run settles another such order with the bare engine (BareEngine: the same writes
// as the fewest plain statements in one transaction, on the same connection), so that both figures
// come from the same run and database. Prints the median, 95th percentile and minimum of both,
// their ratio, and on PostgreSQL the round trips of one settlement.
//
// Usage: bench_settlement [--stock N] [--lines N] [--runs N] [--folder DIR] [--reuse]
//                         [--pg "host=... port=... user=... password=..."]
// Without --pg the database is a SQLite file in --folder (a temporary folder by default).
// With --reuse an existing generated database of the same size is used again.

#include "BareEngine.h"
#include "BenchDatabase.h"
#include "Documents.h"
#include "Globals.h"
#include "Pinyin.h"
#include "ReceiptLines.h"
#include "ReceiptSettlement.h"
#include "SalesLines.h"
#include "Settlement.h"
#include "Sql.h"
#include "Wubi.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Besides sizing the generated history and both fresh documents, this fixes the 99 pieces that
// settlementOf and receiptSettlementOf write as a literal: quantities run 1, 2, 3, so 50 lines
// give 16 full rounds (96) plus 1 and 2. Changing it means working out both totals again.
constexpr int kLinesPerDocument = 50;
// Written into oper_zv of the generated rows and spliced between quotes into their SQL text, so it
// must not contain a single quote. The bare statements filter on g.ShopCode, which has to hold the
// same value for them to find these rows.
const QString kShop = QStringLiteral("@ZORVANE@");

// Prints a failure and hands back the outcome, so a call can stand directly in a condition.
bool report(const Status &s)
{
    if (!s)
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
    return s.ok();
}

// Fills a new database by letting the engine produce the rows itself, one INSERT ... SELECT per
// table over a numbered row source, so no row data crosses from the program.
bool generate(const QSqlDatabase &db, int stockRows, int lines)
{
    // Rounds up so that a last, partly filled document still gets its header: 1,000,000 lines give
    // 20,000 headers, 101 lines give 3, and 0 lines give none.
    const int documents = (lines + kLinesPerDocument - 1) / kLinesPerDocument;
    const QStringList statements = {
        bench::counter(stockRows) +
            QStringLiteral(
                "INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, ck, dw, sl, jhdj, xsdj, oper_zv) "
                "SELECT '0', 'P-' || i, '刹车片' || (i % 97), 'SCP' || (i % 97), '桑塔纳', '总仓', "
                "'个', 1000000, 10 + (i % 400), 25 + (i % 700), '") +
            kShop + QStringLiteral("' FROM n"),
        bench::counter(documents) +
            QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, zvtime, khmc, szzh, "
                           "fkfs, fkfs_bs, C_xsje, C_jkje, C_ysje, oper_zv) "
                           "SELECT 'XS-H-' || i, '0', '4', '2025-06-01', '9:00:00', '客户' || "
                           "(i % 500), '现金', '现金', '1', 1000, 1000, 1000, '") +
            kShop + QStringLiteral("' FROM n"),
        bench::counter(lines) +
            QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjbm, pjmc, sl, jhdj, xsdj, "
                           "kddj, kd_bs, sl_s, khmc, zvdate, oper_zv) "
                           "SELECT 'XS-H-' || (1 + (i - 1) / %1), 1 + (i * 7919) % %2, 'P-' || i, "
                           "'刹车片', 1 + i % 5, 10, 20, 20, '1', 1 + i % 5, '客户' || (i % 500), "
                           "'2025-06-01', '")
                .arg(kLinesPerDocument)
                .arg(stockRows) +
            kShop + QStringLiteral("' FROM n"),
        bench::counter(500) +
            QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, oper_zv) "
                           "SELECT '客户' || i, 'KH' || i, '") +
            kShop + QStringLiteral("' FROM n"),
        // The cash account, unless the new installation's first entries brought it.
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, zmje, oper_zv) SELECT '收支帐户', "
                       "'现金', 0, '") +
            kShop +
            QStringLiteral("' WHERE NOT EXISTS (SELECT 1 FROM DataDictionary WHERE lb = '收支帐户' "
                           "AND mc = '现金' AND oper_zv = '") +
            kShop + QStringLiteral("')"),
    };
    // Paired with the statements by position. A statement added above needs its label at the same
    // index, or the loop reads past the end of this array.
    const char *what[] = {"stock rows", "earlier headers", "earlier lines", "customers",
                          "money account"};
    // The statements run one at a time so that the time of each table can be shown; the first
    // failure ends the generation.
    for (int i = 0; i < statements.size(); ++i) {
        QElapsedTimer t;
        t.start();
        if (!report(sql::execAll(db, {statements[i]})))
            return false;
        std::fprintf(stderr, "  %s: %.1f s\n", what[i], t.elapsed() / 1000.0);
    }
    // Gathers planner statistics now that the tables are full. Without them the engine may choose
    // its plans for almost empty tables, and both figures would measure the wrong plan.
    return report(
        sql::execAll(db, {QStringLiteral("ANALYZE Stock"), QStringLiteral("ANALYZE Sales"),
                          QStringLiteral("ANALYZE SalesList")}));
}

// A 50-line order on stock rows spread over the table; returns its number.
QString buildOrder(const QSqlDatabase &db, const Globals &g, int stockRows, int run)
{
    // The model carries the document from reserving a number, through the lines filed under that
    // number, to the saved header; the steps below must keep this order.
    DocumentModel model(db, g, DocumentKind::SalesOrder);
    auto r = model.reserve();
    // Two different outcomes end here: the call itself failed and r holds an error, or it worked
    // but gave something other than Ready, which is printed as "refused".
    if (!r || *r != DocumentModel::Reserved::Ready) {
        std::fprintf(stderr, "reserve: %s\n",
                     qPrintable(r ? QStringLiteral("refused") : r.error()));
        // An empty number is the sign of failure that compare checks for before it starts the
        // timer.
        return QString();
    }
    for (int i = 0; i < kLinesPerDocument; ++i) {
        SalesLine line;
        line.glid_kc = 1 + (qint64(run * kLinesPerDocument + i) * 104729) % stockRows;
        line.pjbm = QStringLiteral("P-%1").arg(line.glid_kc);
        line.pjmc = QStringLiteral("刹车片");
        // The quantities and the price of 30 below make up the total in settlementOf; change them
        // together.
        line.sl = 1 + i % 3;
        line.jhdj = 12;
        line.xsdj = 30;
        line.kddj = 30;
        if (auto id = sales_line_add(db, g, model.number(), line); !id) {
            std::fprintf(stderr, "line: %s\n", qPrintable(id.error()));
            return QString();
        }
    }
    const DocumentParty party{QStringLiteral("客户7"), QStringLiteral("13800000000"),
                              QStringLiteral("张经理"), g.CurrentUserName};
    // Saved after the lines are in, with the same party that settlementOf passes on, so the
    // settlement updates a header that already exists.
    if (auto saved = model.saveHeader(party); !saved) {
        std::fprintf(stderr, "save: %s\n", qPrintable(saved.error()));
        return QString();
    }
    // The window keeps its lock while the settlement runs; the bench drops it afterwards.
    return model.number();
}

// Makes the one input that both sales_settle and bareSettle receive, so the two post the same
// amounts, party and account.
SettlementInput settlementOf(const QString &number, const Globals &g)
{
    SettlementInput in;
    in.zvcode = number;
    in.zvdate = g.today().toString(QStringLiteral("yyyy-MM-dd"));
    in.money.pjje = 99 * 30.0; // 50 lines of 1, 2, 3, 1, ... pieces (99 in all) at 30.00
    in.money.yf_je = 20;
    in.money.paymentFlag = QStringLiteral("1");
    // bareSettle reads yh_zk, yh_je and bcfk from this money, and nothing here assigns them
    // directly. Keep the call after the amounts above.
    in.money.setRate(0.95);
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    // Must name an account that DataDictionary holds under 收支帐户, as generate makes sure of. With
    // another name the balance update in bareSettle touches no row and the settlement is rolled
    // back.
    in.szzh = QStringLiteral("现金");
    in.party = {QStringLiteral("客户7"), QStringLiteral("13800000000"), QStringLiteral("张经理"),
                g.CurrentUserName};
    return in;
}

// The settlement's writes as plain statements: stock, lines, header, customer, money account
// and its journal, in one transaction.
bool bareSettle(BareEngine &bare, const Globals &g, const SettlementInput &in, const QString &wubi)
{
    const QString shop = g.ShopCode;
    const SettlementMoney &m = in.money;
    // Shared exit for a failing step: it returns false so that a step can simply return fail().
    // The message is printed before the rollback, which is itself another call on the engine.
    const auto fail = [&] {
        std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
        bare.rollback();
        return false;
    };
    if (!bare.begin())
        return fail();
    // The lines are summed per stock row first because UPDATE ... FROM applies one joined row to
    // each target. Two lines of 2 and 3 pieces on the same row must arrive as a single 5,
    // otherwise one of them would be lost.
    if (!bare.exec("UPDATE Stock SET sl = Stock.sl - m.q FROM (SELECT glid_kc, SUM(sl_x) AS q "
                   "FROM SalesList WHERE zvcode = $1 AND oper_zv = $2 GROUP BY glid_kc) AS m "
                   "WHERE Stock.id = m.glid_kc",
                   {in.zvcode, shop}))
        return fail();
    // Brings the lines to the state generate gives its earlier ones, kd_bs '1' with sl_s equal to
    // sl, and copies the customer and date onto them.
    if (!bare.exec("UPDATE SalesList SET kd_bs = '1', sl_s = sl, khmc = $1, zvdate = $2 "
                   "WHERE zvcode = $3 AND oper_zv = $4",
                   {in.party.name, in.zvdate, in.zvcode, shop}))
        return fail();
    // The values are bound by position and several are used more than once: $4, $5, $16 and $23
    // each fill two columns, $19 and $20 also serve the subqueries. Inserting a value in the
    // middle shifts the numbers after it. The two totals are summed inside the statement, which
    // spares a separate query.
    if (!bare.exec(
            "UPDATE Sales SET kd_bs = '4', zvdate = $1, zvtime = $2, szzh = $3, C_ysf_kd = $4, "
            "C_yh_kd = $5, khmc = $6, khmc_jm = $7, khmc_wbjm = $8, lxdh = $9, lxr = $10, "
            "fkfs = $11, fkfs_bs = $12, fhfs = $13, dbfs = $14, fplx = $15, fplx_sl = $16, "
            "ywy = $17, zdy = $18, C_jhje = (SELECT SUM(jhje) FROM SalesList WHERE zvcode = $19 "
            "AND oper_zv = $20), C_xsje = $21, C_kdje = (SELECT SUM(kdje) FROM SalesList WHERE "
            "zvcode = $19 AND oper_zv = $20), C_sl = $16, C_ysf = $4, C_yhl = $22, C_yh = $5, "
            "C_ysje = $23, C_jkje = $23, djbz = $24 WHERE oper_zv = $20 AND zvcode = $19",
            {in.zvdate,
             QTime::currentTime().toString(QStringLiteral("H:mm:ss")),
             in.szzh,
             m.yf_je,
             m.yh_je,
             in.party.name,
             pinyin_initials(in.party.name),
             wubi,
             in.party.phone,
             in.party.contact,
             in.fkfs,
             m.paymentFlag,
             in.fhfs,
             in.dbfs,
             in.fplx,
             in.fplx_sl,
             in.ywy,
             in.party.clerk,
             in.zvcode,
             shop,
             m.pjje,
             m.yh_zk,
             m.bcfk,
             in.djbz}))
        return fail();
    // ON CONFLICT DO NOTHING lets a customer that a unique rule already covers pass without an
    // error. On PostgreSQL a plain duplicate error would abort the whole transaction.
    if (!bare.exec("INSERT INTO Customer (khmc, khmc_jm, khmc_wbjm, lxr, lxdh, oper_zv, oper_no, "
                   "oper_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING",
                   {in.party.name, pinyin_initials(in.party.name), wubi, in.party.contact,
                    in.party.phone, shop, g.CurrentUserCode, g.CurrentUserName}))
        return fail();
    BareEngine::Rows account;
    // RETURNING hands back the account's id and new balance for the journal entry without a second
    // query. PostgreSQL needs the cast because its two-argument round exists for numeric, not for
    // double precision. Any row count but one, so a missing or doubled account, undoes the whole
    // settlement.
    if (!bare.exec(bare.postgres()
                       ? "UPDATE DataDictionary SET zmje = round(CAST(zmje + $1 AS numeric), 2) "
                         "WHERE lb = $2 AND mc = $3 AND oper_zv = $4 RETURNING id, zmje"
                       : "UPDATE DataDictionary SET zmje = round(zmje + $1, 2) "
                         "WHERE lb = $2 AND mc = $3 AND oper_zv = $4 RETURNING id, zmje",
                   {m.bcfk, "收支帐户", in.szzh, shop}, &account) ||
        account.size() != 1)
        return fail();
    // The entry stores the movement together with the balance after it: an account at 100.00 that
    // takes in 50.00 is journaled as je 50.00 and zmje 150.00. It must therefore follow the
    // account update.
    if (!bare.exec("INSERT INTO MoneyJournal (zh_id, mc, je, zmje, bz, oper_zv, oper_no, "
                   "oper_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                   {account[0][0].toLongLong(), in.szzh, m.bcfk, account[0][1].toDouble(),
                    QString(QStringLiteral("销售单结算 ") + in.zvcode), shop, g.CurrentUserCode,
                    g.CurrentUserName}))
        return fail();
    // A failed commit takes the same way out as a failed statement: message, rollback, false.
    return bare.commit() || fail();
}

// --- the purchase receipt ------------------------------------------------------------------

const QString kFullStandard =
    QStringLiteral("a.pjbm=b.pjbm and a.pjmc=b.pjmc and a.cx=b.cx and a.cd=b.cd and a.ck=b.ck "
                   "and a.oper_zv=b.oper_zv");

// A 50-line receipt of parts that are in stock (rows spread over the table, every line matching
// its row under the full standard); returns its number.
QString buildReceipt(const QSqlDatabase &db, const Globals &g, int stockRows, int run)
{
    // Same order of steps as in buildOrder, with a receipt in place of the order.
    DocumentModel model(db, g, DocumentKind::PurchaseReceipt);
    auto r = model.reserve();
    if (!r || *r != DocumentModel::Reserved::Ready) {
        std::fprintf(stderr, "reserve: %s\n",
                     qPrintable(r ? QStringLiteral("refused") : r.error()));
        return QString();
    }
    for (int i = 0; i < kLinesPerDocument; ++i) {
        const qint64 id = 1 + (qint64(run * kLinesPerDocument + i) * 7727) % stockRows;
        ReceiptLine line;
        line.pjbm = QStringLiteral("P-%1").arg(id);
        line.pjmc = QStringLiteral("刹车片%1").arg(id % 97);
        // Name, cx and ck repeat the expressions of the Stock insert in generate, and cd is given
        // in neither place. If one side changes alone, the lines no longer match their rows under
        // the full standard.
        line.cx = QStringLiteral("桑塔纳");
        line.ck = QStringLiteral("总仓");
        line.dw = QStringLiteral("个");
        // Quantity and the cost of 11 below lead to the total in receiptSettlementOf; change them
        // together.
        line.sl = 1 + i % 3;
        line.jhdj = 11;
        line.xsdj = 16.5;
        if (auto added = receipt_line_add(db, g, model.number(), line); !added) {
            std::fprintf(stderr, "line: %s\n", qPrintable(added.error()));
            return QString();
        }
    }
    const DocumentParty party{QStringLiteral("供应商7"), QStringLiteral("020-8888"),
                              QStringLiteral("陈经理"), g.CurrentUserName};
    if (auto saved = model.saveHeader(party); !saved) {
        std::fprintf(stderr, "save: %s\n", qPrintable(saved.error()));
        return QString();
    }
    return model.number();
}

ReceiptSettlementInput receiptSettlementOf(const QString &number, const Globals &g)
{
    // As with the sales order, receipt_settle and bareReceive are both given this input.
    ReceiptSettlementInput in;
    in.zvcode = number;
    in.zvdate = g.today().toString(QStringLiteral("yyyy-MM-dd"));
    in.money.pjje = 99 * 11.0; // 99 pieces at 11.00
    in.money.yf_je = 20;
    in.money.paymentFlag = QStringLiteral("1");
    // Comes after the amounts it is to work from; bareReceive takes bcfk, yh_zk and yh_je from the
    // result.
    in.money.recompute();
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    in.szzh = QStringLiteral("现金");
    in.party = {QStringLiteral("供应商7"), QStringLiteral("020-8888"), QStringLiteral("陈经理"),
                g.CurrentUserName};
    return in;
}

// The receipt settlement's writes as plain statements: the lines take their stock rows and are
// posted, the rows receive the summed quantities at the moving average, then header, supplier,
// money account and its journal, in one transaction.
bool bareReceive(BareEngine &bare, const Globals &g, const ReceiptSettlementInput &in,
                 const QString &wubi)
{
    const QString shop = g.ShopCode;
    const SettlementMoney &m = in.money;
    const auto fail = [&] {
        std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
        bare.rollback();
        return false;
    };
    if (!bare.begin())
        return fail();
    // Has to run before the stock update, which groups by the glid_kc filled in here. min(id)
    // settles on one row when several match, and a line without a match gets NULL. COALESCE makes
    // an absent cx or cd equal to an empty one, which a plain comparison with NULL would not.
    if (!bare.exec("UPDATE StorageList SET kd_bs = '1', zvdate = $1, sl_s = sl, glid_kc = "
                   "(SELECT min(s.id) FROM Stock s WHERE s.oper_zv = StorageList.oper_zv AND "
                   "s.pjbm = StorageList.pjbm AND s.pjmc = StorageList.pjmc AND "
                   "COALESCE(s.cx, '') = COALESCE(StorageList.cx, '') AND COALESCE(s.cd, '') = "
                   "COALESCE(StorageList.cd, '') AND s.ck = StorageList.ck) "
                   "WHERE zvcode = $2 AND oper_zv = $3 AND kd_bs = '0'",
                   {in.zvdate, in.zvcode, shop}))
        return fail();
    // The new cost is old value plus received value over the new quantity: 10 pieces worth 120
    // plus 5 worth 55 give 175 / 15 = 11.67. SET expressions read the row as it was before the
    // update, so jhdj still sees the old sl. If the quantities cancel out, say -3 and 3, the old
    // cost stays and the division by zero is avoided.
    if (!bare.exec(bare.postgres()
                       ? "UPDATE Stock SET jhdj = CASE WHEN Stock.sl + m.q = 0 THEN Stock.jhdj "
                         "ELSE round(CAST((Stock.jhje + m.v) / (Stock.sl + m.q) AS numeric), 2) "
                         "END, sl = Stock.sl + m.q FROM (SELECT glid_kc, SUM(sl) AS q, "
                         "SUM(jhje) AS v FROM StorageList WHERE zvcode = $1 AND oper_zv = $2 "
                         "GROUP BY glid_kc) AS m WHERE Stock.id = m.glid_kc"
                       : "UPDATE Stock SET jhdj = CASE WHEN Stock.sl + m.q = 0 THEN Stock.jhdj "
                         "ELSE round((Stock.jhje + m.v) / (Stock.sl + m.q), 2) END, "
                         "sl = Stock.sl + m.q FROM (SELECT glid_kc, SUM(sl) AS q, SUM(jhje) AS v "
                         "FROM StorageList WHERE zvcode = $1 AND oper_zv = $2 GROUP BY glid_kc) "
                         "AS m WHERE Stock.id = m.glid_kc",
                   {in.zvcode, shop}))
        return fail();
    // Bound by position like the sales header, with $19 filling both yifuje and bcfk. The total
    // comes from the input here, not from a sum over the lines.
    if (!bare.exec("UPDATE Storage SET kd_bs = '4', zvdate = $1, zvtime = $2, gysmc = $3, "
                   "gysmc_jm = $4, gysmc_wbjm = $5, dh = $6, lxr = $7, fkfs = $8, fkfs_bs = '0', "
                   "szzh = $9, fplx = $10, fplx_sl = '0', ywy = $11, zdy = $12, pjje = $13, "
                   "fhfs = $14, dbfs = $15, yf_je = $16, yh_zk = $17, yh_je = $18, yifuje = $19, "
                   "bcfk = $19, djbz = $20 WHERE oper_zv = $21 AND zvcode = $22",
                   {in.zvdate,
                    QTime::currentTime().toString(QStringLiteral("H:mm:ss")),
                    in.party.name,
                    pinyin_initials(in.party.name),
                    wubi,
                    in.party.phone,
                    in.party.contact,
                    in.fkfs,
                    in.szzh,
                    in.fplx,
                    in.ywy,
                    in.party.clerk,
                    m.pjje,
                    in.fhfs,
                    in.dbfs,
                    m.yf_je,
                    m.yh_zk,
                    m.yh_je,
                    m.bcfk,
                    in.djbz,
                    shop,
                    in.zvcode}))
        return fail();
    if (!bare.exec("INSERT INTO Supplier (khmc, khmc_jm, khmc_wbjm, lxr, lxdh, oper_zv, oper_no, "
                   "oper_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING",
                   {in.party.name, pinyin_initials(in.party.name), wubi, in.party.contact,
                    in.party.phone, shop, g.CurrentUserCode, g.CurrentUserName}))
        return fail();
    BareEngine::Rows account;
    // The mirror of the sales case: the payment leaves the account, so it is subtracted. The same
    // rule of exactly one row applies.
    if (!bare.exec(bare.postgres()
                       ? "UPDATE DataDictionary SET zmje = round(CAST(zmje - $1 AS numeric), 2) "
                         "WHERE lb = $2 AND mc = $3 AND oper_zv = $4 RETURNING id, zmje"
                       : "UPDATE DataDictionary SET zmje = round(zmje - $1, 2) "
                         "WHERE lb = $2 AND mc = $3 AND oper_zv = $4 RETURNING id, zmje",
                   {m.bcfk, "收支帐户", in.szzh, shop}, &account) ||
        account.size() != 1)
        return fail();
    // The amount is negated to agree with the balance beside it: 300.00 paid from 1000.00 is
    // journaled as -300.00 with 700.00 left.
    if (!bare.exec("INSERT INTO MoneyJournal (zh_id, mc, je, zmje, bz, oper_zv, oper_no, "
                   "oper_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                   {account[0][0].toLongLong(), in.szzh, -m.bcfk, account[0][1].toDouble(),
                    QString(QStringLiteral("入库单结算 ") + in.zvcode), shop, g.CurrentUserCode,
                    g.CurrentUserName}))
        return fail();
    return bare.commit() || fail();
}

// times must hold at least one value, because the result of min_element is dereferenced without a
// check.
void printFigures(const char *what, const QList<double> &times, const QString &note)
{
    std::printf("  %-8s median %7.2f ms   p95 %7.2f ms   min %7.2f ms   %s\n", what,
                bench::percentile(times, 0.5), bench::percentile(times, 0.95),
                *std::min_element(times.begin(), times.end()), qPrintable(note));
}

// The program and the bare engine take turns, each on a document of its own (`build`, with the
// run's number), timing `settle` (the program's settlement, or the bare one), then `undo` it.
// Prints the figures of both side by side.
bool compare(const QSqlDatabase &db, const QString &title, int runs,
             const std::function<QString(int run)> &build,
             const std::function<bool(const QString &number, bool program)> &settle,
             const std::function<Status(const QString &number)> &undo, const QString &bareNote)
{
    QList<double> times, bareTimes;
    qint64 trips = 0, statements = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternating inside each run lets slow changes, such as a warming cache or a growing
        // file, fall on both sides alike.
        for (const bool program : {true, false}) {
            // Gives the two sides neighbouring document numbers, so run 3 builds documents 6 and
            // 7, whose lines are numbered 300 to 349 and 350 to 399 and are spread over the stock
            // separately.
            const QString number = build(2 * run + (program ? 0 : 1));
            if (number.isEmpty())
                return false;
            // Taken before the timer starts, so that reading the counters is not part of the
            // figure.
            const sql::Traffic before = sql::traffic(db);
            QElapsedTimer t;
            t.start();
            // The time is noted right after this call, before the result is looked at. Anything
            // the settle callback does, including making its input, counts for both sides.
            const bool settled = settle(number, program);
            (program ? times : bareTimes) << t.nsecsElapsed() / 1e6;
            if (!settled)
                return false;
            if (program) {
                // Overwritten in each run, so the figures printed are those of the last
                // settlement, not an average. They are read before the undo adds its own traffic.
                trips = sql::traffic(db).roundTrips - before.roundTrips;
                statements = sql::traffic(db).statements - before.statements;
            }
            // The next document may only be built once this one is undone. TempTable is then
            // emptied completely, not just of this document's rows, so the bench needs the
            // database to itself.
            if (!report(undo(number)) ||
                !report(sql::execAll(db, {QStringLiteral("DELETE FROM TempTable")})))
                return false;
        }
    }
    const Engine engine = engineOf(db);
    std::printf("%s: %s, %d runs each\n", qPrintable(engineName(engine)), qPrintable(title), runs);
    // Round trips are shown for PostgreSQL alone, since SQLite runs inside the process and has no
    // server to travel to.
    printFigures("program", times,
                 engine == Engine::Postgres
                     ? QStringLiteral("%1 statements, %2 round trips").arg(statements).arg(trips)
                     : QStringLiteral("Qt's SQLite driver"));
    printFigures("bare", bareTimes, bareNote);
    // Medians of 12 ms and 8 ms give 1.50, meaning the program needs half as much time again as
    // the bare statements.
    std::printf("  ratio    %.2f (program median / bare median)\n",
                bench::percentile(times, 0.5) / bench::percentile(bareTimes, 0.5));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int stockRows = 200000;
    int lines = 1000000;
    bench::Options options;
    const bool parsed =
        bench::parseOptions(app.arguments(), options, [&](const QStringList &args, int i) {
            if (i + 1 >= args.size())
                return -1;
            if (args[i] == u"--stock")
                stockRows = args[i + 1].toInt();
            else if (args[i] == u"--lines")
                lines = args[i + 1].toInt();
            else
                return -1;
            return i + 1;
        });
    if (!parsed)
        return 2;
    // toInt yields 0 for text that is not a number, so "--stock abc" is stopped here too. The
    // check also protects the modulo by stockRows in the builders.
    if (stockRows < 1 || lines < 0) {
        std::fprintf(stderr, "--stock must be positive and --lines not negative\n");
        return 2;
    }

    // Declared before the database handle so that it is destroyed after it; the folder may hold
    // the SQLite file and is removed by the destructor.
    QTemporaryDir temp;
    const ServerParams params = bench::serverParams(options, temp.path());
    auto db = bench::generatedDatabase(
        params, QStringLiteral("bench_settle_%1_%2").arg(stockRows).arg(lines),
        QStringLiteral("bench"), options.reuse,
        [&](const QSqlDatabase &existing) {
            // An existing database counts as usable only with exactly the requested number of
            // lines. One left behind by a run that stopped between building and voiding has extra
            // lines and is turned down, as is one where the query fails. The stock size is covered
            // by the database name.
            auto n = sql::scalar(existing, QStringLiteral("SELECT count(*) FROM SalesList"));
            return n && n->toInt() == lines;
        },
        [&](const QSqlDatabase &fresh) { return generate(fresh, stockRows, lines); });
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return 1;
    }
    // Durable commits: WAL alone may lose the last commits on power loss.
    if (params.engine == Engine::Sqlite &&
        !report(sql::execAll(*db, {QStringLiteral("PRAGMA synchronous=FULL")})))
        return 1;

    Globals g;
    g.CurrentUserCode = QStringLiteral("B01");
    g.CurrentUserName = QStringLiteral("王芳");
    g.InstanceToken = QStringLiteral("bench");
    g.ComputerIP = QStringLiteral("127.0.0.1");
    g.setToday(QDate::currentDate());
    // These two parameters select the price and matching rules for receipt_settle. bareReceive has
    // the same rules written into its SQL, so a change here must be repeated there.
    g.parameters.insert(QStringLiteral("rkjg"), QStringLiteral("JJ"));
    g.parameters.insert(QStringLiteral("rkbz"), kFullStandard);

    // Looked up once, outside the timing, and handed to the bare side as a ready value. The name
    // has to be the one settlementOf uses.
    auto wubi = wubi_initials(*db, QStringLiteral("客户7"));
    if (!wubi) {
        std::fprintf(stderr, "%s\n", qPrintable(wubi.error()));
        return 1;
    }
    // Works on the native handle of the same connection, so its transactions and the program's
    // must not overlap; compare runs them strictly in turn.
    BareEngine bare(*db);
    if (!bare.valid()) {
        std::fprintf(stderr, "no native handle for the bare baseline\n");
        return 1;
    }

    const bool pg = params.engine == Engine::Postgres;
    const auto bareNote = [pg](int statements) {
        // One arg() call fills both places, because it replaces every occurrence of the
        // lowest-numbered marker: 8 becomes "8 statements, 8 round trips (libpq)".
        return pg ? QStringLiteral("%1 statements, %1 round trips (libpq)").arg(statements)
                  : QStringLiteral("%1 statements (sqlite3 C API)").arg(statements);
    };

    // The sales order.
    const QString sales = QStringLiteral("settling a %1-line order").arg(kLinesPerDocument);
    const bool salesDone = compare(
        *db, sales, options.runs, [&](int run) { return buildOrder(*db, g, stockRows, run); },
        [&](const QString &number, bool program) {
            // Built here for whichever side runs, so this small cost is in both figures.
            const SettlementInput in = settlementOf(number, g);
            if (!program)
                return bareSettle(bare, g, in, *wubi);
            return report(Status::from(sales_settle(*db, g, in)));
        },
        // Put the stock back and drop the order, so that every run finds the same database.
        [&](const QString &number) { return DocumentModel::voidSalesDocument(*db, g, number); },
        bareNote(8));
    if (!salesDone)
        return 1;

    // The purchase receipt, the same way.
    auto supplierWubi = wubi_initials(*db, QStringLiteral("供应商7"));
    if (!supplierWubi) {
        std::fprintf(stderr, "%s\n", qPrintable(supplierWubi.error()));
        return 1;
    }
    const QString receipt =
        QStringLiteral("receiving a %1-line receipt under \"JJ\"").arg(kLinesPerDocument);
    const bool receiptDone = compare(
        *db, receipt, options.runs, [&](int run) { return buildReceipt(*db, g, stockRows, run); },
        [&](const QString &number, bool program) {
            const ReceiptSettlementInput in = receiptSettlementOf(number, g);
            if (!program)
                return bareReceive(bare, g, in, *supplierWubi);
            auto settled = receipt_settle(*db, g, in);
            // A settlement that succeeds but posts fewer than the 50 lines has done less work than
            // the one being measured, so it ends the bench with an error.
            if (settled && settled->posted != kLinesPerDocument)
                return report(
                    Status::failure(QStringLiteral("%1 lines received").arg(settled->posted)));
            return report(Status::from(settled));
        },
        // Take the quantities back out and drop the receipt.
        [&](const QString &number) { return DocumentModel::voidPurchaseDocument(*db, g, number); },
        bareNote(6));
    if (!receiptDone)
        return 1;
    *db = QSqlDatabase();
    // db gives up its handle first because Qt expects no copies of a connection to remain when it
    // is removed by name.
    connection::close(QStringLiteral("bench"));
    return 0;
}
