/*
 * Tests FooterGrid and its helpers column_index() and query_refresh() against a real database.
 * initTestCase() fills one small table, kit_rows, whose four rows are picked so that rounding,
 * empty values, equal names and letter case all occur; the expected numbers in the tests follow
 * from those rows. Each test builds its own grid, mostly with the columns of design(), and leaves
 * kit_rows unchanged, so the tests do not depend on each other's order. The one test that updates
 * and deletes rows makes a table for itself.
 */
#include "ColumnIndex.h"
#include "FooterGrid.h"
#include "GridQueries.h"
#include "Sql.h"
#include "TestDb.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

// The footer grid: rows by field name, footer texts, column layouts, sorting, and re-reading a
// list while keeping the row.
class TestFooterGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Lets go of the handle before runDbTests() goes on to close every connection.
    void cleanupTestCase() { m_db = QSqlDatabase(); }
    void formatValue_data();
    void formatValue();
    void footerShowsLabelCountAndSums();
    void footerOnlyWithRows();
    void valuesByFieldIgnoringCase();
    void failedLoadLeavesGridClosed();
    void columnIndexByField();
    void layoutSavedRestoredAndReset();
    void titleClickSortsAscendingThenDescending();
    void enterAndDoubleClickActivate();
    void queryRefreshLoadsClosedGrid();
    void queryRefreshKeepsRow();
    void queryRefreshRefusesBadNames();
    void locateByPrefix();

private:
    // Its positions 0 to 4 are the numbers that the tests on column order and column_index() count
    // with.
    QList<GridColumn> design() const;
    QSqlDatabase m_db;
};

void TestFooterGrid::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("grid"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    SHOP_VERIFY_OK(sql::execAll(
        m_db,
        {QStringLiteral(
            "CREATE TABLE kit_rows (id integer PRIMARY KEY, zvdate text, zvcode text, khmc text, "
            "C_sq double precision, sl integer, note text, oper_zv text)")}));
    // The first and last rows share a customer name, for the stable sort. The third has no amount,
    // the second no note, and 34.075 and -0.005 sit on rounding halves. Only the last number
    // begins with XT.
    const QList<QVariantList> rows = {
        {1, "2024-03-01", "XS-20240301-001", "张三汽配", 1200.5, 2, "a", "@ZORVANE@"},
        {2, "2024-03-02", "XS-20240302-001", "李四", 34.075, 3, QVariant(), "@ZORVANE@"},
        {3, "2024-03-02", "XS-20240302-002", "Wang", QVariant(), 5, "c", "@ZORVANE@"},
        {4, "2024-03-05", "XT-20240305-001", "张三汽配", -0.005, 1, "d", "@ZORVANE@"},
    };
    for (const QVariantList &r : rows)
        SHOP_VERIFY_OK(
            sql::exec(m_db, QStringLiteral("INSERT INTO kit_rows VALUES (?,?,?,?,?,?,?,?)"), r));
}

// Together these cover the footer kinds: a label, a count, a column with no footer, a money sum
// and a plain sum.
QList<GridColumn> TestFooterGrid::design() const
{
    return {
        GridColumn("zvdate", "业务日期").total(), GridColumn("zvcode", "业务单号", 16).count(),
        GridColumn("khmc", "客户名称", 20),       GridColumn("C_sq", "尚欠金额").money().sum(),
        GridColumn("sl", "数量", 6).sum(),
    };
}

// Each row gives a value, a format and the text expected; an empty format asks for the value's
// plain form.
void TestFooterGrid::formatValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // A null of type double, not an empty string: even with a number format it must show nothing
    // rather than 0.00.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << "0.00"
                          << "";
    QTest::newRow("plain text") << QVariant(QStringLiteral("张三")) << ""
                                << "张三";
    QTest::newRow("plain double") << QVariant(12.5) << ""
                                  << "12.5";
    // In binary the sum is 0.30000000000000004; the grid must not show that tail.
    QTest::newRow("plain double noise") << QVariant(0.1 + 0.2) << ""
                                        << "0.3";
    QTest::newRow("plain integer") << QVariant(7) << ""
                                   << "7";
    QTest::newRow("money") << QVariant(12.5) << "0.00"
                           << "12.50";
    // The double nearest to 1.005 lies slightly below it, so rounding its exact value would give
    // 1.00. The expected 1.01 rounds the decimal number a user sees.
    QTest::newRow("money half up") << QVariant(1.005) << "0.00"
                                   << "1.01";
    // Halves go away from zero, so a negative one grows in size: -2.675 gives -2.68, not -2.67.
    QTest::newRow("money negative half") << QVariant(-2.675) << "0.00"
                                         << "-2.68";
    // Rounds to zero, and the minus sign must go with the digits.
    QTest::newRow("money negative zero") << QVariant(-0.001) << "0.00"
                                         << "0.00";
    // A leading comma in the format asks for thousands separators; decimals still follow the rest
    // of the format.
    QTest::newRow("thousands") << QVariant(1234567.891) << ",0.00"
                               << "1,234,567.89";
    QTest::newRow("thousands negative") << QVariant(-1234.5) << ",0.00"
                                        << "-1,234.50";
    QTest::newRow("thousands small") << QVariant(999.0) << ",0.00"
                                     << "999.00";
    // 2.5 becomes 3; rounding halves to the even digit would give 2.
    QTest::newRow("integer format") << QVariant(2.5) << "0"
                                    << "3";
    // Text that reads as a number is formatted like one, while other text, as in the next case,
    // passes through untouched.
    QTest::newRow("numeric text") << QVariant(QStringLiteral("3.1")) << "0.00"
                                  << "3.10";
    QTest::newRow("non-numeric text") << QVariant(QStringLiteral("abc")) << "0.00"
                                      << "abc";
}

void TestFooterGrid::formatValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(format_grid_value(value, format), text);
}

void TestFooterGrid::footerShowsLabelCountAndSums()
{
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.footerText(QStringLiteral("zvdate")), QStringLiteral("合计"));
    // Counts the rows, and finds the column although the name is written in capitals.
    QCOMPARE(grid.footerText(QStringLiteral("ZVCODE")), QStringLiteral("4"));
    QCOMPARE(grid.footerText(QStringLiteral("khmc")), QString());
    // 1200.5 + 34.075 - 0.005 (the empty amount counts nothing)
    QCOMPARE(grid.footerText(QStringLiteral("C_sq")), QStringLiteral("1234.57"));
    // 2 + 3 + 5 + 1.
    QCOMPARE(grid.footerText(QStringLiteral("sl")), QStringLiteral("11"));
    // Rows count from 0, so this is the record with id 2: 34.075 is shown rounded, while the sum
    // above is taken from the unrounded amounts.
    QCOMPARE(grid.displayText(1, QStringLiteral("C_sq")), QStringLiteral("34.08"));
    // An empty amount stays blank instead of turning into 0.00.
    QCOMPARE(grid.displayText(2, QStringLiteral("C_sq")), QString());

    // Edits kept in the grid move the sums.
    grid.setValue(2, QStringLiteral("sl"), 15);
    QCOMPARE(grid.footerText(QStringLiteral("sl")), QStringLiteral("21"));

    // A thousands format applies to the sum as well.
    QList<GridColumn> cols = design();
    // Position 3 is C_sq.
    cols[3].format = QStringLiteral(",0.00");
    grid.setColumns(cols);
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    QCOMPARE(grid.footerText(QStringLiteral("C_sq")), QStringLiteral("1,234.57"));
}

void TestFooterGrid::footerOnlyWithRows()
{
    FooterGrid grid;
    grid.setColumns(design());
    QVERIFY(!grid.isFooterVisible());
    // The ids end at 4, so this opens the grid on an empty result, which is a different state from
    // a closed grid.
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows WHERE id > ?"), {100}));
    QVERIFY(grid.isOpen());
    QCOMPARE(grid.rowCount(), 0);
    QVERIFY(!grid.isFooterVisible());
    // The footer text is worked out even while the footer is hidden.
    QCOMPARE(grid.footerText(QStringLiteral("zvcode")), QStringLiteral("0"));
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows")));
    QVERIFY(grid.isFooterVisible());
    // Closes the grid, so the footer that the previous load brought up has to go.
    grid.clear();
    QVERIFY(!grid.isOpen());
    QVERIFY(!grid.isFooterVisible());
    // Overrides the rule about rows, even for a closed grid.
    grid.setFooterAlwaysVisible(true);
    QVERIFY(grid.isFooterVisible());
}

void TestFooterGrid::valuesByFieldIgnoringCase()
{
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    QCOMPARE(grid.value(0, QStringLiteral("KHMC")).toString(), QStringLiteral("张三汽配"));
    QCOMPARE(grid.value(0, QStringLiteral("c_SQ")).toDouble(), 1200.5);
    // Fields the grid does not show are still there.
    QCOMPARE(grid.value(2, QStringLiteral("note")).toString(), QStringLiteral("c"));
    // A NULL from the database is told apart from a wrong question: the field exists here, whereas
    // an unknown field or a row past the end gives an invalid value.
    QVERIFY(grid.value(1, QStringLiteral("note")).isNull());
    QVERIFY(!grid.value(0, QStringLiteral("nosuch")).isValid());
    QVERIFY(!grid.value(9, QStringLiteral("khmc")).isValid());
    // Loading makes the first row current without any call from the test.
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.currentValue(QStringLiteral("id")).toInt(), 1);

    // A column the window computes (the row's position), summed like any other.
    QList<GridColumn> withNumber = design();
    // Putting a column in front moves the others up by one, which is why zvdate is expected at 1
    // further down.
    withNumber.prepend(GridColumn("rno", "序号", 4).sum());
    grid.setColumns(withNumber);
    // The function gets the row counted from 0 and returns it plus one, so row 2 shows 3 and the
    // footer sums 1 + 2 + 3 + 4 = 10. The field is not in the query's result at all.
    grid.setComputedColumn(QStringLiteral("rno"), [](int row) { return QVariant(row + 1); });
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    QCOMPARE(grid.displayText(2, QStringLiteral("RNO")), QStringLiteral("3"));
    QCOMPARE(grid.value(3, QStringLiteral("rno")).toInt(), 4);
    QCOMPARE(grid.footerText(QStringLiteral("rno")), QStringLiteral("10"));
    QCOMPARE(column_index(grid, QStringLiteral("zvdate")), 1);

    // Without a design the grid shows every field under its own name.
    FooterGrid plain;
    SHOP_VERIFY_OK(plain.load(m_db, QStringLiteral("SELECT id, khmc FROM kit_rows ORDER BY id")));
    QCOMPARE(plain.columnFields().size(), 2);
    // Lowered before comparing, so the test does not depend on how the engine spells field names.
    QCOMPARE(plain.columnFields().at(1).toLower(), QStringLiteral("khmc"));
    QCOMPARE(plain.displayText(3, QStringLiteral("khmc")), QStringLiteral("张三汽配"));
}

void TestFooterGrid::failedLoadLeavesGridClosed()
{
    FooterGrid grid;
    grid.setColumns(design());
    // A good load comes first, so the test also proves that the failed one takes the old rows
    // away.
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows")));
    const Status s = grid.load(m_db, QStringLiteral("SELECT * FROM no_such_table"));
    QVERIFY(!s.ok());
    QVERIFY(!s.error().isEmpty());
    QVERIFY(!grid.isOpen());
    QCOMPARE(grid.rowCount(), 0);
}

void TestFooterGrid::columnIndexByField()
{
    FooterGrid grid;
    grid.setColumns(design());
    QCOMPARE(column_index(grid, QStringLiteral("zvdate")), 0);
    QCOMPARE(column_index(grid, QStringLiteral("c_sq")), 3);
    // The field exists in the table but not in the design, so it has no position.
    QCOMPARE(column_index(grid, QStringLiteral("note")), -1);
    // The position is the design position, wherever the user moved the column.
    grid.moveColumn(3, 0);
    QCOMPARE(column_index(grid, QStringLiteral("C_sq")), 3);
    // Hides by position and then asks by field name, so both ways must reach the same column even
    // after the move.
    grid.setColumnHidden(column_index(grid, QStringLiteral("C_sq")), true);
    QVERIFY(grid.isColumnHidden(QStringLiteral("c_sq")));
}

void TestFooterGrid::layoutSavedRestoredAndReset()
{
    QTemporaryDir dir;
    // The TempIni folder does not exist yet, so saving has to create it.
    const QString ini = dir.filePath(QStringLiteral("TempIni/GridColumns.ini"));
    const QString key = QStringLiteral("TForm_test.GridEh");
    {
        // The first grid lives in this block only; what the second one knows can come from the
        // file alone.
        FooterGrid grid;
        grid.setColumns(design());
        grid.setSortable(true);
        grid.setLayoutStore(ini, key);
        SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
        // Takes the column at position 2 to the front, giving the order 2, 0, 1, 3, 4 that is
        // expected after restoring.
        grid.moveColumn(2, 0);       // khmc first
        // The width is set by design position, so 1 is still zvcode although the move has shifted
        // it.
        grid.setColumnWidth(1, 333); // zvcode
        grid.setColumnHidden(QStringLiteral("sl"), true);
        grid.sortBy(QStringLiteral("C_sq"), Qt::DescendingOrder);
        QVERIFY(grid.saveLayout());
    }
    QVERIFY(QFile::exists(ini));
    {
        QSettings s(ini, QSettings::IniFormat);
        QVERIFY(s.childGroups().contains(QStringLiteral("GridColumns")));
    }
    {
        FooterGrid grid;
        grid.setColumns(design());
        // Naming the store is enough to bring the layout back: restoreLayout() is not called, and
        // no data is loaded yet.
        grid.setLayoutStore(ini, key);
        QCOMPARE(grid.visualOrder(), (QList<int>{2, 0, 1, 3, 4}));
        QCOMPARE(grid.columnWidth(1), 333);
        QVERIFY(grid.isColumnHidden(QStringLiteral("sl")));
        QCOMPARE(grid.sortField(), QStringLiteral("C_sq"));
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
        QVERIFY(grid.header()->isSortIndicatorShown());
        // The sort applies to what is loaded: largest amount first, empty last.
        SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
        // Descending amounts are 1200.5, 34.075, -0.005 and then the empty one, so the ids run 1,
        // 2, 4, 3.
        QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 1);
        QCOMPARE(grid.value(3, QStringLiteral("id")).toInt(), 3);
        // Another grid's layout in the same file is its own.
        FooterGrid other;
        other.setColumns(design());
        other.setLayoutStore(ini, QStringLiteral("TForm_other.GridEh"));
        QCOMPARE(other.visualOrder(), (QList<int>{0, 1, 2, 3, 4}));

        // Removes the stored layout; the file itself disappears, as this was the only layout saved
        // in it.
        QVERIFY(grid.resetLayout());
        QVERIFY(!QFile::exists(ini));
        // The current layout stays until the window is opened again.
        QCOMPARE(grid.visualOrder(), (QList<int>{2, 0, 1, 3, 4}));
    }
    FooterGrid fresh;
    fresh.setColumns(design());
    // Without a store there is nothing to restore from, and the call says so.
    QVERIFY(!fresh.restoreLayout());
    fresh.setLayoutStore(ini, key);
    // The design order shows two things: the reset lasted, and the grid destroyed above did not
    // write its layout back.
    QCOMPARE(fresh.visualOrder(), (QList<int>{0, 1, 2, 3, 4}));
    QVERIFY(!fresh.isColumnHidden(QStringLiteral("sl")));
    QCOMPARE(fresh.sortField(), QString());
}

void TestFooterGrid::titleClickSortsAscendingThenDescending()
{
    FooterGrid grid;
    grid.setColumns(design());
    grid.resize(900, 300);
    grid.show();
    // The header needs its real geometry before a click can be aimed at it.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    QHeaderView *h = grid.header();
    const int khmc = column_index(grid, QStringLiteral("khmc"));
    auto clickTitle = [&] {
        // Aims at the middle of the title, away from the edges where a press would resize the
        // column.
        const QPoint at(h->sectionViewportPosition(khmc) + h->sectionSize(khmc) / 2,
                        h->height() / 2);
        // Qt delivers the mouse events of a scrolling view to its viewport, so the click goes
        // there and not to the header itself.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    };
    // Not sortable: a click changes nothing.
    clickTitle();
    QCOMPARE(grid.sortField(), QString());
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 1);

    grid.setSortable(true);
    // Picked before sorting, so that its record has to move: it goes from row 1 to row 3.
    grid.setCurrentRow(1); // 李四
    clickTitle();
    QCOMPARE(grid.sortField(), QStringLiteral("khmc"));
    QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);
    QVERIFY(h->isSortIndicatorShown());
    QStringList names;
    // Reads the names in the order the grid now shows them. 张 is U+5F20 and 李 is U+674E, so 张
    // comes first.
    for (int r = 0; r < grid.rowCount(); ++r)
        names << grid.value(r, QStringLiteral("khmc")).toString();
    // Code-point order: Latin before Chinese; equal names keep their order.
    QCOMPARE(names, (QStringList{"Wang", "张三汽配", "张三汽配", "李四"}));
    // Ids 1 and 4 share a name; the one loaded first stays first.
    QCOMPARE(grid.value(1, QStringLiteral("id")).toInt(), 1);
    // The current row follows its record.
    QCOMPARE(grid.currentValue(QStringLiteral("khmc")).toString(), QStringLiteral("李四"));
    clickTitle();
    QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(grid.value(0, QStringLiteral("khmc")).toString(), QStringLiteral("李四"));
    // A reload keeps the sort.
    SHOP_VERIFY_OK(grid.reload(m_db));
    // The statement still says ORDER BY id, so finding Wang at the bottom shows that the grid
    // sorted again after reading.
    QCOMPARE(grid.value(3, QStringLiteral("khmc")).toString(), QStringLiteral("Wang"));
}

void TestFooterGrid::enterAndDoubleClickActivate()
{
    FooterGrid grid;
    grid.setColumns(design());
    grid.resize(900, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy activated(&grid, &FooterGrid::activated);
    // Loading may already emit this signal, so the test looks at the last emission and not at
    // their number.
    QSignalSpy moved(&grid, &FooterGrid::currentRowChanged);
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    // Key presses are meant for the view inside the grid, so that is what gets the focus and the
    // keys.
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 1);
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().at(0).toInt(), 1);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    // Row 2 differs from the current row 1, so the double-click has to report the row under the
    // mouse.
    const QRect cell = grid.view()->visualRect(grid.view()->model()->index(2, 1));
    // A double-click is a press followed by a second press that is a double-click.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    // One from Enter and one from the double-click: the single click before it moved the row but
    // activated nothing.
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
}

void TestFooterGrid::queryRefreshLoadsClosedGrid()
{
    FooterGrid grid;
    grid.setColumns(design());
    // A grid that was never loaded has no statement to repeat, so the table, condition and order
    // given here are used. Quantities 2, 3 and 5 pass, 1 does not, and the descending order puts
    // id 3 first.
    SHOP_VERIFY_OK(query_refresh(grid, m_db, QStringLiteral("kit_rows"), QStringLiteral("sl >= ?"),
                                 {2}, SqlOrder::desc(QStringLiteral("id"))));
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 3);
    // Every column of the table is there.
    QCOMPARE(grid.value(0, QStringLiteral("note")).toString(), QStringLiteral("c"));
}

void TestFooterGrid::queryRefreshKeepsRow()
{
    // A table of its own, because the rows are changed and deleted below.
    SHOP_VERIFY_OK(sql::execAll(
        m_db,
        {QStringLiteral("CREATE TABLE kit_refresh (id integer PRIMARY KEY, v text, oper_zv text)"),
         QStringLiteral("INSERT INTO kit_refresh VALUES "
                        "(1,'a','s'),(2,'b','s'),(3,'c','s'),(4,'d','s'),(5,'e','s')")}));
    FooterGrid grid;
    // The grid's own statement is what runs again, whatever is handed over now.
    SHOP_VERIFY_OK(
        grid.load(m_db, QStringLiteral("SELECT * FROM kit_refresh WHERE id > ? ORDER BY id"), {0}));
    // Row 3 is the record with id 4, the one updated next.
    grid.setCurrentRow(3);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE kit_refresh SET v = 'D' WHERE id = 4")));
    // The order handed over is descending; had it been used, row 3 would hold id 2 with "b".
    // Finding "D" there proves that the grid's first statement ran again.
    SHOP_VERIFY_OK(query_refresh(grid, m_db, QStringLiteral("kit_refresh"), QString(), {},
                                 SqlOrder::desc(QStringLiteral("id"))));
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(grid.currentValue(QStringLiteral("v")).toString(), QStringLiteral("D"));
    // Fewer rows than the remembered position: the last row.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM kit_refresh WHERE id >= 3")));
    // Ids 1 and 2 remain, so position 3 no longer exists and the current row becomes 1.
    SHOP_VERIFY_OK(query_refresh(grid, m_db, QStringLiteral("kit_refresh"), QString(), {},
                                 SqlOrder::desc(QStringLiteral("id"))));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.currentRow(), 1);
    // An empty list is loaded afresh from the table in the given order.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM kit_refresh")));
    // Leaves the grid loaded with no rows, the state in which query_refresh() turns to its
    // arguments.
    SHOP_VERIFY_OK(grid.reload(m_db));
    QCOMPARE(grid.rowCount(), 0);
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("INSERT INTO kit_refresh VALUES (7,'x','s'),(8,'y','t')")));
    // The old statement, id > 0, would return both new rows; the condition given here lets only id
    // 7 through.
    SHOP_VERIFY_OK(query_refresh(grid, m_db, QStringLiteral("kit_refresh"),
                                 QStringLiteral("oper_zv = ?"), {QStringLiteral("s")},
                                 SqlOrder::desc(QStringLiteral("id"))));
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.value(0, QStringLiteral("id")).toInt(), 7);
}

void TestFooterGrid::queryRefreshRefusesBadNames()
{
    FooterGrid grid;
    // Table and order names become part of the SQL text and cannot be bound as values, so anything
    // but a plain name has to be refused before a statement is run.
    QVERIFY(!query_refresh(grid, m_db, QStringLiteral("kit_rows; DROP TABLE kit_rows"), QString(),
                           {}, SqlOrder::asc(QStringLiteral("id")))
                 .ok());
    QVERIFY(!query_refresh(grid, m_db, QStringLiteral("kit_rows"), QString(), {},
                           SqlOrder::asc(QStringLiteral("id desc, (select 1)")))
                 .ok());
    QVERIFY(!grid.isOpen());
    // All four rows are still there, so the second half of the first name was not executed.
    QCOMPARE(sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM kit_rows"))->toInt(), 4);
}

void TestFooterGrid::locateByPrefix()
{
    FooterGrid grid;
    grid.setColumns(design());
    SHOP_VERIFY_OK(grid.load(m_db, QStringLiteral("SELECT * FROM kit_rows ORDER BY id")));
    // Lower-case "wa" finds "Wang": the search compares the beginning of the text and ignores
    // case.
    QVERIFY(grid.locate(QStringLiteral("khmc"), QStringLiteral("wa")));
    QCOMPARE(grid.currentRow(), 2);
    QVERIFY(grid.locate(QStringLiteral("zvcode"), QStringLiteral("XT")));
    QCOMPARE(grid.currentRow(), 3);
    // No name begins like this; a failed search must leave the current row where it was.
    QVERIFY(!grid.locate(QStringLiteral("khmc"), QStringLiteral("赵")));
    QCOMPARE(grid.currentRow(), 3);
}

// Supplies main(). The moc file has to be included after it because the Q_OBJECT class is declared
// in a source file, not in a header.
SHOP_DB_TEST_MAIN(TestFooterGrid)
#include "tst_footergrid.moc"
