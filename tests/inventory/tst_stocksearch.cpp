/*
 * Compares run_stock_search with a reference query over a small table of awkward rows. init()
 * fills a fresh database and resets the text index; compareAll() and compareSome() build the
 * searches, same() varies row set, order and page size, and sameOne() sets the result of
 * searched() against that of plainScan(). Both sides read the same table at the same moment, so a
 * test can change the data between comparisons without listing expected ids. A failed check
 * returns only from the helper it stands in, so the loops ask currentTestFailed() to stop early.
 */
#include "Dialect.h"
#include "Schema.h"
#include "Sql.h"
#include "StockSearch.h"
#include "StockTextIndex.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QSqlQuery>

// The stock searches: for every kind of term and match they find exactly the shop's stock rows
// (bs "0") that a plain LIKE / equality test of each column finds, newest first, with the count
// — also after the table changed under the in-memory text index, by this client or another.
class TestStockSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sameAsPlainScan();
    void countsBeyondFirstPage();
    void combinedTextSplitsAtFirstPlus();
    void followsChangesOfEveryClient();
    void writesInsideATransactionNeverReachTheIndex();
    void olderDatabaseGetsTheChangeLog();
    void firstRowsByNameInCodePointOrder();

private:
    // The connection of the current test, set in init() and let go in cleanup(); the second client
    // in followsChangesOfEveryClient() has its own.
    QSqlDatabase m_db;
    // Read from the open connection in init(). plainScan() needs it for the LIKE form of the
    // engine, and the upgrade test for the statements that drop the change log.
    Engine m_engine = Engine::Sqlite;

    void insert(const QString &shop, const QString &bs, const QString &code, const QString &name,
                const QString &jm, const QString &wb, const QString &modelJm);
    QList<qint64> plainScan(const StockSearch &search) const;
    QList<qint64> searched(const StockSearch &search, qint64 *total = nullptr);
    void sameOne(const StockSearch &search, const QString &what);
    void compareAll(const char *when);
    void compareSome(const char *when);
    void exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
    void same(const StockSearch &search, const QString &what);
};

// The search gives the reference's rows in the reference's order, for both row sets (with and
// without opening stock) and both orders (newest first, by the field), on a page larger than
// the result and on a page of two rows (then only the order decides what comes first).
void TestStockSearch::same(const StockSearch &search, const QString &what)
{
    // Two row sets, two orders and two limits make 8 searches for each call. The limit of 1000
    // exceeds these small tables and so compares whole results.
    for (const bool opening : {false, true}) {
        for (const bool byField : {false, true}) {
            for (const int limit : {1000, 2}) {
                StockSearch s = search;
                s.openingStockToo = opening;
                s.orderByField = byField;
                s.limit = limit;
                sameOne(s, QStringLiteral("%1 (opening %2, by field %3, limit %4)")
                               .arg(what)
                               .arg(opening)
                               .arg(byField)
                               .arg(limit));
                // QFAIL in sameOne() returns only to this loop, so without the check the remaining
                // variants would run on and report the same trouble again.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
}

// Runs one search both ways. The total is compared with the full reference, the ids only with its
// first search.limit entries: with 12 matches and a limit of 2, the total must be 12 and the page
// must equal the first 2 reference ids, in that order.
void TestStockSearch::sameOne(const StockSearch &search, const QString &what)
{
    qint64 total = 0;
    const QList<qint64> got = searched(search, &total);
    const QList<qint64> all = plainScan(search);
    // mid() returns the whole list when it is shorter than the limit, so a large page needs no
    // special case.
    const QList<qint64> want = all.mid(0, search.limit);
    if (total != all.size())
        QFAIL(qPrintable(what + QStringLiteral(": count %1, plain %2").arg(total).arg(all.size())));
    if (got == want)
        return;
    // Joins ids with commas so that a failure shows both lists side by side, with order
    // differences visible.
    auto text = [](const QList<qint64> &ids) {
        QStringList out;
        for (qint64 id : ids)
            out << QString::number(id);
        return out.join(u',');
    };
    QFAIL(qPrintable(what + QStringLiteral(": searched [") + text(got) +
                     QStringLiteral("] plain [") + text(want) + u']'));
}

void TestStockSearch::init()
{
    auto db = testdb::fresh();
    QVERIFY2(db.ok(), qPrintable(db.error()));
    m_db = *db;
    m_engine = engineOf(m_db);
    struct Row
    {
        const char *shop, *bs, *code, *name, *jm, *wb, *model;
    };
    // The rows are picked to tell similar matches apart: codes in both cases, % and _ as ordinary
    // text, one-character and empty values, and the same part again as opening stock and in
    // another shop, where a search must not mix them up.
    const Row rows[] = {
        {"01", "0", "BRK-04512-A", "刹车片", "SCP", "RTT", "BT"},
        {"01", "0", "BRK-04513-B", "前刹车盘", "QSCP", "UR", "DZ"},
        {"01", "0", "ENG-10001-C", "机油滤清器", "JYLQQ", "SII", "FT"},
        {"01", "0", "eng-10002-c", "空气滤清器", "KQLQQ", "PR", "ft"},
        {"01", "0", "FLT-50%-X", "燃油滤芯50%", "RYLX50%", "OI", "BT"},
        {"01", "0", "FLT_A_1", "火花塞_加长", "HHS_JC", "O_", "BD"},
        {"01", "0", "abc-1", "Abc 雨刮片", "ABCYGP", "ABC", "bt"},
        {"01", "1", "BRK-04512-A", "刹车片", "SCP", "RTT", "BT"}, // opening stock
        {"02", "0", "BRK-04512-A", "刹车片", "SCP", "RTT", "BT"}, // another shop
        {"01", "0", "X", "刹", "S", "R", ""},
        {"01", "0", "", "", "", "", ""},
        {"01", "0", "été-1", "Été 刹车", "ÉTÉSC", "É", "é"}, // letters beyond ASCII
        {"01", "0", "￥-1", "￥刹车", "YSC", "", ""}, // ordered before the next by code point,
        {"01", "0", "𠀀-1", "𠀀刹车", "YSC", "", ""}, // after it by UTF-16 unit
        {"01", "1", "OPN-1", "期初刹车", "QCSC", "AD", "bt"}, // opening stock
    };
    // Inserted one after another, so a later entry in the array is a newer row for the
    // newest-first order.
    for (const Row &r : rows)
        insert(QString::fromUtf8(r.shop), QString::fromUtf8(r.bs), QString::fromUtf8(r.code),
               QString::fromUtf8(r.name), QString::fromUtf8(r.jm), QString::fromUtf8(r.wb),
               QString::fromUtf8(r.model));
    // A row whose texts are all missing.
    exec(m_db, QStringLiteral("INSERT INTO Stock (oper_zv, bs) VALUES ('01', '0')"));
    // The index lives in memory and outlasts a single test. Resetting it after the rows are in
    // makes the first search load this database instead of using what an earlier test left.
    stock_text_index_reset();
}

// Runs a statement that has to succeed, on whichever connection is passed, and names the statement
// when it fails. As in the other helpers, a failure marks the test and returns from here only.
void TestStockSearch::exec(const QSqlDatabase &db, const QString &statement,
                           const QVariantList &values)
{
    auto r = sql::exec(db, statement, values);
    QVERIFY2(r.ok(), qPrintable(r.error() + QStringLiteral(" — ") + statement));
}

void TestStockSearch::cleanup()
{
    // Lets go of this copy of the connection. Qt warns when a connection is removed while
    // QSqlDatabase objects still refer to it.
    m_db = QSqlDatabase();
}

void TestStockSearch::insert(const QString &shop, const QString &bs, const QString &code,
                             const QString &name, const QString &jm, const QString &wb,
                             const QString &modelJm)
{
    auto r = sql::exec(m_db,
                       QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm, "
                                      "pjmc_wbjm, cx_jm) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {shop, bs, code, name, jm, wb, modelJm});
    QVERIFY2(r.ok(), qPrintable(r.error()));
}

// The reference: each column tested on its own, written out here.
QList<qint64> TestStockSearch::plainScan(const StockSearch &search) const
{
    // The shop is fixed to '01', the same one that searched() passes to run_stock_search.
    QString where = QStringLiteral("oper_zv = '01'");
    if (!search.openingStockToo)
        where += QStringLiteral(" AND bs = '0'");
    QVariantList values;
    // Returns the condition for one column and, as a side effect, appends its value. Placeholders
    // are bound by position, so the calls must be made in the order in which their conditions
    // stand in the statement.
    auto test = [&](const QString &column, StockMatch match, const QString &text) -> QString {
        if (match == StockMatch::Exact) {
            values << text;
            return column + QStringLiteral(" = ?");
        }
        // The pattern helpers put the wildcards around the text according to the match;
        // likeCondition() then gives the comparison that suits the engine.
        values << (match == StockMatch::StartsWith ? dialect::startsWithPattern(text)
                   : match == StockMatch::EndsWith ? dialect::endsWithPattern(text)
                                                   : dialect::containsPattern(text));
        return dialect::likeCondition(m_engine, column);
    };
    // An empty term adds no condition, so every row of the shop qualifies, including the one whose
    // texts are all NULL.
    if (!search.term.isEmpty()) {
        if (search.field == PartSearchField::pjmc) {
            // pjmc_wbjm is matched from its start even when the other two columns are tested for
            // contains or ends with. For the term "R" with contains, "RTT" and "R" match in this
            // column, but "UR" and "PR" do not. The brackets around the three OR conditions keep
            // the shop and bs conditions in force for each of them.
            const StockMatch wubi =
                search.match == StockMatch::Exact ? StockMatch::Exact : StockMatch::StartsWith;
            where += QStringLiteral(" AND (");
            where += test(QStringLiteral("pjmc"), search.match, search.term);
            where += QStringLiteral(" OR ");
            where += test(QStringLiteral("pjmc_jm"), search.match, search.term);
            where += QStringLiteral(" OR ");
            where += test(QStringLiteral("pjmc_wbjm"), wubi, search.term);
            where += u')';
        } else {
            where +=
                QStringLiteral(" AND ") + test(QStringLiteral("pjbm"), search.match, search.term);
        }
    }
    // The model term narrows the result further and uses the same match as the main term; cx_jm is
    // the one column it is tested on.
    if (!search.modelTerm.isEmpty())
        where +=
            QStringLiteral(" AND ") + test(QStringLiteral("cx_jm"), search.match, search.modelTerm);
    QList<qint64> ids;
    // The id as second key settles rows with equal names or codes. Without it their order would be
    // open, and a page of two rows could differ between the two queries for no reason.
    const QString order = !search.orderByField                    ? QStringLiteral("id DESC")
                          : search.field == PartSearchField::pjmc ? QStringLiteral("pjmc, id")
                                                                  : QStringLiteral("pjbm, id");
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT id FROM Stock WHERE ") + where +
                           QStringLiteral(" ORDER BY ") + order,
                       values);
    // QVERIFY contains a plain return and does not compile in a function that returns a value, so
    // a failed query ends the whole run here.
    if (!q)
        qFatal("%s", qPrintable(q.error()));
    while (q->next())
        ids << q->value(0).toLongLong();
    return ids;
}

// Runs the search under test and checks what holds for every result: no opening stock unless asked
// for, a count that fits the rows, and the text index used exactly when no transaction is active.
// A breach ends the run through qFatal.
QList<qint64> TestStockSearch::searched(const StockSearch &search, qint64 *total)
{
    // The columns are read back by position below: 0 is the id, 1 is bs.
    auto page = run_stock_search(m_db, QStringLiteral("01"), search, QStringLiteral("s.id, s.bs"));
    if (!page)
        qFatal("%s", qPrintable(page.error()));
    QList<qint64> ids;
    for (const QSqlRecord &r : page->rows) {
        if (!search.openingStockToo && r.value(1).toString() != u"0")
            qFatal("a row with bs other than 0 was listed");
        ids << r.value(0).toLongLong();
    }
    // A caller that passes no total expects the complete result on one page. A limit that cuts the
    // result would make the count differ from the rows and end the run.
    if (total)
        *total = page->total;
    else if (page->total != ids.size())
        qFatal("count %lld differs from %lld rows", page->total, qint64(ids.size()));
    // Outside a transaction every search of these small tables is served by the text index.
    if (page->indexed == Transaction::active(m_db))
        qFatal("searched %s the text index", page->indexed ? "with" : "without");
    return ids;
}

// The thorough comparison: 37 terms, 4 matches and 2 fields give 296 combinations, each searched 8
// times by same(), 4 times with a model term and once as a model term, 3848 searches in all. The
// text in when names the stage in a failure message.
void TestStockSearch::compareAll(const char *when)
{
    // The list mixes single characters, inner parts, whole values, both letter cases, accented
    // letters and a term that occurs nowhere. "%" and "_" are wildcards to LIKE but must be found
    // as plain characters, as in "50%".
    const char *terms[] = {"刹",  "刹车",    "刹车片", "滤清器", "车盘", "清",  "SCP", "scp",
                           "sc",  "s",       "P",      "QQ",     "RT",   "rt",  "R",   "u",
                           "BRK", "brk-045", "045",    "4512-a", "-C",   "50%", "%",   "_",
                           "S_J", "o_",      "ABC",    "aBc 雨", "Abc",  "ft",  "1",   "不存在",
                           "X",   "x",       "été",    "ÉTÉ",    "é"};
    const StockMatch matches[] = {StockMatch::Contains, StockMatch::StartsWith,
                                  StockMatch::EndsWith, StockMatch::Exact};
    const PartSearchField fields[] = {PartSearchField::pjmc, PartSearchField::pjbm};
    for (const char *t : terms) {
        for (StockMatch m : matches) {
            for (PartSearchField f : fields) {
                StockSearch s;
                s.field = f;
                s.match = m;
                s.term = QString::fromUtf8(t);
                const QString what = QStringLiteral("%1: term \"%2\" match %3 field %4")
                                         .arg(QLatin1String(when), s.term)
                                         .arg(int(m))
                                         .arg(int(f));
                same(s, what);
                if (QTest::currentTestFailed())
                    return;
                // The same term with a model term, and as the model term alone.
                for (const char *model : {"bt", "F", "BD", "z"}) {
                    // Both conditions must hold, so these searches check that the two terms are
                    // intersected; sameOne() is enough, as same() has already varied order and
                    // page.
                    s.modelTerm = QString::fromUtf8(model);
                    sameOne(s, what + QStringLiteral(" model ") + QString::fromUtf8(model));
                }
                // The term is copied before it is cleared, which leaves a search with a model
                // condition and nothing else.
                s.modelTerm = s.term;
                s.term.clear();
                sameOne(s, what + QStringLiteral(" as model"));
            }
        }
    }
}

// A handful of terms of every kind, for checks after changes.
void TestStockSearch::compareSome(const char *when)
{
    // 13 terms with 3 matches and 2 fields make 78 combinations, or 624 searches through same().
    // That is small enough to repeat after each change. "新" finds nothing at first and gets its
    // rows from the changes in followsChangesOfEveryClient().
    const char *terms[] = {"刹", "刹车", "s", "SC", "brk", "045", "-c",
                           "新", "XJ",   "é", "滤", "50%", "abc"};
    for (const char *t : terms) {
        for (StockMatch m : {StockMatch::Contains, StockMatch::StartsWith, StockMatch::Exact}) {
            for (PartSearchField f : {PartSearchField::pjmc, PartSearchField::pjbm}) {
                StockSearch s;
                s.field = f;
                s.match = m;
                s.term = QString::fromUtf8(t);
                same(s, QStringLiteral("%1: \"%2\" %3 %4")
                            .arg(QLatin1String(when), s.term)
                            .arg(int(m))
                            .arg(int(f)));
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
}

// The first of these searches also loads the index, which init() has just reset.
void TestStockSearch::sameAsPlainScan()
{
    compareAll("search");
}

void TestStockSearch::countsBeyondFirstPage()
{
    // Seven more rows whose names contain 刹车, so the matches clearly outnumber the page of 3.
    for (int i = 0; i < 7; ++i)
        insert(QStringLiteral("01"), QStringLiteral("0"), QStringLiteral("P-%1").arg(i),
               QStringLiteral("刹车片%1").arg(i), QStringLiteral("SCP"), QString(), QString());
    StockSearch s;
    s.term = QStringLiteral("刹车");
    s.limit = 3;
    auto page = run_stock_search(m_db, QStringLiteral("01"), s, QStringLiteral("s.id"));
    SHOP_VERIFY_OK(page);
    QCOMPARE(page->rows.size(), 3);
    QCOMPARE(page->total, qint64(plainScan(s).size()));
    // 7 new rows and 5 from init(): 刹车片, 前刹车盘, Été 刹车, ￥刹车 and 𠀀刹车. The opening stock and the row
    // of shop 02 have matching names too but do not count.
    QCOMPARE(page->total, qint64(12));
    // Newest first.
    QVERIFY(page->rows[0].value(0).toLongLong() > page->rows[1].value(0).toLongLong());
}

// Only the first plus separates: "scp+bt+x" gives the term "scp" and the model term "bt+x", the
// second plus staying part of the text.
void TestStockSearch::combinedTextSplitsAtFirstPlus()
{
    const StockSearch a = combined_stock_search(PartSearchField::pjmc, QStringLiteral("scp+bt+x"),
                                                StockMatch::StartsWith);
    QCOMPARE(a.term, QStringLiteral("scp"));
    QCOMPARE(a.modelTerm, QStringLiteral("bt+x"));
    QCOMPARE(a.match, StockMatch::StartsWith);
    // Without a plus the whole text is the term, and the empty model term means no condition on
    // the model.
    const StockSearch b =
        combined_stock_search(PartSearchField::pjbm, QStringLiteral("BRK"), StockMatch::Contains);
    QCOMPARE(b.term, QStringLiteral("BRK"));
    QVERIFY(b.modelTerm.isEmpty());
    QCOMPARE(stock_match_for_mode(QStringLiteral("1")), StockMatch::StartsWith);
    QCOMPARE(stock_match_for_mode(QStringLiteral("2")), StockMatch::EndsWith);
    QCOMPARE(stock_match_for_mode(QStringLiteral("0")), StockMatch::Contains);
}

// The index is loaded by a first search; every later change, made on this connection or by a
// second client, is found by the next search.
void TestStockSearch::followsChangesOfEveryClient()
{
    compareSome("loaded");
    // A second connection to the same database stands in for another computer. What it writes does
    // not pass through m_db, so the index has to learn of it from the database.
    auto other = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("other"));
    SHOP_VERIFY_OK(other);

    struct Change
    {
        const char *what;
        bool otherClient;
        const char *statement;
    };
    // The steps build on each other and must keep their order: abc-1 moves to shop 02 before it is
    // brought back, and NEW-1 and NEW-2 are inserted before they are emptied or deleted. After the
    // code change, "045" must also find NEW-045.
    const Change changes[] = {
        {"insert", false,
         "INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx_jm) "
         "VALUES ('01', '0', 'NEW-1', '新刹车', 'XSC', 'UA', 'XJ')"},
        {"insert by another client", true,
         "INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx_jm) "
         "VALUES ('01', '0', 'NEW-2', '新灯', 'XD', 'UO', 'XJ')"},
        {"rename", false,
         "UPDATE Stock SET pjmc = '新名', pjmc_jm = 'XM' WHERE pjbm = 'BRK-04513-B'"},
        {"code change by another client", true,
         "UPDATE Stock SET pjbm = 'NEW-045' WHERE pjbm = 'ENG-10001-C'"},
        {"to opening stock", false, "UPDATE Stock SET bs = '1' WHERE pjbm = 'FLT-50%-X'"},
        {"to another shop", true, "UPDATE Stock SET oper_zv = '02' WHERE pjbm = 'abc-1'"},
        {"back to this shop", false, "UPDATE Stock SET oper_zv = '01' WHERE pjbm = 'abc-1'"},
        {"quantity only", true, "UPDATE Stock SET sl = sl + 5"},
        {"delete", false,
         "DELETE FROM Stock WHERE pjbm = 'BRK-04512-A' AND oper_zv = '01' AND bs = '0'"},
        {"delete by another client", true, "DELETE FROM Stock WHERE pjbm = 'NEW-2'"},
        {"names emptied", false,
         "UPDATE Stock SET pjmc = NULL, pjmc_jm = NULL WHERE pjbm = 'NEW-1'"},
    };
    for (const Change &c : changes) {
        exec(c.otherClient ? *other : m_db, QString::fromUtf8(c.statement));
        // Comparing after every single change leaves the index one change to catch up with, and a
        // failure names the step that caused it.
        compareSome(c.what);
        if (QTest::currentTestFailed())
            return;
    }
    // Many rows at once, then most of them gone again (the index drops its dead entries).
    for (int i = 0; i < 30; ++i)
        exec(*other,
             QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm) VALUES ('01', "
                            "'0', ?, ?, 'SC')"),
             {QStringLiteral("BULK-%1").arg(i), QStringLiteral("刹车%1").arg(i)});
    compareSome("bulk insert");
    // Of the 30 rows BULK-0 to BULK-29 only BULK-7 stays. A search for 刹车 must still find it and
    // none of the 29 deleted ones.
    exec(*other, QStringLiteral("DELETE FROM Stock WHERE pjbm LIKE 'BULK-%' AND pjbm <> 'BULK-7'"));
    compareSome("bulk delete");
    // Looks the connection up by the name it was given above and closes it before the test ends.
    QSqlDatabase::database(QStringLiteral("other")).close();
}

// A search inside a transaction sees the transaction's own rows, and none of them stays known
// once the transaction is undone.
void TestStockSearch::writesInsideATransactionNeverReachTheIndex()
{
    // Loads the index before the transaction starts, so the checks below run against an index that
    // already holds data.
    compareSome("before");
    {
        Transaction t(m_db);
        SHOP_VERIFY_OK(t.started());
        exec(m_db, QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm) VALUES "
                                  "('01', '0', 'TMP-1', '临时', 'LS')"));
        StockSearch s;
        s.term = QStringLiteral("临时");
        // searched() also checks here that the index was left aside, since a transaction is
        // active; the row can only come from the table itself.
        QCOMPARE(searched(s).size(), 1);
        t.rollback();
    }
    StockSearch s;
    s.term = QStringLiteral("临时");
    // Outside the transaction the index serves the search again, and the row that was rolled back
    // must not be in it.
    QCOMPARE(searched(s).size(), 0);
    // The counter went back with the rollback; the next write must still be seen.
    exec(m_db, QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm) VALUES ('01', "
                              "'0', 'TMP-2', '临时二', 'LSE')"));
    // Finds TMP-2 alone. Had the search inside the transaction noted the counter's value, this
    // insert could bring the same value again and pass for a change already taken in.
    QCOMPARE(searched(s).size(), 1);
    compareSome("after");
}

// A database made before the change log existed gets it, for the rows it already holds.
void TestStockSearch::olderDatabaseGetsTheChangeLog()
{
    const bool pg = m_engine == Engine::Postgres;
    // In Postgres, dropping a function with CASCADE also removes the triggers that call it. SQLite
    // has no such functions, so its triggers are dropped by name.
    const QStringList drop = pg ? QStringList{
        QStringLiteral("DROP FUNCTION stock_search_bump() CASCADE"),
        QStringLiteral("DROP FUNCTION stock_search_log() CASCADE"),
        QStringLiteral("DROP FUNCTION stock_search_truncate() CASCADE"),
    } : QStringList{
        QStringLiteral("DROP TRIGGER tr_stock_search_insert"),
        QStringLiteral("DROP TRIGGER tr_stock_search_update"),
        QStringLiteral("DROP TRIGGER tr_stock_search_delete"),
    };
    // The triggers go before the tables of the log, and the version is set to 1 last, so that
    // ensureCurrent() takes the database for an older one and upgrades it.
    for (const QString &d :
         drop + QStringList{QStringLiteral("DROP TABLE StockSearchLog"),
                            QStringLiteral("DROP TABLE StockSearchSeq"),
                            QStringLiteral("UPDATE SchemaVersion SET version = 1")})
        exec(m_db, d);
    // Written while no log exists, so nothing recorded this row; the search after the upgrade must
    // find it all the same.
    exec(m_db, QStringLiteral("INSERT INTO Stock (oper_zv, bs, pjbm, pjmc, pjmc_jm) VALUES ('01', "
                              "'0', 'OLD-1', '旧刹车', 'JSC')"));
    // Forgets whatever the index holds, so the next search loads it from the upgraded database.
    stock_text_index_reset();
    SHOP_VERIFY_OK(schema::ensureCurrent(m_db));
    auto version = schema::installedVersion(m_db);
    SHOP_VERIFY_OK(version);
    QCOMPARE(*version, schema::current().version);
    compareAll("upgraded");
    // Shows that the restored log works: an index that missed this change would still list OLD-1
    // for 刹车, although its name is now 旧灯.
    exec(m_db, QStringLiteral("UPDATE Stock SET pjmc = '旧灯' WHERE pjbm = 'OLD-1'"));
    compareSome("changed after the upgrade");
}

// A page cut in the middle of a result ordered by name takes the rows the database's order puts
// first: "￥" (U+FFE5) before "𠀀" (U+20000), whatever their UTF-16 units say.
void TestStockSearch::firstRowsByNameInCodePointOrder()
{
    StockSearch s;
    s.term = QStringLiteral("刹车");
    s.orderByField = true;
    // Five rows match, in the order Été 刹车, 刹车片, 前刹车盘, ￥刹车, 𠀀刹车. A limit of 4 cuts between the
    // last two: sorted by UTF-16 units, 𠀀 begins with 0xD840 and would take the fourth place from
    // ￥ with 0xFFE5. Limits 6 and 7 ask for more rows than there are.
    for (int limit = 1; limit <= 7; ++limit) {
        s.limit = limit;
        sameOne(s, QStringLiteral("by name, limit %1").arg(limit));
    }
}

// As with any Q_OBJECT class defined in a .cpp, the moc output has to be included in this same
// file, after the class.
SHOP_DB_TEST_MAIN(TestStockSearch)
#include "tst_stocksearch.moc"
