/*
 * Runs the pickers and list filters against real tables and compares what comes back. initTestCase
 * fills Customer and Sales; addCustomer stores each name with its pinyin and wubi initials, so
 * typed initials can match as well as the name. One customer belongs to another shop and must stay
 * out of the results, which rests on the shop code in m_globals. Search tests go from the text in
 * the box through dropdown_search to the box's results; filter tests go from DateRange or
 * SqlFilter through ids() to a list of document codes.
 */
#include "DateRange.h"
#include "DropDownSearch.h"
#include "Globals.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "Sql.h"
#include "SqlFilter.h"
#include "TestDb.h"
#include "Wubi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>

// The pickers that read the database: drop-down search, combo-box filling, and the conditions
// of list filters (dates, exact or contained text) run on both engines.
class TestPickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Lets go of the handle to the connection. Qt complains when a connection is removed while a
    // QSqlDatabase still refers to it.
    void cleanupTestCase() { m_db = QSqlDatabase(); }
    void dropdownSearch_data();
    void dropdownSearch();
    void dropdownSearchDistinctOrderedAndExtra();
    void dropdownSearchWithoutCompanionColumns();
    void dropdownSearchRefusesBadNamesAndBlankText();
    void dropdownPickAndEnter();
    void comboboxFillOrderAndShop();
    void comboboxFillRefusesBadNames();
    void dateRangeRows_data();
    void dateRangeRows();
    void textFilterRows_data();
    void textFilterRows();

private:
    void addCustomer(const QString &name, const QString &shop = QStringLiteral("@ZORVANE@"),
                     const QString &stopped = QStringLiteral("0"));
    QStringList ids(const SqlFilter &filter);
    QSqlDatabase m_db;
    // Used as constructed. Its ShopCode has to equal the shop of the rows added here, or
    // dateRangeRows would find no document.
    Globals m_globals;
};

// The initials come from the same functions the program offers, not from literals. A failed check
// returns from this helper only; Qt still marks initTestCase as failed and then skips the tests.
void TestPickers::addCustomer(const QString &name, const QString &shop, const QString &stopped)
{
    auto wb = wubi_initials(m_db, name);
    QVERIFY2(wb.ok(), qPrintable(wb.error()));
    // The values follow the column list, not the parameter list: stopped goes before shop.
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral(
            "INSERT INTO Customer (khmc, khmc_jm, khmc_wbjm, tzwl, oper_zv) VALUES (?,?,?,?,?)"),
        {name, pinyin_initials(name), *wb, stopped, shop}));
}

void TestPickers::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("pickers"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // The names are picked to catch loose matching. Read as a wildcard, "50%" would also find
    // 5000汽配 and "a_c" would also find ABC Motors. The last name contains 张三汽配 but belongs to
    // another shop, so it shows up if the shop condition is lost.
    addCustomer(QStringLiteral("张三汽配"));
    addCustomer(QStringLiteral("50%折扣店"));
    addCustomer(QStringLiteral("5000汽配"));
    addCustomer(QStringLiteral("ABC Motors"));
    addCustomer(QStringLiteral("abc parts"), QStringLiteral("@ZORVANE@"), QStringLiteral("1"));
    addCustomer(QStringLiteral("A_C 汽修"));
    addCustomer(QStringLiteral("张三汽配分店"), QStringLiteral("@OTHER@"));
    // One customer has two documents, XS-1 and XS-3, so searches here can show that a value
    // appears once. The dates leave gaps around 2 and 5 March, the limits used by dateRangeRows.
    const QList<QVariantList> sales = {
        {"XS-1", "2024-03-01", "张三汽配", "ZSQP"},
        {"XS-2", "2024-03-02", "李四", "LS"},
        {"XS-3", "2024-03-05", "张三汽配", "ZSQP"},
        {"XS-4", "2024-03-10", "王五", "WW"},
    };
    for (const QVariantList &s : sales)
        SHOP_VERIFY_OK(sql::exec(m_db,
                                 QStringLiteral("INSERT INTO Sales (zvcode, zvdate, khmc, khmc_jm, "
                                                "oper_zv) VALUES (?,?,?,?,'@ZORVANE@')"),
                                 s));
}

void TestPickers::dropdownSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("percent is literal") << "50%" << QStringList{"50%折扣店"};
    QTest::newRow("digits") << "50" << QStringList{"5000汽配", "50%折扣店"};
    // The stopped customer, abc parts, is expected too: the search itself does not look at tzwl.
    // Leaving such rows out takes the extra condition tested further down.
    QTest::newRow("latin any case") << "aBc" << QStringList{"ABC Motors", "abc parts"};
    QTest::newRow("underscore is literal") << "a_c" << QStringList{"A_C 汽修"};
    QTest::newRow("pinyin initials") << "zsqp" << QStringList{"张三汽配"};
    QTest::newRow("name") << "汽配" << QStringList{"5000汽配", "张三汽配"};
    QTest::newRow("blanks around") << "  三汽 " << QStringList{"张三汽配"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestPickers::dropdownSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, results);
    DropDownSearch box;
    box.setText(typed);
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Customer"),
                                   QStringLiteral("khmc"), &box,
                                   SqlOrder::asc(QStringLiteral("khmc"))));
    QStringList got = box.results();
    // Byte order of the engines' collations differs for mixed scripts: compare as sets, order
    // is tested separately.
    got.sort();
    results.sort();
    QCOMPARE(got, results);
}

void TestPickers::dropdownSearchDistinctOrderedAndExtra()
{
    DropDownSearch box;
    // Wubi initials of 张三汽配 match as well.
    auto wb = wubi_initials(m_db, QStringLiteral("张三"));
    SHOP_VERIFY_OK(wb);
    // Only asks whether the name is among the results, since other names could share these wubi
    // initials.
    box.setText(*wb);
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Customer"),
                                   QStringLiteral("khmc"), &box,
                                   SqlOrder::asc(QStringLiteral("khmc"))));
    QVERIFY(box.results().contains(QStringLiteral("张三汽配")));
    // Each value once, ordered by another column (newest document first).
    box.setText(QStringLiteral("s"));
    // "s" occurs in the initials ZSQP and LS but not in WW. Newest first, 张三汽配 leads through XS-3
    // and 李四 follows with XS-2; the older XS-1 must not add a second entry.
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Sales"), QStringLiteral("khmc"),
                                   &box, SqlOrder::desc(QStringLiteral("id"))));
    QCOMPARE(box.results(), (QStringList{QStringLiteral("张三汽配"), QStringLiteral("李四")}));
    // Now the order is by the searched column itself. Only the number is checked, because the
    // order of Chinese names depends on the engine's collation.
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Sales"), QStringLiteral("khmc"),
                                   &box, SqlOrder::desc(QStringLiteral("khmc"))));
    QCOMPARE(box.results().size(), 2);
    // The extra condition and its values.
    box.setText(QStringLiteral("abc"));
    SHOP_VERIFY_OK(dropdown_search(
        m_db, m_globals, QStringLiteral("Customer"), QStringLiteral("khmc"), &box,
        SqlOrder::asc(QStringLiteral("khmc")), QStringLiteral("tzwl <> ?"), {QStringLiteral("1")}));
    QCOMPARE(box.results(), QStringList{QStringLiteral("ABC Motors")});
}

// The table has pinyin initials but no column for wubi initials. The search has to manage with the
// columns that exist, and "hh" must still find HHS whatever the case.
void TestPickers::dropdownSearchWithoutCompanionColumns()
{
    SHOP_VERIFY_OK(sql::execAll(
        m_db,
        {QStringLiteral(
             "CREATE TABLE kit_names (id integer PRIMARY KEY, mc text, mc_jm text, oper_zv text)"),
         QStringLiteral("INSERT INTO kit_names VALUES "
                        "(1,'火花塞','HHS','@ZORVANE@'),(2,'刹车片','SCP','@ZORVANE@')")}));
    DropDownSearch box;
    box.setText(QStringLiteral("hh"));
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("kit_names"),
                                   QStringLiteral("mc"), &box, {}));
    QCOMPARE(box.results(), QStringList{QStringLiteral("火花塞")});
}

void TestPickers::dropdownSearchRefusesBadNamesAndBlankText()
{
    DropDownSearch box;
    box.setText(QStringLiteral("abc"));
    // Each call spoils one argument: the table, the column, the order, then a table and a column
    // that are well formed but do not exist. All must fail and leave the results empty.
    QVERIFY(!dropdown_search(m_db, m_globals, QStringLiteral("Customer c, Users"),
                             QStringLiteral("khmc"), &box, SqlOrder::asc(QStringLiteral("khmc")))
                 .ok());
    QVERIFY(!dropdown_search(m_db, m_globals, QStringLiteral("Customer"),
                             QStringLiteral("khmc||pwd"), &box,
                             SqlOrder::asc(QStringLiteral("khmc")))
                 .ok());
    QVERIFY(!dropdown_search(m_db, m_globals, QStringLiteral("Customer"), QStringLiteral("khmc"),
                             &box, SqlOrder::asc(QStringLiteral("1; DROP TABLE Customer")))
                 .ok());
    QVERIFY(!dropdown_search(m_db, m_globals, QStringLiteral("NoSuchTable"), QStringLiteral("khmc"),
                             &box, {})
                 .ok());
    QVERIFY(!dropdown_search(m_db, m_globals, QStringLiteral("Customer"), QStringLiteral("nosuch"),
                             &box, {})
                 .ok());
    QVERIFY(box.results().isEmpty());
    // Blank text is no error, but it starts no search either: the earlier results stay as they
    // were.
    box.showResults({QStringLiteral("old")});
    box.setText(QStringLiteral("   "));
    SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Customer"),
                                   QStringLiteral("khmc"), &box, {}));
    QCOMPARE(box.results(), QStringList{QStringLiteral("old")});
}

void TestPickers::dropdownPickAndEnter()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *box = new DropDownSearch(&window);
    layout->addWidget(other);
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy searchRequested(box, &DropDownSearch::searchRequested);
    QSignalSpy picked(box, &DropDownSearch::picked);
    // Does what a form would do: a request runs the search and fills the box. The signal is
    // delivered directly, so the results are there when keyClick returns.
    connect(box, &DropDownSearch::searchRequested, this, [&] {
        SHOP_VERIFY_OK(dropdown_search(m_db, m_globals, QStringLiteral("Customer"),
                                       QStringLiteral("khmc"), box,
                                       SqlOrder::asc(QStringLiteral("khmc"))));
    });
    box->setFocus();
    box->insert(QStringLiteral("汽配"));
    // Takes the focus away first, so the check below shows that opening the list brings it back to
    // the box. keyClick sends the key to the box whether it has the focus or not.
    other->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(searchRequested.size(), 1);
    QVERIFY(box->isDroppedDown());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->results().size(), 2);
    // In the list: Down, then Enter picks the second result.
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    // The list opens on its first entry, so one Down reaches index 1. The expected text is read
    // from results(), as the order of the two names depends on the engine.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), box->results().at(1));
    QCOMPARE(box->text(), box->results().at(1));
    QVERIFY(!box->isDroppedDown());
    // Still one request: the Enter that picks an entry must not start a new search.
    QCOMPARE(searchRequested.size(), 1);
    // Without results the list stays closed.
    box->setText(QStringLiteral("xyz"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(searchRequested.size(), 2);
    QVERIFY(box->results().isEmpty());
    QVERIFY(!box->isDroppedDown());
}

void TestPickers::comboboxFillOrderAndShop()
{
    // Only three of the five rows qualify: 产地 is another category and 别家车 belongs to another shop.
    const QList<QVariantList> rows = {
        {"车型", "桑塔纳", "1", "@ZORVANE@"}, {"产地", "上海", "0", "@ZORVANE@"},
        {"车型", "奥迪", "0", "@ZORVANE@"},   {"车型", "别家车", "0", "@OTHER@"},
        {"车型", "捷达", "1", "@ZORVANE@"},
    };
    for (const QVariantList &r : rows)
        SHOP_VERIFY_OK(sql::exec(
            m_db,
            QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, oper_zv) VALUES (?,?,?,?)"),
            r));
    PinyinComboBox box;
    // An item from before the fill, which must be gone afterwards.
    box.addMatchItem(QStringLiteral("旧的"));
    SHOP_VERIFY_OK(combobox_fill(m_db, m_globals, QStringLiteral("DataDictionary"),
                                 QStringLiteral("mc"), &box, QStringLiteral("lb = ?"),
                                 {QStringLiteral("车型")}, QStringLiteral("bs")));
    // The items keep the order in which the rows were added. Their bs values run 1, 0, 1, so the
    // list is sorted neither by that column nor by name.
    const QStringList models{QStringLiteral("桑塔纳"), QStringLiteral("奥迪"),
                             QStringLiteral("捷达")};
    QCOMPARE(box.matchItems(), models);
    QCOMPARE(box.shownItems(), models);
    QCOMPARE(box.matchData(QStringLiteral("捷达")).toString(), QStringLiteral("1"));
    QCOMPARE(box.currentIndex(), -1);
    // Filtering by the initials of 捷达 narrows only what is shown; the reset brings back the full
    // list without another query.
    box.filterItems(QStringLiteral("jd"));
    QCOMPARE(box.shownItems(), QStringList{QStringLiteral("捷达")});
    combobox_reset(&box);
    QCOMPARE(box.shownItems(), models);
}

void TestPickers::comboboxFillRefusesBadNames()
{
    PinyinComboBox box;
    // The item must survive all four failed calls, so a fill may replace the list only once its
    // query has succeeded.
    box.setMatchItems({QStringLiteral("留下")});
    QVERIFY(!combobox_fill(m_db, m_globals, QStringLiteral("DataDictionary;"), QStringLiteral("mc"),
                           &box)
                 .ok());
    QVERIFY(!combobox_fill(m_db, m_globals, QStringLiteral("DataDictionary"),
                           QStringLiteral("mc, pwd"), &box)
                 .ok());
    QVERIFY(!combobox_fill(m_db, m_globals, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                           &box, {}, {}, QStringLiteral("bs)--"))
                 .ok());
    QVERIFY(
        !combobox_fill(m_db, m_globals, QStringLiteral("NoSuchTable"), QStringLiteral("mc"), &box)
             .ok());
    QCOMPARE(box.matchItems(), QStringList{QStringLiteral("留下")});
}

// where() is joined directly to the table name, so it has to bring its own leading space and
// keyword, or nothing when there is no condition. Sorting by code makes the result comparable as a
// list.
QStringList TestPickers::ids(const SqlFilter &filter)
{
    QStringList out;
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT zvcode FROM Sales") + filter.where() +
                           QStringLiteral(" ORDER BY zvcode"),
                       filter.values());
    if (!q) {
        qWarning("%s", qPrintable(q.error()));
        // A value no test expects. An empty list would let a failing query pass in the rows that
        // expect no documents.
        return {QStringLiteral("error")};
    }
    while (q->next())
        out << q->value(0).toString();
    return out;
}

void TestPickers::dateRangeRows_data()
{
    QTest::addColumn<bool>("fromTicked");
    QTest::addColumn<bool>("toTicked");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("both: between, inclusive") << true << true << QStringList{"XS-2", "XS-3"};
    // With only the first date ticked the range is that single day, not everything from it on;
    // XS-3 and XS-4 would show the difference.
    QTest::newRow("first: that day") << true << false << QStringList{"XS-2"};
    QTest::newRow("second: up to that day") << false << true << QStringList{"XS-1", "XS-2", "XS-3"};
    QTest::newRow("none: every day")
        << false << false << QStringList{"XS-1", "XS-2", "XS-3", "XS-4"};
}

void TestPickers::dateRangeRows()
{
    QFETCH(bool, fromTicked);
    QFETCH(bool, toTicked);
    QFETCH(QStringList, rows);
    DateRange range(QStringLiteral("业务日期"), QStringLiteral("日 期 至"));
    // Both dates are always set and only the ticks vary, so an unticked date must have no effect.
    // XS-2 and XS-3 lie exactly on the limits, which tests that both ends are included.
    range.set(QDate(2024, 3, 2), fromTicked, QDate(2024, 3, 5), toTicked);
    SqlFilter filter(engineOf(m_db));
    filter.addEquals(QStringLiteral("oper_zv"), m_globals.ShopCode);
    range.addTo(filter, QStringLiteral("zvdate"));
    QCOMPARE(ids(filter), rows);
}

void TestPickers::textFilterRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("contains name") << "三汽" << false << QStringList{"XS-1", "XS-3"};
    QTest::newRow("exact name") << "张三汽配" << true << QStringList{"XS-1", "XS-3"};
    QTest::newRow("exact refuses part") << "三汽" << true << QStringList{};
    QTest::newRow("exact initials any case") << "zsqp" << true << QStringList{"XS-1", "XS-3"};
    // "s" is found in ZSQP and LS, which brings three documents; WW has none. The exact rows above
    // match a whole name or whole initials instead.
    QTest::newRow("contains initials") << "s" << false << QStringList{"XS-1", "XS-2", "XS-3"};
    QTest::newRow("wildcard literal") << "%" << false << QStringList{};
    // Blank text adds no condition even when an exact match is asked for, so all four documents
    // come back.
    QTest::newRow("blank: no condition")
        << " " << true << QStringList{"XS-1", "XS-2", "XS-3", "XS-4"};
}

void TestPickers::textFilterRows()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, rows);
    SqlFilter filter(engineOf(m_db));
    filter.addName(QStringLiteral("khmc"), text, exact);
    QCOMPARE(ids(filter), rows);
}

SHOP_DB_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
