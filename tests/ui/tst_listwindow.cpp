/*
 * Runs the list window and document window frames against a database that one shared session opens
 * before the first test. SalesList declares columns, filters and buttons to the frame and supplies
 * a function that turns the current filter contents into a query; search() runs it and fills the
 * grid. The tests expect the four sales inserted at the start, so a test that adds or changes
 * sales would upset the counts in the others. Windows opened through openModal() are created on
 * the heap and free themselves after closing, so the tests watch them through a QPointer.
 */
#include "DateRange.h"
#include "DocumentWindow.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "KitSession.h"
#include "ListWindow.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "RecordingMessageHook.h"
#include "Sql.h"
#include "TestDb.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// A list window described as data over the frame, as the history and query windows are.
class SalesList : public ListWindow
{
public:
    // Everything is registered with the frame in the constructor: filters, buttons, menu and query
    // builder. The frame can then clear the filters and apply the rights without knowing this
    // class.
    explicit SalesList(Session &session)
        : ListWindow(session, {QStringLiteral("TForm_kit_list"),
                               QStringLiteral("销售追款查询"),
                               {GridColumn("zvdate", "业务日期").total(),
                                GridColumn("zvcode", "业务单号", 16).count(),
                                GridColumn("khmc", "客户名称", 20),
                                GridColumn("C_xsje", "销售金额").money().sum()},
                               QStringLiteral("GridEh"),
                               QStringLiteral("xsqd_qk"),
                               QString(),
                               false,
                               QStringLiteral("GridColumns.ini")})
    {
        customer = new DropDownSearch(this);
        customer->setObjectName(QStringLiteral("khmc"));
        addFilter(QStringLiteral("客户名称:"), customer);
        number = new QLineEdit(this);
        number->setObjectName(QStringLiteral("zvcode"));
        addFilter(QStringLiteral("业务单号:"), number);
        model = new PinyinComboBox(this);
        model->setObjectName(QStringLiteral("cx"));
        model->setMatchItems({QStringLiteral("捷达"), QStringLiteral("桑塔纳")});
        addFilter(QStringLiteral("车型:"), model);
        dates = addDateRange(QStringLiteral("业务日期"), QStringLiteral("日 期 至"));
        // These defaults are also what the clear button goes back to, and they limit a first
        // search to March 2024.
        dates->setDefaults(QDate(2024, 3, 1), true, QDate(2024, 3, 31), true);
        // The last argument names the right the button needs. The test user holds zv300 but not
        // zv301, so of these two buttons only this one is enabled.
        chase = addButton(QStringLiteral("追款设置"), QStringLiteral("But_zksz"), {},
                          QStringLiteral("zv300"));
        cancel = addButton(QStringLiteral("取消追款"), QStringLiteral("But_qxzk"), {},
                           QStringLiteral("zv301"));
        addExportButton(QStringLiteral("导出"));
        addPrintButton(QStringLiteral("打印"));
        addStandardMenu();
        // Called for each search, so it reads the filter boxes as they are at that moment. It
        // captures the window itself, not copies of the texts.
        setQueryBuilder([this]() -> std::optional<ListQuery> {
            // Lets a test produce a real database error: the statement is well formed but names a
            // column that does not exist.
            if (broken)
                return ListQuery{QStringLiteral("SELECT nosuchcolumn FROM Sales"), {}};
            // Starts from the frame's own shop condition; the window's filters are added to it. An
            // empty text or unticked date adds nothing.
            SqlFilter f = shopFilter();
            addNameFilter(f, QStringLiteral("khmc"), customer->text());
            addTextFilter(f, {QStringLiteral("zvcode")}, number->text());
            dates->addTo(f, QStringLiteral("zvdate"));
            // The WHERE text and the values come from the same filter, which keeps the question
            // marks and values in step. Ordering by id descending puts the sale inserted last in
            // row 0.
            return ListQuery{QStringLiteral("SELECT * FROM Sales") + f.where() +
                                 QStringLiteral(" ORDER BY id DESC"),
                             f.values()};
        });
    }

    DropDownSearch *customer;
    QLineEdit *number;
    PinyinComboBox *model;
    DateRange *dates;
    QPushButton *chase;
    QPushButton *cancel;
    bool broken = false;
};

// A document window that records which of its hooks ran.
class KitDocument : public DocumentWindow
{
public:
    using DocumentWindow::DocumentWindow;
    QStringList calls;
    // Refuses to close until a test sets it, so both outcomes of Esc can be tried on one window.
    bool mayClose = false;

protected:
    void settle() override { calls << QStringLiteral("settle"); }
    bool closeDocument() override
    {
        calls << QStringLiteral("close");
        return mayClose;
    }
    void newDocument() override { calls << QStringLiteral("new"); }
    void saveDocument() override { calls << QStringLiteral("save"); }
    void openOldDocument() override { calls << QStringLiteral("open"); }
    QString shortcutNotice() const override { return QStringLiteral("10.结算［F1］"); }
};

} // namespace

// The list-window and document-window frames on a real installation.
class TestListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void frameHasTheStandardParts();
    void searchByKeyAndFilters();
    void exactTickMatchesWholeText();
    void clearRestoresFilters();
    void rightsDisableButtons();
    void menuAndHooks();
    void databaseErrorShowsErrorBox();
    void documentWindowKeys();

private:
    // Shared by the tests: made in initTestCase() and dropped in cleanupTestCase(), so windows may
    // use the session anywhere in between.
    std::unique_ptr<KitSession> m_kit;
};

void TestListWindow::initTestCase()
{
    // The status is checked before anything else, so a failed setup stops the run here instead of
    // showing up as wrong counts later.
    m_kit = std::make_unique<KitSession>();
    SHOP_VERIFY_OK(m_kit->status());
    // Three sales in March and one in February, so the default dates leave one out. 张三汽配 appears
    // twice, to tell filtering by customer from filtering by number.
    const QList<QVariantList> sales = {
        {"XS-20240301-001", "2024-03-01", "张三汽配", "ZSQP", 100.0},
        {"XS-20240305-001", "2024-03-05", "张三汽配", "ZSQP", 20.5},
        {"XT-20240310-001", "2024-03-10", "李四", "LS", 7.25},
        {"XS-20240201-001", "2024-02-01", "王五", "WW", 1.0},
    };
    for (const QVariantList &s : sales)
        SHOP_VERIFY_OK(sql::exec(m_kit->db(),
                                 QStringLiteral("INSERT INTO Sales (zvcode, zvdate, khmc, khmc_jm, "
                                                "C_xsje, oper_zv) VALUES (?,?,?,?,?,'@ZORVANE@')"),
                                 s));
    // Set before a window is built, since the windows take their button rights from it.
    m_kit->globals().UserRights = QStringLiteral("*zv300*");
}

void TestListWindow::cleanupTestCase()
{
    m_kit.reset();
}

// The window is only constructed, never shown or searched: the standard parts must already be
// there, the exact tick must be off and the grid closed. Other tests address the menu items by the
// positions checked here.
void TestListWindow::frameHasTheStandardParts()
{
    SalesList w(m_kit->session());
    QCOMPARE(w.objectName(), QStringLiteral("TForm_kit_list"));
    QCOMPARE(w.windowTitle(), QStringLiteral("销售追款查询"));
    QCOMPARE(w.searchButton()->text(), QStringLiteral("查询(F1)"));
    QCOMPARE(w.clearButton()->text(), QStringLiteral("清除(&C)"));
    QCOMPARE(w.grid()->objectName(), QStringLiteral("GridEh"));
    QCOMPARE(w.grid()->layoutFile(), m_kit->session().tempIni(QStringLiteral("GridColumns.ini")));
    QStringList items;
    for (QAction *a : w.menu()->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"1.精确查询", "2.设计报表", "3.常用快捷键", "4.关闭 (Esc)"}));
    QVERIFY(w.menu()->actions().first()->isCheckable());
    QVERIFY(!w.exactMatch());
    QVERIFY(!w.grid()->isOpen());
}

// Narrows and widens the filters on one open window, so each count depends on the filters left by
// the step before.
void TestListWindow::searchByKeyAndFilters()
{
    QPointer<SalesList> w = new SalesList(m_kit->session());
    int result = -1;
    // openModal() returns at once and reports the result through the callback, which is why the
    // test can go on to send keys.
    openModal(w, [&](int r) { result = r; });
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The dates start as the window set them: March 2024.
    QTest::keyClick(w, Qt::Key_F1);
    QCOMPARE(w->grid()->rowCount(), 3);
    // The March sale inserted last comes first. The footer adds up the three March sales only: 100
    // + 20.5 + 7.25 = 127.75.
    QCOMPARE(w->grid()->value(0, QStringLiteral("zvcode")).toString(),
             QStringLiteral("XT-20240310-001"));
    QCOMPARE(w->grid()->footerText(QStringLiteral("C_xsje")), QStringLiteral("127.75"));
    QVERIFY(w->grid()->isFooterVisible());
    // Typed in small letters, this finds the stored abbreviation ZSQP and so both sales of 张三汽配.
    w->customer->setText(QStringLiteral("zsqp"));
    QVERIFY(w->search());
    QCOMPARE(w->grid()->rowCount(), 2);
    // Part of a number is enough: "0305" is inside XS-20240305-001. It narrows the two customer
    // rows to one.
    w->number->setText(QStringLiteral("0305"));
    QVERIFY(w->search());
    QCOMPARE(w->grid()->rowCount(), 1);
    // Only the first date ticked: that day.
    w->number->clear();
    w->customer->clear();
    w->dates->set(QDate(2024, 3, 5), true, QDate(2024, 3, 31), false);
    QVERIFY(w->search());
    QCOMPARE(w->grid()->rowCount(), 1);
    // No date: everything of the shop.
    w->dates->set(QDate(2024, 3, 5), false, QDate(2024, 3, 31), false);
    QVERIFY(w->search());
    QCOMPARE(w->grid()->rowCount(), 4);
    // An empty result hides the footer.
    w->number->setText(QStringLiteral("nothing"));
    QVERIFY(w->search());
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(!w->grid()->isFooterVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(result, int(QDialog::Rejected));
    // The window is deleted later from the event loop, not during the key press, so the check has
    // to keep trying.
    QTRY_VERIFY(w.isNull()); // freed after closing
}

// The same customer text is searched with the exact tick off and on. The dates are unticked first
// so that they cannot influence the counts.
void TestListWindow::exactTickMatchesWholeText()
{
    SalesList w(m_kit->session());
    w.dates->set(QDate(), false, QDate(), false);
    w.customer->setText(QStringLiteral("张三"));
    QVERIFY(w.search());
    QCOMPARE(w.grid()->rowCount(), 2);
    // The first menu item is the exact tick. Changing it does not refresh the grid by itself here;
    // the test searches again to see the effect.
    w.menu()->actions().first()->trigger();
    QVERIFY(w.exactMatch());
    QVERIFY(w.search());
    // "张三" is only the beginning of 张三汽配, so it no longer matches as a whole name.
    QCOMPARE(w.grid()->rowCount(), 0);
    w.customer->setText(QStringLiteral("张三汽配"));
    QVERIFY(w.search());
    QCOMPARE(w.grid()->rowCount(), 2);
    // Exact applies to the abbreviation too and ignores case: "ls" equals the stored LS of 李四.
    w.customer->setText(QStringLiteral("ls"));
    QVERIFY(w.search());
    QCOMPARE(w.grid()->rowCount(), 1);
}

void TestListWindow::clearRestoresFilters()
{
    SalesList w(m_kit->session());
    w.customer->setText(QStringLiteral("张三"));
    w.number->setText(QStringLiteral("XS"));
    // Leaves the box with a shortened list as well as a text, because clearing has to undo both.
    w.model->filterItems(QStringLiteral("jd"));
    w.model->setEditText(QStringLiteral("jd"));
    w.dates->set(QDate(2020, 1, 1), false, QDate(2020, 1, 2), false);
    QTest::mouseClick(w.clearButton(), Qt::LeftButton);
    QCOMPARE(w.customer->text(), QString());
    QCOMPARE(w.number->text(), QString());
    QCOMPARE(w.model->currentText(), QString());
    QCOMPARE(w.model->shownItems().size(), 2);
    // Clearing brings back the dates and ticks set as defaults in the constructor, not empty
    // dates.
    QCOMPARE(w.dates->from(), std::optional<QDate>(QDate(2024, 3, 1)));
    QCOMPARE(w.dates->to(), std::optional<QDate>(QDate(2024, 3, 31)));
}

void TestListWindow::rightsDisableButtons()
{
    SalesList w(m_kit->session());
    w.show();
    QVERIFY(w.chase->isEnabled());   // zv300 held
    QVERIFY(!w.cancel->isEnabled()); // zv301 not held
    // No right was named for the export button, so the user's rights do not disable it.
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
}

void TestListWindow::menuAndHooks()
{
    RecordingMessageHook hook;
    QPointer<SalesList> w = new SalesList(m_kit->session());
    QSignalSpy prints(w.data(), &ListWindow::printRequested);
    QSignalSpy designs(w.data(), &ListWindow::designRequested);
    openModal(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Printing needs rows.
    w->findChild<QPushButton *>(QStringLiteral("printButton"))->click();
    QCOMPARE(prints.size(), 0);
    QVERIFY(w->search());
    w->findChild<QPushButton *>(QStringLiteral("printButton"))->click();
    QCOMPARE(prints.size(), 1);
    // Both signals carry the report name given to the frame in the constructor, so a receiver
    // knows which report is meant.
    QCOMPARE(prints.at(0).at(0).toString(), QStringLiteral("xsqd_qk"));
    w->menu()->actions().at(1)->trigger();
    QCOMPARE(designs.size(), 1);
    QCOMPARE(designs.at(0).at(0).toString(), QStringLiteral("xsqd_qk"));
    // The shortcut notice: five numbered lines, keys aligned.
    w->menu()->actions().at(2)->trigger();
    QCOMPARE(hook.boxes().size(), 1);
    QCOMPARE(hook.boxes().at(0).icon, MessageIcon::Information);
    const QStringList lines = hook.boxes().at(0).text.split(u'\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("1.查询")) &&
            lines.at(0).endsWith(QStringLiteral("F1")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("Alt+C")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("3.关闭窗口")) &&
            lines.at(2).endsWith(QStringLiteral("Esc")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("5.强制退出")) &&
            lines.at(4).endsWith(QStringLiteral("Win+F4")));
    // The first "F1" in the line is also its last two characters, so nothing follows the key.
    QCOMPARE(lines.at(0).indexOf(QStringLiteral("F1")) + 2, lines.at(0).size());
    // Export through the frame's button.
    hook.clear();
    QTemporaryDir dir;
    // Answers the save dialog in advance. The name has no extension; the export adds .txt to it.
    hook.prepareSaveFile(dir.filePath(QStringLiteral("list")), 2);
    w->findChild<QPushButton *>(QStringLiteral("exportButton"))->click();
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("数据导出成功！")});
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("list.txt"))));
    // "4.关闭 (Esc)" closes.
    w->menu()->actions().at(3)->trigger();
    QTRY_VERIFY(w.isNull());
}

// A failed query must give one error box, make search() return false and close the grid.
void TestListWindow::databaseErrorShowsErrorBox()
{
    RecordingMessageHook hook;
    SalesList w(m_kit->session());
    // A good search comes first so that the grid is open; otherwise the last check would pass
    // without showing that old rows are removed.
    QVERIFY(w.search());
    w.broken = true;
    QVERIFY(!w.search());
    QCOMPARE(hook.boxes().size(), 1);
    QCOMPARE(hook.boxes().at(0).icon, MessageIcon::Error);
    QCOMPARE(hook.boxes().at(0).caption, message_caption());
    // The database's own text has to reach the user, here recognised by the column name in it.
    QVERIFY(hook.boxes().at(0).text.contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive));
    QVERIFY(!w.grid()->isOpen());
}

// Each key must reach its own hook, in the order pressed and without running another one: F1,
// Ctrl+N, Ctrl+S, F8. Ctrl+H shows the window's shortcut notice instead of calling a recorded
// hook.
void TestListWindow::documentWindowKeys()
{
    RecordingMessageHook hook;
    QPointer<KitDocument> w = new KitDocument(m_kit->session());
    int closed = 0;
    openModal(w, [&](int) { ++closed; });
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F1);
    QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_F8);
    QCOMPARE(w->calls, (QStringList{"settle", "new", "save", "open"}));
    QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("10.结算［F1］")});
    // Esc asks the window to save and release first; it may keep the window open.
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(w->calls.last(), QStringLiteral("close"));
    QVERIFY(w->isVisible());
    // The callback must not run for a refused close; it is counted so that a double report would
    // show as well.
    QCOMPARE(closed, 0);
    w->mayClose = true;
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(closed, 1);
    QTRY_VERIFY(w.isNull());
}

SHOP_DB_TEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
