/*
 * Exercises the stock balance window through a Driver that presses its buttons and reads its grid
 * by object name. Before each test a new driver logs in and two carry-forwards are run, ten and
 * three days back, so the expected rows, quantities and amounts all come from that one data set. A
 * test then opens "KC_F", searches and compares the grid, its footer, the windows opened or the
 * printed PDF. The test of the opened windows swaps in a second driver with its own window table
 * and builds the data again. Afterwards the printer factory is cleared and the driver dropped.
 */
#include "../reports/PdfText.h"
#include "DailyReminders.h"
#include "DateRange.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "TForm_kc_kcjccx.h"
#include "TestDb.h"
#include "WindowTable.h"

#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// The stock balance list ("库存结存查询"): the carry-forward's snapshots by warehouse and date,
// the cost columns behind Space, the windows it leads to from a snapshot row, and its print.
class TestStockBalanceWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void snapshotsByWarehouseAndDate();
    void costColumnsHiddenUntilSpace();
    void buttonsOpenWindowsFromTheSnapshot();
    void printsTheBalanceList();

private:
    // Makes the carry-forward on `day` (its due day set to that day).
    void carryForward(const QDate &day);
    // Sets up the snapshots with the driver `d` (already logged in).
    void makeSnapshots();
    QStringList codes() const;
    QStringList dates() const;
    // Looked up anew on each call, because the grid belongs to the window now open; "KC_F" must be
    // open first.
    FooterGrid *grid() const { return d->find<FooterGrid>(QStringLiteral("GridEh")); }

    // Owned per test: made in init(), dropped in cleanup(), and replaced halfway by the test that
    // needs its own window table.
    std::unique_ptr<Driver> d;
    // Dates of the older and newer carry-forward, set by makeSnapshots() and used as filter bounds
    // and expected values.
    QDate m_first, m_second;
    QTemporaryDir m_dir;
};

void TestStockBalanceWindow::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Comes after the login, because the helper reads the shop code and today's date from the
    // driver's globals.
    makeSnapshots();
}

void TestStockBalanceWindow::cleanup()
{
    // The factory is set through a free function and so outlives the driver. Left in place, the
    // one from the print test would send a later test's print to its PDF file.
    report::setPrinterFactory({});
    d.reset();
}

void TestStockBalanceWindow::carryForward(const QDate &day)
{
    // Only the day of the month is stored, so a carry-forward on the 17th sets "17". Without this
    // the chosen date need not be the due day and the outcome need not be Done.
    QVERIFY(d->exec(QStringLiteral("UPDATE ParameterPrice SET stock_yjcr = ?, stock_yjcr_bs = '1'"),
                    {QString::number(day.day())}));
    auto made = stock_carry_forward(d->db(), d->globals(), day, QTime(18, 30));
    // Has to precede the next line, which dereferences the result.
    SHOP_VERIFY_OK(made);
    QCOMPARE(*made, CarryForwardOutcome::Done);
}

// Two carry-forwards: the first of P1 (总仓) and P2 (分仓); before the second P1 grows to 7 and
// P3 (总仓) arrives. Another shop's snapshot row shares the second date.
void TestStockBalanceWindow::makeSnapshots()
{
    const QString shop = d->globals().ShopCode;
    const QDate today = d->globals().today();
    // Ten and three days back keep both dates inside the range the window starts with; the first
    // search sets no dates and still expects the rows of both.
    m_first = today.addDays(-10);
    m_second = today.addDays(-3);
    QVERIFY(d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES "
                                   "('仓库', '总仓', ?), ('仓库', '分仓', ?)"),
                    {shop, shop}));
    // P1 has 5 pieces at cost 10 and P2 has 2 at cost 30; the footer sums and the reservation's
    // payload below are worked out from these figures.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO Stock (pjbm, pjmc, pjmc_jm, cxpp, cx, cd, dw, ck, hw, pjfl, "
                       "pjgg, sl, jhdj, xsdj, pfdj, oper_zv) VALUES "
                       "('P1', '刹车片', 'SCP', '大众', '桑塔纳', '上海', '个', '总仓', 'A1', "
                       "'制动', '前', 5, 10, 15, 13, ?), "
                       "('P2', '机油', 'JY', '一汽', '捷达', '长春', '桶', '分仓', 'B1', '油品', "
                       "'4L', 2, 30, 45, 40, ?)"),
        {shop, shop}));
    carryForward(m_first);
    // Changed only after the first carry-forward, so the older snapshot must keep 5 while the
    // newer one gets 7. A list that read the live stock would show 7 for both.
    QVERIFY(d->exec(QStringLiteral("UPDATE Stock SET sl = 7 WHERE pjbm = 'P1'")));
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Stock (pjbm, pjmc, ck, sl, jhdj, xsdj, oper_zv) "
                                   "VALUES ('P3', '滤芯', '总仓', 4, 8, 12, ?)"),
                    {shop}));
    carryForward(m_second);
    // Lies in 总仓 on the second date, so only the shop tells it apart. Listed by mistake, it would
    // make six rows and turn the quantity sum of 20 into 21.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO StockSurplus (id, pjbm, pjmc, ck, sl, jhdj, "
                                   "zvdate, zvtime, oper_zv) VALUES (900, 'P9', '别家', '总仓', "
                                   "1, 1, ?, '18:30:00', 'OTHER')"),
                    {m_second.toString(Qt::ISODate)}));
}

// Part codes in the order the grid shows them, so an index in this list is also a grid row.
QStringList TestStockBalanceWindow::codes() const
{
    QStringList list;
    for (int r = 0; r < grid()->rowCount(); ++r)
        list << grid()->value(r, QStringLiteral("pjbm")).toString();
    return list;
}

QStringList TestStockBalanceWindow::dates() const
{
    QStringList list;
    for (int r = 0; r < grid()->rowCount(); ++r)
        list << grid()->value(r, QStringLiteral("zvdate")).toString();
    return list;
}

void TestStockBalanceWindow::snapshotsByWarehouseAndDate()
{
    QVERIFY(d->open(QStringLiteral("KC_F")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcjccx"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存结存查询"));
    // Opening the window lists nothing; rows come only with the search.
    QCOMPARE(grid()->rowCount(), 0);

    // Both snapshots of the shop, the newest carry-forward first.
    QVERIFY(d->press(QStringLiteral("searchButton")));
    const QString first = m_first.toString(Qt::ISODate);
    const QString second = m_second.toString(Qt::ISODate);
    QCOMPARE(dates(), (QStringList{second, second, second, first, first}));
    // Skips the three rows of the newer date, whose order among themselves is not checked here.
    QCOMPARE(codes().mid(3), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    QCOMPARE(grid()->footerText(QStringLiteral("zvdate")), QStringLiteral("合计"));
    QCOMPARE(grid()->footerText(QStringLiteral("zvtime")), QStringLiteral("5"));
    // 7 + 2 + 4 from the newer snapshot and 5 + 2 from the older one make 20; the footer under
    // zvtime counts the rows.
    QCOMPARE(grid()->footerText(QStringLiteral("sl")), QStringLiteral("20"));

    // One warehouse of one carry-forward: both dates ticked on it, or only the first (equal).
    auto *range = d->find<DateRange>(QStringLiteral("dateRange"));
    d->find<PinyinComboBox>(QStringLiteral("ck"))->setText(QStringLiteral("总仓"));
    range->set(m_first, true, m_first, true);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(codes(), QStringList{QStringLiteral("P1")});
    // The quantity as it was at the first carry-forward, although the stock row has since gone to
    // 7.
    QCOMPARE(grid()->value(0, QStringLiteral("sl")).toDouble(), 5.0);
    range->set(m_second, true, m_second, false);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QStringList listed = codes();
    // Sorted because the order within one date is not the point here.
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    QCOMPARE(dates(), (QStringList{second, second}));
    // 7 of P1 and 4 of P3; P2 lies in 分仓 and drops out.
    QCOMPARE(grid()->footerText(QStringLiteral("sl")), QStringLiteral("11"));

    // "清除(&C)" brings back the month up to today and every warehouse.
    QVERIFY(d->press(QStringLiteral("clearButton")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // Five rows need both filters gone: 总仓 over both dates would give three, and so would every
    // warehouse on the second date alone.
    QCOMPARE(grid()->rowCount(), 5);
}

void TestStockBalanceWindow::costColumnsHiddenUntilSpace()
{
    // The cost-price password is not in use: Space shows the cost columns at once (the password
    // rule itself is the stock query's, tested there).
    d->globals().parameters.insert(QStringLiteral("cbjbs"), QStringLiteral("0"));
    QVERIFY(d->open(QStringLiteral("KC_F")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // Two separate checks instead of one and its negation: each wants both columns in the same
    // state, so one hidden and one shown column fails either.
    auto costHidden = [this] {
        return grid()->isColumnHidden(QStringLiteral("jhdj")) &&
               grid()->isColumnHidden(QStringLiteral("jhje"));
    };
    auto costShown = [this] {
        return !grid()->isColumnHidden(QStringLiteral("jhdj")) &&
               !grid()->isColumnHidden(QStringLiteral("jhje"));
    };
    QVERIFY(costHidden());
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown());
    // 5 × 10 + 2 × 30, then 7 × 10 + 2 × 30 + 4 × 8.
    QCOMPARE(grid()->footerText(QStringLiteral("jhje")), QStringLiteral("272.00"));
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costHidden());
    // No message box came up on the way, so no password was asked for.
    QVERIFY(d->messages().boxes().isEmpty());
}

namespace {

// One request to open a window, as the table's factory received it.
struct Opened
{
    QString item;
    QVariant payload;
};

} // namespace

void TestStockBalanceWindow::buttonsOpenWindowsFromTheSnapshot()
{
    QList<Opened> opened;
    WindowTable table;
    // The real window is registered, but it is handed this table, so its buttons reach the
    // recording entries below.
    table.add(QStringLiteral("KC_F"), [&table](const WindowContext &c) {
        return new TForm_kc_kcjccx(c.session, c.shell, table, c.parent);
    });
    // Each of these entries notes its item and payload, then returns a plain dialog named after
    // the item, by which the loop below recognises it.
    for (const char *item :
         {"TForm_jh_lscx_mx", "TForm_xs_lscx_mx", "KC_K", "KC_L", "TForm_xs_xsd_ydpj"})
        table.add(QString::fromLatin1(item), [&opened](const WindowContext &c) {
            opened.append({c.item, c.payload});
            auto *w = new QDialog(c.parent);
            w->setObjectName(c.item);
            return w;
        });
    // Dropped first because the assignment alone would build the new driver while the old one
    // still exists.
    d.reset();
    d = std::make_unique<Driver>(&table);
    QVERIFY(d->login());
    makeSnapshots();

    QVERIFY(d->open(QStringLiteral("KC_F")));
    // Without a row the reservation opens nothing.
    QVERIFY(d->press(QStringLiteral("reserveButton")));
    QVERIFY(opened.isEmpty());
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // Picks P2 of the older snapshot: the list ends with that date's P1 and P2, so the index is 4.
    grid()->setCurrentRow(codes().lastIndexOf(QStringLiteral("P2")));
    // The order counts, since the payloads are read back by position: 0 and 1 are the histories, 4
    // the reservation.
    const QList<QPair<const char *, const char *>> buttons = {
        {"purchaseHistoryButton", "TForm_jh_lscx_mx"},
        {"salesHistoryButton", "TForm_xs_lscx_mx"},
        {"shortageButton", "KC_K"},
        {"overstockButton", "KC_L"},
        {"reserveButton", "TForm_xs_xsd_ydpj"}};
    for (const auto &[button, window] : buttons) {
        QVERIFY2(d->press(QString::fromLatin1(button)), button);
        QCOMPARE(d->current()->objectName(), QString::fromLatin1(window));
        // Closes the opened dialog so that the next press goes to the balance window again.
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));
    }
    QCOMPARE(opened.size(), 5);
    const QVariantMap history = opened.at(0).payload.toMap();
    QCOMPARE(history.value(QStringLiteral("pjbm")).toString(), QStringLiteral("P2"));
    QCOMPARE(history.value(QStringLiteral("pjmc")).toString(), QStringLiteral("机油"));
    QVERIFY(history.value(QStringLiteral("search")).toBool());
    QCOMPARE(opened.at(1).payload.toMap(), history);
    const QVariantMap reservation = opened.at(4).payload.toMap();
    // The quantity is 1 and not the snapshot's 2; prices and descriptions are those of P2. The
    // Wubi initials are empty because the stock row was inserted without them.
    const QVariantMap expected = {
        {QStringLiteral("sl"), 1},         {QStringLiteral("jhdj"), 30.0},
        {QStringLiteral("xsdj"), 45.0},    {QStringLiteral("pfdj"), 40.0},
        {QStringLiteral("pjbm"), "P2"},    {QStringLiteral("pjmc"), "机油"},
        {QStringLiteral("pjmc_jm"), "JY"}, {QStringLiteral("pjmc_wbjm"), ""},
        {QStringLiteral("cxpp"), "一汽"},  {QStringLiteral("cx"), "捷达"},
        {QStringLiteral("cd"), "长春"},    {QStringLiteral("dw"), "桶"},
        {QStringLiteral("pjfl"), "油品"},  {QStringLiteral("pjgg"), "4L"}};
    // Compared as text, so 30.0 and "30" count as equal. Only the keys listed above are looked at.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(reservation.value(it.key()).toString() == it.value().toString(),
                 qPrintable(it.key()));
}

void TestStockBalanceWindow::printsTheBalanceList()
{
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d->globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("kcjc.pdf"));
    // Makes the later check for the file speak of this run's presses alone.
    QFile::remove(pdf);
    // The path is captured by value because the factory is called later, while the print button is
    // handled.
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    QVERIFY(d->open(QStringLiteral("KC_F")));
    QVERIFY(d->press(QStringLiteral("printButton"))); // nothing listed: nothing printed
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->press(QStringLiteral("printButton")));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("库存结存清单")), qPrintable(text));
    // 滤芯 is P3, which exists in the newer snapshot alone.
    QVERIFY(text.contains(QStringLiteral("滤芯")));
    QVERIFY(!text.contains(QStringLiteral("进货单价"))); // the hidden cost is not printed
    QVERIFY(d->unreadNotices().isEmpty());
}

// The Q_OBJECT class is declared in this .cpp, so its moc code has to be included here as well.
SHOP_DB_TEST_MAIN(TestStockBalanceWindow)
#include "tst_stockbalancewindow.moc"
