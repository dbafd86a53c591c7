/*
 * Looks for rows of an account-set database that contradict each other and turns them into a
 * printable report. checkAccountSet() resolves a set name to a database, opens it and passes the
 * connection to check(), which runs the functions listed in rules() in turn. These query for
 * offending rows: whenRows() makes one Violation of a non-empty result, and gather() joins the
 * look-ups of a rule that needs several. An empty list means the rule holds; a failed Result means
 * a query could not be run, and it ends the whole check. The rules themselves only read.
 */
#include "IntegrityCheck.h"

#include "Connection.h"
#include "Dialect.h"
#include "Schema.h"
#include "Sql.h"
#include "TData.h"

#include <QSqlRecord>

namespace integrity {
namespace {

using Found = Result<QList<Violation>>;

// The rows of a statement, each as "name=value" pairs joined by ", ".
Result<QStringList> rowTexts(const QSqlDatabase &db, const QString &statement,
                             const QVariantList &values = {})
{
    auto q = sql::exec(db, statement, values);
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList rows;
    while (q->next()) {
        const QSqlRecord r = q->record();
        QStringList fields;
        // Field names are lower-cased so that the text does not depend on the case in which the
        // driver returns them. NULL is spelled out because toString() would make it look like an
        // empty text: a row with id 7 and no shop reads "id=7, oper_zv=NULL".
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            fields << r.fieldName(i).toLower() + u'=' +
                          (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << fields.join(QStringLiteral(", "));
    }
    return rows;
}

// One violation when the statement finds rows: `text`, with the rows found.
Found whenRows(const QSqlDatabase &db, const QString &rule, const QString &text,
               const QString &statement, const QVariantList &values = {})
{
    // The statement has to select the bad rows, since any row it returns counts as a breach.
    // However many rows come back, they form a single violation: 40 orphan lines give one entry
    // with 40 row texts.
    auto rows = rowTexts(db, statement, values);
    if (!rows)
        return Found::failure(rows.error());
    if (rows->isEmpty())
        return QList<Violation>();
    return QList<Violation>{{rule, text, *rows}};
}

// Runs several look-ups of one rule and gathers what they find.
Found gather(const QList<std::function<Found()>> &lookups)
{
    // The look-ups run here, in list order, and not when they are put in the list. The first one
    // that fails ends the run, and the violations gathered before it are dropped in favour of its
    // error.
    QList<Violation> all;
    for (const auto &lookup : lookups) {
        auto found = lookup();
        if (!found)
            return found;
        all += *found;
    }
    return all;
}

// Name of the table's first column of type Id, used to show and sort the offending rows. A table
// without such a column falls back to "id", so it must then really have a column of that name.
QString idColumn(const schema::Table &t)
{
    for (const schema::Column &c : t.columns())
        if (c.type == schema::Type::Id)
            return c.name;
    return QStringLiteral("id");
}

// --- computed columns ------------------------------------------------------------------------

// Every computed column holds what its expression gives for the row's inputs. A database made
// or upgraded by an older program (an unrounded amount, a changed rule) shows here.
Found computedColumns(const QSqlDatabase &db)
{
    const Engine engine = engineOf(db);
    // The look-ups hold `db` and the table by reference, so both have to outlive the gather() call
    // at the end. The column is copied into each lambda.
    QList<std::function<Found()>> lookups;
    for (const schema::Table &t : schema::current().tables) {
        for (const schema::Column &c : t.columns()) {
            if (!c.isGenerated())
                continue;
            lookups << [&db, &t, c, engine]() -> Found {
                // The expression is generated for the engine in use and put in brackets, because
                // it is pasted next to <> and IS NULL below, where its own operators could
                // otherwise bind differently.
                const QString expected = u'(' + schema::generatedExpression(c, engine) + u')';
                // The document number is added to the output only for tables that have a zvcode
                // column; selecting it elsewhere would make the statement fail.
                const QString number =
                    t.has(QStringLiteral("zvcode")) ? QStringLiteral(", zvcode") : QString();
                // A plain <> gives NULL, not true, when one side is NULL, so the second condition
                // compares the NULL-ness of both sides. Stored 12.50 against expected 12.50
                // passes, 12.504 against 12.50 is listed, NULL against 12.50 is listed, and NULL
                // on both sides passes.
                return whenRows(db, QStringLiteral("computed"),
                                QStringLiteral("%1.%2 与其计算式不符").arg(t.name(), c.name),
                                QStringLiteral("SELECT ") + idColumn(t) + number +
                                    QStringLiteral(", ") + c.name + QStringLiteral(", ") +
                                    expected + QStringLiteral(" AS expected FROM ") + t.name() +
                                    QStringLiteral(" WHERE ") + c.name + QStringLiteral(" <> ") +
                                    expected + QStringLiteral(" OR (") + c.name +
                                    QStringLiteral(" IS NULL) <> (") + expected +
                                    QStringLiteral(" IS NULL) ORDER BY ") + idColumn(t));
            };
        }
    }
    return gather(lookups);
}

// --- money accounts ---------------------------------------------------------------------------

// Every money account's book balance is its opening balance plus what its journal booked.
Found moneyAccounts(const QSqlDatabase &db)
{
    // Sum of je over the journal rows of the account in the outer query's row d. COALESCE makes an
    // account without journal rows count as 0; SUM alone would give NULL there and spoil the
    // subtraction. The text is used twice, once to show the sum and once to test it, so it must
    // stay free of bound values.
    const QString journal =
        QStringLiteral("(SELECT COALESCE(SUM(j.je), 0) FROM MoneyJournal j WHERE j.zh_id = d.id)");
    // With an opening balance of 100 and journal rows of 30 and -10, zmje has to be 120; a stored
    // 125 leaves a difference of 5 and the account is listed. A missing opening balance counts as
    // 0. The test for a non-zero difference is left to the dialect. The one placeholder limits the
    // check to dictionary rows of the money-account kind, as DataDictionary is filtered by lb.
    return whenRows(
        db, QStringLiteral("money-accounts"),
        QStringLiteral("收支帐户的帐面余额不等于期初金额加记帐合计"),
        QStringLiteral("SELECT d.id, d.mc, d.oper_zv, d.zmje, d.qcje, ") + journal +
            QStringLiteral(" AS booked FROM DataDictionary d WHERE d.lb = ? AND ") +
            dialect::moneyNonZeroSql(QStringLiteral("d.zmje - COALESCE(d.qcje, 0) - ") + journal) +
            QStringLiteral(" ORDER BY d.id"),
        {QStringLiteral("收支帐户")});
}

// --- lines and headers ------------------------------------------------------------------------

struct DocumentTables
{
    const char *header;
    const char *lines;
    const char *prefixes; // the number prefixes of the header table, as an SQL list
};

// The header and line table pairs that orphanLines() and states() loop over, so a pair added here
// is covered by both. The prefixes are pasted into an IN list as they stand and therefore carry
// their own SQL quotes.
const QList<DocumentTables> &documentTables()
{
    static const QList<DocumentTables> t = {
        {"Sales", "SalesList", "'XS', 'YS', 'BJ', 'DB', 'XT'"},
        {"Storage", "StorageList", "'RK', 'DH', 'RD', 'RT'"},
        {"Stocktaking", "StocktakingList", "'PD'"},
    };
    return t;
}

// Every document line has its header (purchase reservation rows carry no number).
Found orphanLines(const QSqlDatabase &db)
{
    QList<std::function<Found()>> lookups;
    for (const DocumentTables &d : documentTables()) {
        const QString header = QString::fromLatin1(d.header);
        const QString lines = QString::fromLatin1(d.lines);
        // Header and line names are copied into the lambda because they are locals of the loop
        // body and would be gone when gather() runs it. A header matches only if number and shop
        // both agree: a line XS1 of shop A is still an orphan when XS1 exists only for shop B.
        // Lines whose number is NULL or empty are left out.
        lookups << [&db, header, lines]() -> Found {
            return whenRows(
                db, QStringLiteral("orphan-lines"),
                QStringLiteral("%1 中有明细没有表头(%2)").arg(lines, header),
                QStringLiteral("SELECT l.id, l.zvcode, l.oper_zv FROM ") + lines +
                    QStringLiteral(" l WHERE COALESCE(l.zvcode, '') <> '' AND NOT EXISTS "
                                   "(SELECT 1 FROM ") +
                    header +
                    QStringLiteral(" h WHERE h.zvcode = l.zvcode AND h.oper_zv = l.oper_zv) "
                                   "ORDER BY l.id"));
        };
    }
    return gather(lookups);
}

// --- states -----------------------------------------------------------------------------------

// Header and line states, disposals and number prefixes within their domains; no posted line on
// a document that was never settled.
Found states(const QSqlDatabase &db)
{
    const QString rule = QStringLiteral("states");
    // Thirteen look-ups are collected: four each for Sales and Storage, three for Stocktaking, and
    // two for the disposal marks of return lines.
    QList<std::function<Found()>> lookups;
    for (const DocumentTables &d : documentTables()) {
        const QString header = QString::fromLatin1(d.header);
        const QString lines = QString::fromLatin1(d.lines);
        const QString prefixes = QString::fromLatin1(d.prefixes);
        // NULL is tested on its own because NULL NOT IN (...) is NULL, which WHERE treats as no
        // match; without it a header with no state would go unnoticed.
        lookups << [&db, rule, header]() -> Found {
            return whenRows(db, rule,
                            QStringLiteral("%1 的单据状态 kd_bs 不在 0 到 4 之内").arg(header),
                            QStringLiteral("SELECT zvcode, oper_zv, kd_bs FROM ") + header +
                                QStringLiteral(" WHERE kd_bs IS NULL OR kd_bs NOT IN "
                                               "('0', '1', '2', '3', '4') ORDER BY zvcode"));
        };
        // The first two characters of the number decide where a document belongs. A number
        // starting with RK is accepted in Storage but listed when found in Sales.
        lookups << [&db, rule, header, prefixes]() -> Found {
            return whenRows(db, rule, QStringLiteral("%1 中有不属于此表的业务单号").arg(header),
                            QStringLiteral("SELECT zvcode, oper_zv FROM ") + header +
                                QStringLiteral(" WHERE zvcode IS NULL OR substr(zvcode, 1, 2) "
                                               "NOT IN (") +
                                prefixes + QStringLiteral(") ORDER BY zvcode"));
        };
        lookups << [&db, rule, lines]() -> Found {
            return whenRows(db, rule, QStringLiteral("%1 的过帐标记 kd_bs 不是 0 或 1").arg(lines),
                            QStringLiteral("SELECT id, zvcode, kd_bs FROM ") + lines +
                                QStringLiteral(" WHERE kd_bs IS NULL OR kd_bs NOT IN ('0', '1') "
                                               "ORDER BY id"));
        };
        // Stocktaking leaves the loop here, so its lines are not compared with the state of their
        // header. Look-ups meant for all three table pairs have to be added above this point.
        if (header == u"Stocktaking")
            continue;
        // Header states 0 and 1 count as not settled, so a line with mark 1 under such a header is
        // listed. The inner join skips lines without a header; those are the business of
        // orphanLines().
        lookups << [&db, rule, header, lines]() -> Found {
            return whenRows(
                db, rule, QStringLiteral("未结算的单据中有已过帐的明细(%1)").arg(lines),
                QStringLiteral("SELECT l.id, l.zvcode, h.kd_bs AS header_kd_bs FROM ") + lines +
                    QStringLiteral(" l INNER JOIN ") + header +
                    QStringLiteral(" h ON h.zvcode = l.zvcode AND h.oper_zv = l.oper_zv WHERE "
                                   "l.kd_bs = '1' AND h.kd_bs IN ('0', '1') ORDER BY l.id"));
        };
    }
    // Unlike the kd_bs checks, an empty or NULL mark is accepted here, since COALESCE maps both to
    // '' and '' is in the list. Only a value such as '4' is reported.
    lookups << [&db, rule]() -> Found {
        return whenRows(db, rule, QStringLiteral("退货明细的处理方式 th_bs 不在 0 到 3 之内"),
                        QStringLiteral("SELECT id, zvcode, th_bs FROM SalesList WHERE "
                                       "COALESCE(th_bs, '') NOT IN ('', '0', '1', '2', '3') "
                                       "ORDER BY id"));
    };
    lookups << [&db, rule]() -> Found {
        return whenRows(db, rule, QStringLiteral("入库退货明细的处理方式 th_bs 不在 0 到 3 之内"),
                        QStringLiteral("SELECT id, zvcode, th_bs FROM StorageList WHERE "
                                       "COALESCE(th_bs, '') NOT IN ('', '0', '1', '2', '3') "
                                       "ORDER BY id"));
    };
    return gather(lookups);
}

// --- numbers ----------------------------------------------------------------------------------

// A document number names one document of one shop, across every document table.
Found duplicateNumbers(const QSqlDatabase &db)
{
    // Rows are grouped by number and shop together, so the same number in two shops is no
    // duplicate. A number that occurs in two document tables gives one row with times = 2,
    // provided the view V_ZVCODE lists both.
    return whenRows(db, QStringLiteral("duplicate-numbers"), QStringLiteral("业务单号重复"),
                    QStringLiteral("SELECT zvcode, oper_zv, count(*) AS times FROM V_ZVCODE "
                                   "GROUP BY zvcode, oper_zv HAVING count(*) > 1 ORDER BY zvcode"));
}

// --- posted quantities -----------------------------------------------------------------------

// A posted sales line recorded what it moved (sl_s = sl, the quantity a void puts back); a line
// not posted moved nothing; a settled return line kept out of stock is in the returned-parts
// register once.
Found postedQuantities(const QSqlDatabase &db)
{
    const QString rule = QStringLiteral("posted-quantities");
    // These lambdas may capture everything by reference because gather() runs them before this
    // function returns.
    return gather({
        [&]() -> Found {
            // NULL counts as 0 on both sides, so a posted line with neither quantity passes, while
            // sl = 5 with sl_s = 3 or NULL is listed. There is no filter on the number prefix:
            // posted lines of all sales kinds, returns included, must agree.
            return whenRows(db, rule, QStringLiteral("已过帐明细的出库数量 sl_s 不等于数量 sl"),
                            QStringLiteral("SELECT id, zvcode, glid_kc, sl, sl_s FROM SalesList "
                                           "WHERE kd_bs = '1' AND COALESCE(sl_s, 0) <> "
                                           "COALESCE(sl, 0) ORDER BY id"));
        },
        [&]() -> Found {
            return whenRows(db, rule, QStringLiteral("未过帐明细的出库数量 sl_s 不为零"),
                            QStringLiteral("SELECT id, zvcode, glid_kc, sl, sl_s FROM SalesList "
                                           "WHERE kd_bs = '0' AND COALESCE(sl_s, 0) <> 0 "
                                           "ORDER BY id"));
        },
        [&]() -> Found {
            // Looks at return lines (XT) with disposal 1, 2 or 3 under a header in state 2, 3 or
            // 4, and counts their StockBack rows. Both 0 and 2 are breaches, and the count is
            // shown as "registered". The number is compared as well as the line id because
            // StockBack is also matched against StorageList below, where a line can have the same
            // id.
            return whenRows(
                db, rule, QStringLiteral("已结算的退货明细(不归库)在退货登记中不是恰好一行"),
                QStringLiteral(
                    "SELECT l.id, l.zvcode, l.th_bs, (SELECT count(*) FROM StockBack b WHERE "
                    "b.glid = l.id AND b.zvcode = l.zvcode) AS registered FROM SalesList l "
                    "INNER JOIN Sales h ON h.zvcode = l.zvcode AND h.oper_zv = l.oper_zv "
                    "WHERE substr(l.zvcode, 1, 2) = 'XT' AND l.th_bs IN ('1', '2', '3') AND "
                    "h.kd_bs IN ('2', '3', '4') AND (SELECT count(*) FROM StockBack b WHERE "
                    "b.glid = l.id AND b.zvcode = l.zvcode) <> 1 ORDER BY l.id"));
        },
        // Purchase returns: a posted line moved its quantity with disposal "0", nothing
        // otherwise; every settled line kept out of stock is registered once.
        [&]() -> Found {
            // The expected quantity depends on the disposal. For a posted line with sl = 4,
            // disposal '0', empty or NULL expects sl_s = 4, while '1', '2' or '3' expects 0. Only
            // RT numbers are checked, so other kinds of Storage line may hold anything in sl_s.
            return whenRows(
                db, rule, QStringLiteral("入库退货已过帐明细的出库数量 sl_s 与处理方式不符"),
                QStringLiteral("SELECT id, zvcode, th_bs, sl, sl_s FROM StorageList WHERE "
                               "substr(zvcode, 1, 2) = 'RT' AND kd_bs = '1' AND "
                               "COALESCE(sl_s, 0) <> CASE WHEN COALESCE(th_bs, '') IN ('1', '2', "
                               "'3') THEN 0 ELSE COALESCE(sl, 0) END ORDER BY id"));
        },
        [&]() -> Found {
            return whenRows(
                db, rule, QStringLiteral("已结算的入库退货明细(不归库)在退货登记中不是恰好一行"),
                QStringLiteral(
                    "SELECT l.id, l.zvcode, l.th_bs FROM StorageList l INNER JOIN Storage h ON "
                    "h.zvcode = l.zvcode AND h.oper_zv = l.oper_zv WHERE substr(l.zvcode, 1, 2) "
                    "= 'RT' AND l.th_bs IN ('1', '2', '3') AND h.kd_bs IN ('2', '3', '4') AND "
                    "(SELECT count(*) FROM StockBack b WHERE b.glid = l.id AND b.zvcode = "
                    "l.zvcode) <> 1 ORDER BY l.id"));
        },
        // An urgent part marked as put into stock had its surplus posted, in the same
        // transaction, and a surplus is posted only once it is marked.
        [&]() -> Found {
            // A missing mark counts as '0', so NULL beside '0' agrees, and NULL beside '1' is
            // listed.
            return whenRows(db, rule,
                            QStringLiteral("急件的入库标记 rk_bs 与过帐标记 kd_bs 不一致"),
                            QStringLiteral("SELECT id, zvcode, rk_bs, kd_bs FROM UrgentFiles "
                                           "WHERE COALESCE(rk_bs, '0') <> COALESCE(kd_bs, '0') "
                                           "ORDER BY id"));
        },
    });
}

// --- damage and warehouse transfer ------------------------------------------------------------

// A damage or transfer record took a positive quantity and carries its kind's code; a transfer
// record that keeps its receiving row names another row than its source.
Found stockMoves(const QSqlDatabase &db)
{
    const QString rule = QStringLiteral("stock-moves");
    return gather({
        [&]() -> Found {
            // A missing quantity is turned into 0 and so fails the test for a positive one. The
            // separate NULL test on zvcode is needed because NULL <> 'BS' is not true in SQL.
            return whenRows(db, rule, QStringLiteral("报损记录的数量不是正数或类别不是 BS"),
                            QStringLiteral("SELECT id, zvcode, glid_kc, bssl FROM Stock_pjbs "
                                           "WHERE COALESCE(bssl, 0) <= 0 OR zvcode IS NULL OR "
                                           "zvcode <> 'BS' ORDER BY id"));
        },
        [&]() -> Found {
            // A record with no receiving row passes the last condition, since comparing a NULL
            // glid_kc_tr with glid_kc gives NULL. Only a transfer whose source and target are the
            // same row is caught by it.
            return whenRows(db, rule,
                            QStringLiteral("调仓记录的数量不是正数、类别不是 TC 或调入到原库存"),
                            QStringLiteral("SELECT id, zvcode, glid_kc, glid_kc_tr, trsl FROM "
                                           "Stock_pjtc WHERE COALESCE(trsl, 0) <= 0 OR zvcode "
                                           "IS NULL OR zvcode <> 'TC' OR glid_kc_tr = glid_kc "
                                           "ORDER BY id"));
        },
    });
}

// --- the engine's own check -------------------------------------------------------------------

Found engineCheck(const QSqlDatabase &db)
{
    // On another engine the rule yields no violations, yet check() still lists it among the rules
    // run.
    if (engineOf(db) != Engine::Sqlite)
        return QList<Violation>(); // the server keeps its own files consistent
    auto q = sql::exec(db, QStringLiteral("PRAGMA integrity_check"));
    if (!q)
        return Found::failure(q.error());
    QStringList problems;
    // A sound SQLite file answers with the single row "ok"; otherwise each row describes one
    // problem. Leaving out "ok" makes an empty list mean that nothing was found.
    while (q->next())
        if (const QString line = q->value(0).toString(); line != u"ok")
            problems << line;
    if (problems.isEmpty())
        return QList<Violation>();
    return QList<Violation>{
        {QStringLiteral("sqlite-integrity"), QStringLiteral("SQLite 数据库文件已损坏"), problems}};
}

} // namespace

// The order here is the order of running and of the report. Each name is written a second time
// inside its function, where it labels the violations, while Report::checked takes it from this
// table; the two have to be kept the same.
const QList<Rule> &rules()
{
    static const QList<Rule> all = {
        {QStringLiteral("computed"), QStringLiteral("计算列与其计算式一致"), computedColumns},
        {QStringLiteral("money-accounts"), QStringLiteral("收支帐户余额 = 期初金额 + 记帐合计"),
         moneyAccounts},
        {QStringLiteral("orphan-lines"), QStringLiteral("每条明细都有表头"), orphanLines},
        {QStringLiteral("states"), QStringLiteral("状态、处理方式和单号前缀在取值范围之内"),
         states},
        {QStringLiteral("duplicate-numbers"), QStringLiteral("业务单号不重复"), duplicateNumbers},
        {QStringLiteral("posted-quantities"), QStringLiteral("过帐数量与库存变动相符"),
         postedQuantities},
        {QStringLiteral("stock-moves"), QStringLiteral("报损和调仓记录完整"), stockMoves},
        {QStringLiteral("sqlite-integrity"), QStringLiteral("SQLite 文件完好"), engineCheck},
    };
    return all;
}

// Stops at the first rule that cannot be run and returns only that error, named by the rule's
// description; results of earlier rules are dropped. A broken rule, in contrast, is no failure: it
// goes into the report and the next rule follows.
Result<Report> check(const QSqlDatabase &db)
{
    Report report;
    for (const Rule &rule : rules()) {
        auto found = rule.find(db);
        if (!found)
            return Result<Report>::failure(
                QStringLiteral("检查【%1】时出错：%2").arg(rule.description, found.error()));
        report.checked << rule.name;
        report.violations += *found;
    }
    return report;
}

// The summary counts violations and not rows: eight rules run and one violation with 40 rows print
// as 8 rules and 1 problem, after the 40 indented rows. A clean report consists of the summary
// line alone.
QString reportText(const Report &report)
{
    QString out;
    for (const Violation &v : report.violations) {
        out += QStringLiteral("[%1] %2 (%3 行)\n").arg(v.rule, v.text).arg(v.rows.size());
        for (const QString &row : v.rows)
            out += QStringLiteral("    ") + row + u'\n';
    }
    out += report.clean()
               ? QStringLiteral("检查了 %1 项规则,没有发现问题。\n").arg(report.checked.size())
               : QStringLiteral("检查了 %1 项规则,发现 %2 处问题。\n")
                     .arg(report.checked.size())
                     .arg(report.violations.size());
    return out;
}

// An empty name skips the look-up and checks the registry database itself. Otherwise the work
// takes two connections under separate names, and the registry one is closed before the set's own
// database is opened.
Result<Report> checkAccountSet(const ConnectionSettings &settings, const QString &setName)
{
    using R = Result<Report>;
    const ServerParams params = settings.serverParams();
    const QString registry = QString::fromLatin1(TData::kRegistryDatabase);
    QString database = registry;
    const QString registryConn = QStringLiteral("integrity-registry");
    if (!setName.isEmpty()) {
        // The lambda gives its early returns one common exit, so the close below runs on success
        // and failure alike, and its `db` handle is out of scope by then. Qt expects no handle to
        // be in use when a connection is removed.
        Result<QString> found = [&]() -> Result<QString> {
            auto db = connection::open(params, registry, registryConn);
            if (!db)
                return Result<QString>::failure(db.error());
            // The given text may be the set's name or its database name. If it fits several
            // registry rows, the one with the lowest id is taken.
            auto name = sql::scalar(*db,
                                    QStringLiteral("SELECT sjkmc FROM SystemAccountSet WHERE "
                                                   "ztmc = ? OR sjkmc = ? ORDER BY id LIMIT 1"),
                                    {setName, setName});
            if (!name)
                return Result<QString>::failure(name.error());
            // An invalid value stands for no matching row, which gets its own message instead of
            // going on with an empty database name.
            if (!name->isValid())
                return Result<QString>::failure(
                    QStringLiteral("没有名为【%1】的帐套").arg(setName));
            return name->toString();
        }();
        connection::close(registryConn);
        if (!found)
            return R::failure(found.error());
        database = *found;
        // The registry name is let through explicitly, because the built-in set may be registered
        // too; any other name has to pass the program's own test for account-set names before it
        // is used to open a database.
        if (database != registry && !TData::isAccountSetDatabaseName(database))
            return R::failure(QStringLiteral("帐套登记中的数据库名称【%1】无效").arg(database));
    }
    const QString conn = QStringLiteral("integrity");
    Result<Report> report = [&]() -> Result<Report> {
        // Existence is asked before opening, since SQLite can create an empty file when told to
        // open a missing one. The user gets a plain message that the database does not exist.
        auto exists = connection::exists(params, database);
        if (!exists)
            return R::failure(exists.error());
        if (!*exists)
            return R::failure(QStringLiteral("帐套数据库【%1】不存在").arg(database));
        auto db = connection::open(params, database, conn);
        if (!db)
            return R::failure(db.error());
        return check(*db);
    }();
    connection::close(conn);
    return report;
}

} // namespace integrity
