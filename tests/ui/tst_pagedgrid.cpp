/*
 * Checks a grid that reads its rows from the database in pages against the same statements run
 * plainly. initTestCase builds one table of 6000 rows that the later tests share over one
 * connection; plainIds supplies the expected order, and direct counts and sums supply the expected
 * totals. The tests then approach the paged list from several sides: single rows, footers, moving
 * by key, sorting, printing and exporting. Where an order leaves ties, equal rows are expected by
 * ascending id. One test changes a name in the shared table, so tests after it must not count on
 * the names as first inserted.
 */
#include "FooterGrid.h"
#include "GridExport.h"
#include "PagedQuery.h"
#include "PrintJobs.h"
#include "RecordingMessageHook.h"
#include "Sql.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

// Long lists read a page at a time: counts and footers from the database, stable pages, the
// current row kept, and exports that read the rows again in pages.
class TestPagedGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void statementsThatPage_data();
    void statementsThatPage();
    void footersEqualPlainSums_data();
    void footersEqualPlainSums();
    void rowsInOrderAndMemoryBounded();
    void pagesStableUnderInserts();
    void printRowsInOrder_data();
    void printRowsInOrder();
    void currentRowKeptAcrossReload();
    void moveToKeyUnderKeyOrder_data();
    void moveToKeyUnderKeyOrder();
    void titleSortIsAnOrderBy();
    void exportWritesExactlyTheRows_data();
    void exportWritesExactlyTheRows();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void xlsRowLimitOffersXlsx();

private:
    QList<GridColumn> design() const;
    // The ids of the plain statement, in the order the grid should show them.
    QList<int> plainIds(const QString &statement, const QVariantList &values = {});
    // Set by initTestCase and used by the tests after it. kit_long stays in this database for the
    // whole run, so a test that changes it changes what the later ones read.
    QSqlDatabase m_db;
    // Takes the exported files and is removed with the test object. It is not emptied between data
    // rows, so a file written for one row is still there for the next.
    QTemporaryDir m_dir;
};

// Rows enough for many pages; every seventh amount is null, groups repeat.
static constexpr int kRows = 6000;

void TestPagedGrid::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("paged"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // With i from 1 to 6000, grp runs from 0 to 12, the number in the name from 0 to 96 and sl
    // from -2 to 2. Id 1 gets the amount 1.245, id 7 gets none, and 857 amounts are null in all.
    // arg() fills only %1: the modulo signs are followed by a space and so are no place markers.
    // Changing kRows or a divisor moves rows that tests name by number, such as id 7 as the first
    // null amount.
    SHOP_VERIFY_OK(sql::execAll(
        m_db, {QStringLiteral("CREATE TABLE kit_long (id integer PRIMARY KEY, grp integer, "
                              "pjmc text, je double precision, sl integer)"),
               QStringLiteral("INSERT INTO kit_long (id, grp, pjmc, je, sl) SELECT i, i % 13, "
                              "'配件' || (i % 97), CASE WHEN i % 7 = 0 THEN NULL ELSE "
                              "i * 1.25 - 0.005 END, i % 5 - 2 FROM (WITH RECURSIVE n(i) AS "
                              "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "SELECT i FROM n) s")
                   .arg(kRows)}));
}

// Shows four columns and leaves out the id, though the tests still read it with value().
// Statements used with this design therefore have to select id as well. The footer expects the
// label under pjmc, a count under grp and sums under je and sl.
QList<GridColumn> TestPagedGrid::design() const
{
    return {GridColumn("pjmc", "配件名称").total(), GridColumn("grp", "组").count(),
            GridColumn("je", "金额").money().sum(), GridColumn("sl", "数量").sum()};
}

// The id must be the first column selected; further columns are ignored. A statement that fails
// gives an empty list, so the comparison in the calling test fails on the size instead of reading
// through a failed result.
QList<int> TestPagedGrid::plainIds(const QString &statement, const QVariantList &values)
{
    QList<int> ids;
    auto q = sql::exec(m_db, statement, values);
    while (q && q->next())
        ids << q->value(0).toInt();
    return ids;
}

void TestPagedGrid::statementsThatPage_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("paged");
    QTest::newRow("plain order") << "SELECT * FROM kit_long ORDER BY id DESC" << true;
    QTest::newRow("no order") << "SELECT id, pjmc FROM kit_long" << true;
    // The ORDER BY inside the parentheses must not be taken for the statement's own, and the terms
    // of the real one carry the table's alias.
    QTest::newRow("qualified terms")
        << "SELECT k.id, k.grp, k.pjmc FROM kit_long k WHERE k.grp IN (SELECT 1 ORDER BY 1) "
           "ORDER BY k.grp DESC, k.id"
        << true;
    // These three must be loaded whole: an order by an expression, a statement with its own LIMIT,
    // and a grouped one that returns no id to tell its rows apart.
    QTest::newRow("expression order") << "SELECT * FROM kit_long ORDER BY grp + 1" << false;
    QTest::newRow("limit") << "SELECT * FROM kit_long ORDER BY id LIMIT 10" << false;
    QTest::newRow("no key") << "SELECT grp, COUNT(*) AS n FROM kit_long GROUP BY grp ORDER BY grp"
                            << false;
}

void TestPagedGrid::statementsThatPage()
{
    QFETCH(QString, statement);
    QFETCH(bool, paged);
    FooterGrid grid;
    SHOP_VERIFY_OK(grid.load(m_db, statement));
    QCOMPARE(grid.isPaged(), paged);
    // Either way the grid shows what the statement returns.
    auto n = sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM (") + statement +
                                   QStringLiteral(") q"));
    // The count wraps the statement as a subquery, so a LIMIT or GROUP BY inside it still applies:
    // 10 rows for the limit case and 13 for the groups 0 to 12.
    SHOP_VERIFY_OK(n);
    QCOMPARE(grid.rowCount(), n->toInt());
}

void TestPagedGrid::footersEqualPlainSums_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("every row") << "1 = 1" << QVariantList{};
    // The pattern matches the names numbered 1 and 10 to 19. Two values in a row also show that
    // the footer's own query binds them in the statement's order.
    QTest::newRow("bound values") << "grp > ? AND pjmc LIKE ?" << QVariantList{4, "配件1%"};
    QTest::newRow("no row") << "grp > ?" << QVariantList{100};
}

void TestPagedGrid::footersEqualPlainSums()
{
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db,
                             QStringLiteral("SELECT * FROM kit_long WHERE ") + condition +
                                 QStringLiteral(" ORDER BY grp, id DESC"),
                             values));
    QVERIFY(grid.isPaged());
    auto q = sql::exec(
        m_db, QStringLiteral("SELECT COUNT(*), SUM(je), SUM(sl) FROM kit_long WHERE ") + condition,
        values);
    SHOP_VERIFY_OK(q);
    QVERIFY(q->next());
    QCOMPARE(grid.rowCount(), q->value(0).toInt());
    QCOMPARE(grid.footerText(QStringLiteral("grp")), q->value(0).toString());
    QCOMPARE(grid.footerText(QStringLiteral("je")),
             format_grid_value(q->value(1).toDouble(), QStringLiteral("0.00")));
    QCOMPARE(grid.footerText(QStringLiteral("sl")), format_grid_value(q->value(2).toDouble(), {}));
    QCOMPARE(grid.footerText(QStringLiteral("pjmc")), QStringLiteral("合计"));
}

void TestPagedGrid::rowsInOrderAndMemoryBounded()
{
    FooterGrid grid;
    grid.setColumns(design());
    const QString statement = QStringLiteral("SELECT * FROM kit_long ORDER BY grp DESC");
    SHOP_VERIFY_OK(grid.load(m_db, statement));
    QVERIFY(grid.isPaged());
    // The grid's statement orders by grp alone, and each group has over 460 rows. The expected
    // list adds id, so this holds only if the grid breaks ties by the key; otherwise pages could
    // repeat or skip rows of one group.
    const QList<int> expected =
        plainIds(QStringLiteral("SELECT id FROM kit_long ORDER BY grp DESC, id"));
    QCOMPARE(grid.rowCount(), expected.size());
    // From the end, from the middle and from the start: each row where the order puts it.
    for (int r : {kRows - 1, kRows - 201, kRows / 2, kRows / 2 + 1, 0, 199, 200, 4999})
        QCOMPARE(grid.value(r, QStringLiteral("id")).toInt(), expected.at(r));
    // Reads all 6000 rows in turn. The limit of 5000 checked below is smaller than the list, so it
    // can only hold if rows read earlier have been let go.
    for (int r = 0; r < grid.rowCount(); ++r)
        QCOMPARE(grid.value(r, QStringLiteral("id")).toInt(), expected.at(r));
    // Reading every row kept only the last pages.
    QVERIFY2(grid.rowsHeld() <= 5000, qPrintable(QString::number(grid.rowsHeld())));
    // Ctrl+End in the view goes to the last row.
    grid.resize(600, 300);
    grid.show();
    // Starts from the first row so that the key press has to move the current row, not merely find
    // it at the end.
    grid.setCurrentRow(0);
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.currentRow(), kRows - 1);
    QCOMPARE(grid.currentValue(QStringLiteral("id")).toInt(), expected.last());
}

void TestPagedGrid::printRowsInOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("by another column") << "grp DESC";
    QTest::newRow("by the key") << "id DESC";
}

// A print reads the list again in blocks: drawn in order from one cursor, and a page asked for
// out of turn (a preview paged backwards) by its position.
void TestPagedGrid::printRowsInOrder()
{
    QFETCH(QString, order);
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_long ORDER BY ") + order));
    QVERIFY(grid.isPaged());
    // Adding the id settles ties under grp DESC; after id DESC it changes nothing, as ids are
    // unique. The second data row thus covers an order made of the key alone.
    const QList<int> expected = plainIds(QStringLiteral("SELECT id, grp FROM kit_long ORDER BY ") +
                                         order + QStringLiteral(", id"));
    const report::Dataset d = report::grid_dataset(grid);
    QVERIFY(d.source);
    QCOMPARE(d.rowCount(), kRows);
    const int id = d.fieldIndex(QStringLiteral("id"));
    QVERIFY(id >= 0);
    auto plainSum = sql::scalar(m_db, QStringLiteral("SELECT SUM(je) FROM kit_long"));
    SHOP_VERIFY_OK(plainSum);
    // Asks for the rows strictly in turn. The sum at row 2500 comes in the middle, and row 2501
    // must still follow correctly. Both sums are compared in whole thousandths, because adding
    // doubles in another order can change their last digits.
    for (int r = 0; r < kRows; ++r) {
        QCOMPARE(d.row(r).value(id).toInt(), expected.at(r));
        if (r == 2500) // a summary's total midway leaves the pages' reading where it was
            QCOMPARE(qRound64(d.sum(QStringLiteral("je")) * 1000),
                     qRound64(plainSum->toDouble() * 1000));
    }
    // Now out of turn: back from the last row to 10, forward, back to 0 and across the whole list
    // again. Each row must come from its position, not from where the last read stopped.
    for (int r : {kRows - 1, 10, 2100, 4001, 0, kRows - 1})
        QCOMPARE(d.row(r).value(id).toInt(), expected.at(r));
}

// Works on its own copy of the ids and groups, so the 300 added rows do not upset the counts other
// tests expect of kit_long.
void TestPagedGrid::pagesStableUnderInserts()
{
    SHOP_VERIFY_OK(sql::execAll(
        m_db, {QStringLiteral("CREATE TABLE kit_grow (id integer PRIMARY KEY, grp integer)"),
               QStringLiteral("INSERT INTO kit_grow SELECT id, grp FROM kit_long")}));
    FooterGrid grid;
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_grow ORDER BY grp")));
    QVERIFY(grid.isPaged());
    const QList<int> before = plainIds(QStringLiteral("SELECT id FROM kit_grow ORDER BY grp, id"));
    // Reads from the top before anything is added, so the list is already in use when the inserts
    // come.
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), before.first());
    // Another client adds rows that sort among the first ones while this list is open.
    auto other = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("paged-other"));
    SHOP_VERIFY_OK(other);
    // The new rows have grp 0 and ids 6001 to 6300. They sort right after the 461 old rows of that
    // group, so pages cut by plain offset would show everything from row 461 on shifted by up to
    // 300 places.
    for (int i = 1; i <= 300; ++i)
        SHOP_VERIFY_OK(
            sql::exec(*other, QStringLiteral("INSERT INTO kit_grow VALUES (?, 0)"), {kRows + i}));
    // The open list still shows its rows, each once, in its order.
    QCOMPARE(grid.rowCount(), before.size());
    QList<int> seen;
    for (int r = 0; r < grid.rowCount(); ++r)
        seen << grid.value(r, QStringLiteral("id")).toInt();
    QCOMPARE(seen, before);
    // A reload counts them.
    SHOP_VERIFY_OK(grid.reload(m_db));
    QCOMPARE(grid.rowCount(), before.size() + 300);
}

void TestPagedGrid::currentRowKeptAcrossReload()
{
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_long ORDER BY id DESC")));
    // Under id DESC row r holds id 6000 - r, so this is id 2790. The reload must find the row by
    // its key and also bring the new name, which shows that the rows were read again.
    grid.setCurrentRow(3210);
    const int id = grid.currentValue(QStringLiteral("id")).toInt();
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("UPDATE kit_long SET pjmc = '改过' WHERE id = ?"), {id}));
    SHOP_VERIFY_OK(grid.reload(m_db));
    QCOMPARE(grid.currentRow(), 3210);
    QCOMPARE(grid.currentValue(QStringLiteral("pjmc")).toString(), QStringLiteral("改过"));
    // Moving to a row by its id, under the key's own order and under another order.
    QVERIFY(grid.moveToKey(17));
    // By the same rule id 17 stands at row 6000 - 17 = 5983.
    QCOMPARE(grid.currentRow(), kRows - 17);
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_long ORDER BY grp, id DESC")));
    const QList<int> order =
        plainIds(QStringLiteral("SELECT id FROM kit_long ORDER BY grp, id DESC"));
    QVERIFY(grid.moveToKey(4321));
    QCOMPARE(grid.currentRow(), order.indexOf(4321));
    // Id 60000 does not exist, so the move has to report failure.
    QVERIFY(!grid.moveToKey(kRows * 10));
}

void TestPagedGrid::moveToKeyUnderKeyOrder_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("key");
    // Keys at both ends and in the middle, under both directions; a filter leaves gaps in the
    // keys, so a position is never the key's own arithmetic.
    for (const char *direction : {"ASC", "DESC"}) {
        // The filter drops ids whose remainder by 13 is 3, here 3 and 5996; the other four keys
        // stay. Ascending, key 2999 has 2998 smaller ids, of which 231 are dropped, so it stands
        // at row 2767 and not at 2998.
        for (int key : {1, 3, 2999, 3001, 5996, kRows}) {
            QTest::addRow("%s %d", direction, key) << QString::fromLatin1(direction) << key;
        }
    }
}

void TestPagedGrid::moveToKeyUnderKeyOrder()
{
    QFETCH(QString, direction);
    QFETCH(int, key);
    const QString statement =
        QStringLiteral("SELECT * FROM kit_long WHERE grp <> 3 ORDER BY id ") + direction;
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, statement));
    QVERIFY(grid.isPaged());
    const QList<int> order = plainIds(statement);
    QCOMPARE(grid.rowCount(), order.size());
    if (order.contains(key)) {
        QVERIFY(grid.moveToKey(key));
        QCOMPARE(grid.currentRow(), order.indexOf(key));
        QCOMPARE(grid.currentValue(QStringLiteral("id")).toInt(), key);
    } else {
        // A row the filter leaves out is not found, on either side.
        grid.setCurrentRow(5);
        QVERIFY(!grid.moveToKey(key));
        QCOMPARE(grid.currentRow(), 5);
    }
}

void TestPagedGrid::titleSortIsAnOrderBy()
{
    FooterGrid grid;
    grid.setColumns(design());
    grid.setSortable(true);
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_long ORDER BY id")));
    // Under the id order row 10 is id 11. The current row has to follow that id through the sort,
    // wherever its amount puts it.
    grid.setCurrentRow(10);
    const int id = grid.currentValue(QStringLiteral("id")).toInt();
    // The grid must still be paged afterwards, so the new order has to come from the database and
    // not from sorting loaded rows. Id 6000 has the largest amount, 7499.995, and is not a
    // multiple of 7, so it comes first.
    grid.sortBy(QStringLiteral("je"), Qt::DescendingOrder);
    QVERIFY(grid.isPaged());
    // Descending amounts, nulls last, ties in the statement's order.
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), kRows);
    QVERIFY(grid.value(kRows - 1, QStringLiteral("je")).isNull());
    QCOMPARE(grid.currentValue(QStringLiteral("id")).toInt(), id);
    // Nulls come first when ascending. They tie with each other, and the statement's order by id
    // puts the smallest multiple of 7 on top.
    grid.sortBy(QStringLiteral("je"), Qt::AscendingOrder);
    QVERIFY(grid.value(0, QStringLiteral("je")).isNull());
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 7);
}

void TestPagedGrid::exportWritesExactlyTheRows_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("order");
    // More rows than one page of the export, in an order of their own and in the key's order
    // both ways (each page then starts after the last key read).
    for (const char *order : {"grp DESC", "id DESC", "id"}) {
        QTest::addRow("csv, %s", order) << int(ExportFormat::Csv) << QString::fromLatin1(order);
        QTest::addRow("txt, %s", order) << int(ExportFormat::Txt) << QString::fromLatin1(order);
    }
}

void TestPagedGrid::exportWritesExactlyTheRows()
{
    QFETCH(int, format);
    QFETCH(QString, order);
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(
        m_db, QStringLiteral("SELECT * FROM kit_long WHERE grp <> ? ORDER BY ") + order, {3}));
    QVERIFY(grid.isPaged());
    // The name depends on the format only, so later data rows export over the file of an earlier
    // one. The comparison below then also fails if old content remains.
    const QString path = m_dir.filePath(QStringLiteral("rows.") +
                                        export_extension(static_cast<ExportFormat>(format)));
    SHOP_VERIFY_OK(export_grid(grid, path, static_cast<ExportFormat>(format)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each line ends with a line break, the last one too, so splitting leaves an empty piece at
    // the end. Once it is taken off, one title line and the rows remain.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), grid.rowCount() + 1);
    // Every row in the grid's order, with its shown values.
    const QChar separator = format == int(ExportFormat::Csv) ? u',' : u'\t';
    // The filter leaves 5538 rows. The picks cover both ends and the step from 4999 to 5000; line
    // r + 1 holds row r because of the title line. The plain join works as long as no shown value
    // needs quoting.
    for (int r : {0, 1, 4999, 5000, grid.rowCount() - 1}) {
        QStringList expected;
        for (int c = 0; c < 4; ++c)
            expected << grid.displayText(r, c);
        QCOMPARE(lines.at(r + 1), expected.join(separator));
    }
}

void TestPagedGrid::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(ExportFormat::Csv);
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx);
    QTest::newRow("htm") << int(ExportFormat::Htm);
}

void TestPagedGrid::cancelLeavesNoFile()
{
    QFETCH(int, format);
    // Calls the export below the grid: the query is built straight from the statement, and the
    // grid, never loaded, only lends its columns.
    const auto query =
        PagedQuery::fromStatement(QStringLiteral("SELECT * FROM kit_long ORDER BY id"), {});
    QVERIFY(query);
    FooterGrid grid;
    grid.setColumns(design());
    const ExportColumns columns = export_columns(grid);
    const QString extension = export_extension(static_cast<ExportFormat>(format));
    // Matches names that merely begin like the target, so a partly written file left beside it
    // under a longer name would be found too. The format in the name keeps the data rows apart.
    const QString pattern = QStringLiteral("cancel_") + extension + u'*';
    const QString path = m_dir.filePath(QStringLiteral("cancel_") + extension + u'.' + extension);
    qint64 told = 0;
    // The callback returns false once it is told of 1000 rows. As told ends at exactly 1000, the
    // export must report at that count and not call again after the refusal.
    const Status s = export_query(m_db, *query, query->order(), columns, path,
                                  static_cast<ExportFormat>(format), [&](qint64 rows) {
                                      told = rows;
                                      return rows < 1000;
                                  });
    QVERIFY(!s.ok());
    // Cancelling gives a status that is not ok but has no error text, which lets a caller tell it
    // from a real failure.
    QCOMPARE(s.error(), QString());
    QCOMPARE(told, 1000);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_dir.path()).entryList({pattern}, QDir::Files), QStringList());
    // Not cancelled, the same export writes the file.
    SHOP_VERIFY_OK(export_query(m_db, *query, query->order(), columns, path,
                                static_cast<ExportFormat>(format)));
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(QDir(m_dir.path()).entryList({pattern}, QDir::Files),
             QStringList({QFileInfo(path).fileName()}));
}

void TestPagedGrid::xlsRowLimitOffersXlsx()
{
    SHOP_VERIFY_OK(sql::execAll(
        m_db,
        {QStringLiteral("CREATE TABLE kit_huge (id integer PRIMARY KEY, pjmc text, sl integer)"),
         QStringLiteral("INSERT INTO kit_huge SELECT i, 'p' || i, i FROM (WITH RECURSIVE "
                        "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65536) "
                        "SELECT i FROM n) s")}));
    FooterGrid grid;
    grid.setColumns({GridColumn("pjmc", "配件名称"), GridColumn("sl", "数量")});
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_huge ORDER BY id")));
    QCOMPARE(grid.rowCount(), 65536); // with the title row, one more than a sheet holds
    const QString message = xls_row_limit_message(65536);
    QVERIFY(message.contains(QStringLiteral("65536")));
    // The direct export refuses with the message and writes nothing. Only the command below turns
    // that refusal into a question.
    const Status refused =
        export_grid(grid, m_dir.filePath(QStringLiteral("big.xls")), ExportFormat::Xls);
    QCOMPARE(refused.error(), message);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("big.xls"))));

    // Through the command: the question says why; No writes nothing, Yes writes a .xlsx.
    const QString question =
        message + QStringLiteral("\n是否改为导出为 Excel 2007 工作簿(.xlsx)？");
    {
        // Each hook has its own block, so the first is gone before the second begins with no texts
        // recorded.
        RecordingMessageHook hook;
        hook.prepareSaveFile(m_dir.filePath(QStringLiteral("big")), int(ExportFormat::Xls));
        hook.answer(question, false);
        QVERIFY(!grid_export(grid));
        QCOMPARE(hook.texts(), QStringList{question});
    }
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("big.xls"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("big.xlsx"))));
    {
        RecordingMessageHook hook;
        // The chosen name ends in .xls this time, yet after Yes the file must be big.xlsx and no
        // big.xls may appear.
        hook.prepareSaveFile(m_dir.filePath(QStringLiteral("big.xls")), int(ExportFormat::Xls));
        hook.answer(question, true);
        QVERIFY(grid_export(grid));
        QCOMPARE(hook.texts(), (QStringList{question, QStringLiteral("数据导出成功！")}));
    }
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("big.xlsx"))).size() > 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("big.xls"))));
}

SHOP_DB_TEST_MAIN(TestPagedGrid)
#include "tst_pagedgrid.moc"
