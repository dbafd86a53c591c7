/*
 * Drives the sales line dialogs through a window driver against a test database, and checks what
 * they show, refuse and write. A typical dialog test seeds Stock rows, opens the dialog on a
 * TestHost, types and presses by object name, then reads the tables back with SQL. The driver and
 * its login last for the whole run, while the host and its document number are made anew for each
 * test, so lines are looked up by that number. Parameters and host fields are set before the
 * dialog opens. The two rule tests call line_price_check and line_shortfall_split directly,
 * without a window.
 */
#include "Billing.h"
#include "Documents.h"
#include "Driver.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "LineRules.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "Procedures.h"
#include "SalesLineHost.h"
#include "SalesLines.h"
#include "Session.h"
#include "Sql.h"
#include "TForm_kc_kccx.h"
#include "TForm_xs_xsd_add.h"
#include "TForm_xs_xsd_cjg.h"
#include "TForm_xs_xsd_ckc.h"
#include "TForm_xs_xsd_edit.h"
#include "TForm_xs_xsd_jj.h"
#include "TForm_xs_xsd_search.h"
#include "TForm_xs_xsd_ydpj.h"
#include "TestDb.h"
#include "WindowTable.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// The sales window as the line dialogs see it: a reserved document, a current stock row and
// line, a customer, a clerk with price limits, and a record of what the dialogs asked of it.
class TestHost : public SalesLineHost
{
public:
    explicit TestHost(Session &session) : m_document(session, DocumentKind::SalesOrder) {}

    // True only if the reservation reports no error and the document then holds a number. init()
    // stops the test otherwise, because lines are written and counted under that number.
    bool reserve() { return m_document.reserve().ok() && m_document.hasNumber(); }
    void release() { m_document.release(); }

    const DocumentMemory &documentMemory() const override { return m_document.memory(); }
    const DocumentWindowKind &windowKind() const override { return sales_order_window(); }
    QString customerName() const override { return customer; }
    // No test uses a price level; the price offered to the add dialog is steered through
    // `proposed` instead.
    QString priceLevel() const override { return QString(); }
    // Ignores the stock id, so any row gets the same proposal. With 47.5 the add dialog opens
    // showing 47.50, whatever the row's retail price is.
    double proposedPrice(qint64) const override { return proposed; }
    const BillingClerk &billingClerk() const override { return clerk; }
    // Fixed to false, so the cost refusal in addRefusals is expected even though the host reports
    // the cost as not visible.
    bool costVisible() const override { return false; }
    // The urgent-part and reservation dialogs learn their stock row from here. The add dialog is
    // handed its row id in the constructor instead.
    qint64 currentStockId() const override { return stockId; }
    qint64 currentLineId() const override { return lineId; }
    // Keeps the number of calls and the last id, so a test can tell that a save asked for one
    // reload and for the right line to be selected.
    void reloadLines(qint64 selectLineId) override
    {
        ++reloads;
        reloadedAt = selectLineId;
    }
    // Leaves no trace, so a test cannot tell from the host whether a dialog asked for the stock to
    // be reloaded.
    void reloadStock() override {}
    void focusSearchBox() override { ++searchFocused; }
    // Null because no real sales window stands behind this host.
    QWidget *hostWidget() override { return nullptr; }

    QString customer;
    // The price that proposedPrice() returns. Tests that check a prefilled price in the add dialog
    // set it before opening the dialog.
    double proposed = 0.0;
    // Starts without limits. addRefusals fills in both the upper and the lower one, and a new host
    // per test drops them again.
    BillingClerk clerk;
    // Takes the id returned by addStock(); 0 until a test sets it.
    qint64 stockId = 0;
    qint64 lineId = 0;
    // Counts requests made by dialogs. Lines added through addLine() go straight to the database
    // and do not show up here.
    int reloads = 0;
    qint64 reloadedAt = 0;
    int searchFocused = 0;

private:
    // Holds the document number for the life of the host; cleanup() gives it back through
    // release() before the host is destroyed.
    DocumentModel m_document;
};

// Builds a row in memory for line_price_check; nothing is stored. The arguments are quantity,
// cost, retail price and wholesale price in that order, and fields not set here keep their
// defaults.
LineStock stockRow(double sl, double jhdj, double xsdj, double pfdj)
{
    LineStock s;
    s.id = 1;
    s.sl = sl;
    s.jhdj = jhdj;
    s.xsdj = xsdj;
    s.pfdj = pfdj;
    return s;
}

QString num(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Test data columns carry these types as Qt metatypes. The macro has to stand at global scope,
// which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(LinePriceRules)
Q_DECLARE_METATYPE(LineRefusal)
Q_DECLARE_METATYPE(YesNoCancel)

// The line dialogs of the sales order: the price and quantity tests in their order, the
// shortfall question, adding and editing lines, urgent parts, reservations (also from the stock
// query), and the stock, price and advanced look-ups.
class TestLineDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these four by name. It runs initTestCase and cleanupTestCase once around the
    // whole run, and init and cleanup around each test and, for data-driven tests, around each
    // data row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Rules without windows.
    void priceTests_data();
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row
    // declared there.
    void priceTests();
    void shortfallSplit_data();
    void shortfallSplit();

    // Dialogs.
    void addRefusals_data();
    void addRefusals();
    void addWritesLineFromStockRow();
    void shortfallQuestion_data();
    void shortfallQuestion();
    void editChangesLine();
    void editPostedLineMovesOnlyDifference();
    void editLineWithoutStockRowSkipsTests();
    void urgentPart();
    void reservation();
    void reservationFromStockQuery();
    void checkStockListsOtherWarehouses();
    void checkPriceListsCustomersPrices();
    void advancedSearch();

private:
    // Returns the new row's id, or 0 if the insert failed. The default prices of cost 20, retail
    // 50 and wholesale 40 are the figures the price limits in these tests are worked out from.
    qint64 addStock(const QString &code, const QString &name, const QString &ck, double sl,
                    double jhdj = 20.0, double xsdj = 50.0, double pfdj = 40.0);
    // Opens the dialog modally, lets pending events run, and returns it only if it is then the
    // driver's current window. A null result means that it closed itself or that another window is
    // on top, and callers check for that with QVERIFY.
    template <typename T> T *show(T *dialog)
    {
        openModal(dialog);
        m_d->settle();
        return m_d->current() == dialog ? dialog : nullptr;
    }
    int lineCount();
    // A line of `sl` pieces of the stock row at 50 in the host's document.
    std::optional<qint64> addLine(qint64 stock, double sl);
    // Changes the parameter in the session's globals alone; the ParameterPrice table keeps its old
    // value. Call it before opening the dialog that is to work by it.
    void setParam(const QString &column, const QString &value)
    {
        m_d->globals().parameters.insert(column, value);
    }

    // Declared before m_d because the driver is given its address. Members are destroyed in
    // reverse order, so the table outlives the driver.
    WindowTable m_windows;
    std::unique_ptr<Driver> m_d;
    // Its document is built on the driver's session, so the host has to go before the driver does.
    // cleanup() resets it after each test, ahead of cleanupTestCase().
    std::unique_ptr<TestHost> m_host;
};

// Fills the window table first, then starts the driver on it and logs in, then replaces the base
// data. The rows inserted here are written once, so the reset in init() must leave DataDictionary
// and StaffInformation alone for urgentPart() to find them.
void TestLineDialogs::initTestCase()
{
    // The stock query, and the line dialogs it opens through the window table.
    m_windows.add(QStringLiteral("KC_A"), [this](const WindowContext &c) {
        // The stock query gets the same table it was opened from, so that it can look up the
        // reservation dialog there.
        return new TForm_kc_kccx(c.session, c.shell, m_windows, c.parent);
    });
    register_sales_line_windows(m_windows);
    m_d = std::make_unique<Driver>(&m_windows);
    // Checked before the login so that a failed database or window setup reports its own message.
    QVERIFY2(m_d->ready(), qPrintable(m_d->setupError()));
    QVERIFY(m_d->login());
    // The test's own payment methods and account instead of a new installation's first ones.
    QVERIFY(m_d->exec(
        QStringLiteral("DELETE FROM DataDictionary WHERE lb IN ('付款方式', '收支帐户')")));
    // Cash names its account in szzh, and the second method has an empty one. urgentPart() relies
    // on this: choosing 现金 has to bring up 现金帐户.
    QVERIFY(
        m_d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, szzh, oper_zv) VALUES "
                                 "('付款方式', '现金', '现金帐户', ?), "
                                 "('付款方式', '挂帐', '', ?), ('收支帐户', '现金帐户', '', ?)"),
                  {m_d->globals().ShopCode, m_d->globals().ShopCode, m_d->globals().ShopCode}));
    // The two people differ in ywy_bs. The staff list of the urgent-part dialog is expected to
    // offer the one with '1' and leave out the one with '0'.
    QVERIFY(m_d->exec(QStringLiteral("INSERT INTO StaffInformation (ygbh, ygxm, ywy_bs, oper_zv) "
                                     "VALUES ('01', '张师傅', '1', ?), ('02', '李会计', '0', ?)"),
                      {m_d->globals().ShopCode, m_d->globals().ShopCode}));
}

// Runs before each data row too, so each answer or refusal starts from a reset database and a host
// with zero counters.
void TestLineDialogs::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_d->db()));
    // Parameters live in the globals, so resetting the database would not undo what an earlier
    // test set. Both tests are switched off here, and a test that wants the quantity or cost limit
    // sets its parameter to 1.
    setParam(QStringLiteral("cksl"), QStringLiteral("0"));
    setParam(QStringLiteral("ckcb"), QStringLiteral("0"));
    // Created after the reset, so that its document number is reserved in the database the test
    // will use.
    m_host = std::make_unique<TestHost>(m_d->session());
    QVERIFY(m_host->reserve());
}

// Qt Test calls this after failed tests as well. Dialogs hold a reference to the host, so they are
// closed and pending events are run before the host goes. The main window is left open because the
// driver is shared by all tests.
void TestLineDialogs::cleanup()
{
    // Close whatever dialog a failed test left open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("TForm_")) &&
            w != reinterpret_cast<QWidget *>(m_d->mainWindow()))
            w->close();
    m_d->settle();
    // Null if init() stopped before the host was made.
    if (m_host)
        m_host->release();
    m_host.reset();
}

void TestLineDialogs::cleanupTestCase()
{
    // Destroys the driver here, while the window table it was given still exists, instead of
    // leaving it to the destructor.
    m_d.reset();
}

// Only the code, name, warehouse, quantity and three prices vary. The pinyin code SCP, car model
// 桑塔纳, brand 大众, shelf A-01 and the rest are the same for every row, and later checks compare
// against these constants.
qint64 TestLineDialogs::addStock(const QString &code, const QString &name, const QString &ck,
                                 double sl, double jhdj, double xsdj, double pfdj)
{
    auto q = sql::exec(
        m_d->db(),
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cd, "
                       "dw, ck, hw, pjfl, cxpp, ycbm, txm, sl, jhdj, xsdj, pfdj, "
                       "oper_zv) VALUES ('0', ?, ?, 'SCP', 'SAT', '桑塔纳', '上海', '个', "
                       "?, 'A-01', '制动', '大众', 'YC-1', '6901', ?, ?, ?, ?, ?) "
                       "RETURNING id"),
        {code, name, ck, sl, jhdj, xsdj, pfdj, m_d->globals().ShopCode});
    // An insert that fails or returns no row gives 0.
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

// Adds the line through sales_line_add instead of a dialog, so no dialog test is applied and the
// host's counters stay as they are. The code and name are fixed, whatever row `stock` points to.
std::optional<qint64> TestLineDialogs::addLine(qint64 stock, double sl)
{
    SalesLine line;
    line.glid_kc = stock;
    line.pjbm = QStringLiteral("BRK-1");
    line.pjmc = QStringLiteral("刹车片");
    line.sl = sl;
    // Unit price and billing price start equal, so an edit test can see whether the billing price
    // moves along with the unit price.
    line.xsdj = line.kddj = 50;
    auto id = sales_line_add(m_d->db(), m_d->globals(), m_host->documentNumber(), line);
    if (!id)
        return std::nullopt;
    return *id;
}

// Counts the lines of the host's document alone; lines under other numbers do not disturb the
// result.
int TestLineDialogs::lineCount()
{
    return m_d
        ->query(QStringLiteral("SELECT COUNT(*) FROM SalesList WHERE zvcode = ?"),
                {m_host->documentNumber()})
        .toInt();
}

// --- rules ------------------------------------------------------------------------------------

void TestLineDialogs::priceTests_data()
{
    // `issued` is the quantity that the line has already taken from stock. It is 0 for a new or
    // unposted line.
    QTest::addColumn<LinePriceRules>("rules");
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("issued");
    QTest::addColumn<LineRefusal>("expected");

    // Stock row: 3 pieces, cost 20, retail 50, wholesale 40.
    LinePriceRules none;
    // Switches on all four tests, so that each row below can show which one answers first.
    LinePriceRules all;
    all.quantityLimited = true;
    all.costLimited = true;
    // The upper limit is the named price plus the fraction: wholesale 40 × (1 + 0.5) = 60.
    all.high_rule = QStringLiteral("G");
    all.high_col = QStringLiteral("pfdj");
    all.high_fd = 0.5; // highest 60
    // The lower limit works the same way with a negative fraction: retail 50 × (1 − 0.1) = 45.
    all.low_rule = QStringLiteral("D");
    all.low_col = QStringLiteral("xsdj");
    all.low_fd = -0.1; // lowest 45
    LinePriceRules badColumn = all;
    // This is not the name of a price column, so no upper limit may come of it. With the lower
    // rule cleared as well, just the quantity and cost tests remain, and 1 piece at 1000 passes
    // both.
    badColumn.high_col = QStringLiteral("sl; DROP TABLE Stock");
    badColumn.low_rule.clear();

    // 9 pieces of 3 at a price of 1 would break each limit if one were switched on.
    QTest::newRow("no limits") << none << 9.0 << 1.0 << 0.0 << LineRefusal::None;
    // Selling exactly what is in stock is allowed: 3 of 3 passes, 4 does not.
    QTest::newRow("within every limit") << all << 3.0 << 50.0 << 0.0 << LineRefusal::None;
    QTest::newRow("quantity above stock")
        << all << 4.0 << 50.0 << 0.0 << LineRefusal::QuantityAboveStock;
    // Price 1 is also below the cost of 20 and the lowest price of 45, yet the quantity is what
    // gets reported.
    QTest::newRow("quantity is tested first")
        << all << 4.0 << 1.0 << 0.0 << LineRefusal::QuantityAboveStock;
    // The 2 pieces already taken count on top of the 3 in stock, so 5 is just possible.
    QTest::newRow("posted quantity counts as available")
        << all << 5.0 << 50.0 << 2.0 << LineRefusal::None;
    QTest::newRow("below cost") << all << 1.0 << 19.99 << 0.0 << LineRefusal::BelowCost;
    // 10 is under both the cost of 20 and the lowest price of 45. The cost is reported because it
    // is tested earlier.
    QTest::newRow("cost before lowest") << all << 1.0 << 10.0 << 0.0 << LineRefusal::BelowCost;
    // Both price limits are inclusive: 60 and 45 pass, while 60.01 and 44.99 are refused.
    QTest::newRow("equal to highest") << all << 1.0 << 60.0 << 0.0 << LineRefusal::None;
    QTest::newRow("above highest") << all << 1.0 << 60.01 << 0.0 << LineRefusal::AboveHighest;
    QTest::newRow("equal to lowest") << all << 1.0 << 45.0 << 0.0 << LineRefusal::None;
    QTest::newRow("below lowest") << all << 1.0 << 44.99 << 0.0 << LineRefusal::BelowLowest;
    QTest::newRow("unknown limit column applies no limit")
        << badColumn << 1.0 << 1000.0 << 0.0 << LineRefusal::None;
}

void TestLineDialogs::priceTests()
{
    QFETCH(LinePriceRules, rules);
    QFETCH(double, sl);
    QFETCH(double, price);
    QFETCH(double, issued);
    QFETCH(LineRefusal, expected);
    // The row is fixed at 3 pieces, cost 20, retail 50 and wholesale 40; the limits in the data
    // table are worked out from these figures.
    QCOMPARE(line_price_check(rules, stockRow(3, 20, 50, 40), sl, price, issued), expected);
}

void TestLineDialogs::shortfallSplit_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("fromStock");
    QTest::addColumn<double>("urgent");
    // Stock gives what it has and the rest becomes urgent: 5 wanted with 3 in stock gives 3 and 2.
    QTest::newRow("part in stock") << 3.0 << 5.0 << 3.0 << 2.0;
    QTest::newRow("nothing in stock") << 0.0 << 5.0 << 0.0 << 5.0;
    // A negative stock counts as nothing. The urgent part is 5, the quantity asked for, and not 7.
    QTest::newRow("stock already negative") << -2.0 << 5.0 << 0.0 << 5.0;
}

void TestLineDialogs::shortfallSplit()
{
    QFETCH(double, stock);
    QFETCH(double, requested);
    QFETCH(double, fromStock);
    QFETCH(double, urgent);
    const ShortfallSplit split = line_shortfall_split(stock, requested);
    QCOMPARE(split.fromStock, fromStock);
    QCOMPARE(split.urgent, urgent);
}

// --- add and edit -------------------------------------------------------------------------------

void TestLineDialogs::addRefusals_data()
{
    // All columns are text: the first two are parameter values, where "1" switches a test on, and
    // the next two are typed into the boxes. `focus` names the box that should have the focus
    // after the refusal.
    QTest::addColumn<QString>("cksl");
    QTest::addColumn<QString>("ckcb");
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");

    // Stock 3, cost 20, wholesale 40; the clerk may sell up to wholesale + 50 % and down to
    // retail − 10 %.
    QTest::newRow("quantity above stock") << "1"
                                          << "1"
                                          << "4"
                                          << "50"
                                          << "【销售数量】大于【库存数量】不能销售！"
                                          << "sl";
    // The quantity of 3 equals the stock and passes, so the price of 19 against a cost of 20 is
    // what stops the save.
    QTest::newRow("below cost") << "1"
                                << "1"
                                << "3"
                                << "19"
                                << "【销售单价】低于【成本单价】不能销售！"
                                << "xsdj";
    // Wholesale 40 plus 50 % is 60, so 61 is just over the limit.
    QTest::newRow("above highest") << "0"
                                   << "1"
                                   << "1"
                                   << "61"
                                   << "您的【销售单价】高于系统赋予您的【最高售价】！"
                                   << "xsdj";
    // 19 is below the cost too, but with ckcb at 0 the cost test is left out and the clerk's
    // lowest price of 45 is the one that refuses.
    QTest::newRow("below lowest, cost not tested")
        << "0"
        << "0"
        << "1"
        << "19"
        << "您的【销售单价】低于系统赋予您的【最低售价】！"
        << "xsdj";
}

void TestLineDialogs::addRefusals()
{
    QFETCH(QString, cksl);
    QFETCH(QString, ckcb);
    QFETCH(QString, sl);
    QFETCH(QString, price);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    Driver &d = *m_d;
    setParam(QStringLiteral("cksl"), cksl);
    setParam(QStringLiteral("ckcb"), ckcb);
    // The same limits as in priceTests, this time reaching the dialog through the host's clerk:
    // highest 40 × 1.5 = 60, lowest 50 × 0.9 = 45.
    m_host->clerk.high_rule = QStringLiteral("G");
    m_host->clerk.high_col = QStringLiteral("pfdj");
    m_host->clerk.high_fd = 0.5;
    m_host->clerk.low_rule = QStringLiteral("D");
    m_host->clerk.low_col = QStringLiteral("xsdj");
    m_host->clerk.low_fd = -0.1;
    const qint64 id =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);

    auto *dialog = show(new TForm_xs_xsd_add(d.session(), *m_host, id, nullptr));
    QVERIFY(dialog);
    QVERIFY(d.type(QStringLiteral("sl"), sl));
    QVERIFY(d.type(QStringLiteral("xsdj"), price));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(notice));
    // A refusal keeps the dialog open with the focus on the offending box, writes no line and does
    // not ask the host to reload.
    QCOMPARE(d.current(), dialog);
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(focus));
    QCOMPARE(lineCount(), 0);
    QCOMPARE(m_host->reloads, 0);
}

void TestLineDialogs::addWritesLineFromStockRow()
{
    Driver &d = *m_d;
    setParam(QStringLiteral("cksl"), QStringLiteral("1"));
    setParam(QStringLiteral("ckcb"), QStringLiteral("1"));
    const qint64 id =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    // Differs from the row's retail price of 50, so the check on 47.50 proves that the host's
    // proposal is used.
    m_host->proposed = 47.5;

    auto *dialog = show(new TForm_xs_xsd_add(d.session(), *m_host, id, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("添加配件"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("47.50"));
    QCOMPARE(d.find<PinyinComboBox>(QStringLiteral("cx"))->text(), QStringLiteral("桑塔纳"));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("sl")));

    // The billing price follows the unit price as it is typed, and may be changed afterwards.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("3")));
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("48")));
    // The typed text is copied as it stands, hence 48 and not 48.00.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("kddj"))->text(), QStringLiteral("48"));
    // Typed after the unit price on purpose: a further change of the unit price would carry over
    // to this box again.
    QVERIFY(d.type(QStringLiteral("kddj"), QStringLiteral("55")));
    QVERIFY(d.type(QStringLiteral("pjbz"), QStringLiteral("急用")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // Checks that the save raised no message, which would otherwise go unnoticed.
    QVERIFY(d.unreadNotices().isEmpty());
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_add")));

    const auto rows =
        d.rows(QStringLiteral(
                   "SELECT id, glid_kc, pjbm, pjmc, pjmc_jm, cx, sl, xsdj, kddj, pjbz, ck, hw, "
                   "jhdj, ycbm, txm, cxpp, pjfl, kd_bs, oper_no FROM SalesList WHERE zvcode = ?"),
               {m_host->documentNumber()});
    QCOMPARE(rows.size(), 1);
    const QVariantList &r = rows.first();
    // The indexes into `r` follow the column order of the SELECT, so a column added in the middle
    // shifts all the checks after it.
    QCOMPARE(r[1].toLongLong(), id);
    const QStringList texts{QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                            QStringLiteral("SCP"), QStringLiteral("桑塔纳")};
    // Covers columns 2 to 5, the texts that the dialog took over from the stock row.
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(r[2 + i].toString(), texts[i]);
    QCOMPARE(r[6].toDouble(), 3.0);
    QCOMPARE(r[7].toDouble(), 48.0);
    QCOMPARE(r[8].toDouble(), 55.0);
    QCOMPARE(r[9].toString(), QStringLiteral("急用"));
    QCOMPARE(r[10].toString(), QStringLiteral("总仓"));
    QCOMPARE(r[11].toString(), QStringLiteral("A-01"));
    QCOMPARE(r[12].toDouble(), 20.0);
    QCOMPARE(r[13].toString(), QStringLiteral("YC-1"));
    QCOMPARE(r[14].toString(), QStringLiteral("6901"));
    QCOMPARE(r[15].toString(), QStringLiteral("大众"));
    QCOMPARE(r[16].toString(), QStringLiteral("制动"));
    // A new line is not posted yet; editPostedLineMovesOnlyDifference() sets kd_bs to '1' to get a
    // posted one.
    QCOMPARE(r[17].toString(), QStringLiteral("0"));
    QCOMPARE(r[18].toString(), d.globals().CurrentUserCode);
    QCOMPARE(m_host->reloads, 1);
    // The host is told to select the line that was just written, so the id from the reload must be
    // the id in the table.
    QCOMPARE(m_host->reloadedAt, r[0].toLongLong());
    QCOMPARE(m_host->searchFocused, 1);
    // Stock moves only when the document is settled.
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 3.0);
}

void TestLineDialogs::shortfallQuestion_data()
{
    QTest::addColumn<YesNoCancel>("answer");
    QTest::newRow("Yes: from stock and urgent") << YesNoCancel::Yes;
    QTest::newRow("No: only from stock") << YesNoCancel::No;
    QTest::newRow("Cancel: nothing") << YesNoCancel::Cancel;
}

// init() leaves cksl at 0, so asking for 5 with 3 in stock brings up the question instead of a
// refusal. The three answers share the steps up to the save and part ways in the switch.
void TestLineDialogs::shortfallQuestion()
{
    QFETCH(YesNoCancel, answer);
    Driver &d = *m_d;
    const qint64 id =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    m_host->proposed = 50;
    auto *dialog = show(new TForm_xs_xsd_add(d.session(), *m_host, id, nullptr));
    QVERIFY(dialog);
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("5")));
    const QString question = line_shortfall_question();
    // Pins the exact wording, because the prepared answer is matched to the message by its text.
    QCOMPARE(question, QStringLiteral("销售数量大于库存数量，请选择你需要的操作！\r\r\r"
                                      "是－出库并走急件  否－只出库  取消－不出库"));
    // The answer has to be in place before the button is pressed, since the question comes up
    // while the press is being handled.
    d.messages().answer(question, answer);
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QCOMPARE(d.messages().texts().last(), question);

    // Ordering by id puts the stock line before the urgent line in the Yes case, and the row
    // indexes below depend on that.
    const QString lines = QStringLiteral(
        "SELECT glid_kc, sl, ck, hw, jhdj, xsdj, kddj FROM SalesList WHERE zvcode = ? ORDER BY id");
    switch (answer) {
    case YesNoCancel::Cancel:
        // Cancel gives up the save but not the input: the add dialog is still the current window.
        QCOMPARE(d.current(), dialog);
        QCOMPARE(lineCount(), 0);
        break;
    case YesNoCancel::No: {
        QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_add")));
        const auto rows = d.rows(lines, {m_host->documentNumber()});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toLongLong(), id);
        // The line carries the full 5 although stock holds 3. Answering No does not cut the
        // quantity down.
        QCOMPARE(rows[0][1].toDouble(), 5.0);
        break;
    }
    case YesNoCancel::Yes: {
        // The urgent dialog takes the shortfall at the add dialog's price.
        QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xs_xsd_jj"));
        // The shortfall is 5 − 3 = 2, and it fills both the quantity sold and the quantity
        // fetched.
        QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("2.00"));
        QCOMPARE(d.find<QLineEdit>(QStringLiteral("rksl"))->text(), QStringLiteral("2.00"));
        QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("50.00"));
        QCOMPARE(d.find<QLineEdit>(QStringLiteral("kddj"))->text(), QStringLiteral("50.00"));
        QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
        QCOMPARE(d.current()->focusWidget(), d.find<QWidget>(QStringLiteral("sl")));
        // The cost of the urgent part is entered here and has to reach both the sales line and the
        // urgent record, in place of the stock row's 20.
        QVERIFY(d.type(QStringLiteral("jhdj"), QStringLiteral("30")));
        QVERIFY(d.type(QStringLiteral("gysmc"), QStringLiteral("东风配件城")));
        QVERIFY(d.press(QStringLiteral("saveButton")));
        QVERIFY(d.unreadNotices().isEmpty());
        QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_jj")));
        // Saving the urgent dialog finishes the add as well, so neither window may be left.
        QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_add")));
        const auto rows = d.rows(lines, {m_host->documentNumber()});
        // One line of 3 from stock and one of 2 urgent make up the 5 asked for. The urgent line
        // has no stock row, so its glid_kc is 0, and it carries the warehouse 急件库 and shelf *JJ*.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toLongLong(), id);
        QCOMPARE(rows[0][1].toDouble(), 3.0);
        QCOMPARE(rows[0][2].toString(), QStringLiteral("总仓"));
        QCOMPARE(rows[1][0].toLongLong(), 0);
        QCOMPARE(rows[1][1].toDouble(), 2.0);
        QCOMPARE(rows[1][2].toString(), QStringLiteral("急件库"));
        QCOMPARE(rows[1][3].toString(), QStringLiteral("*JJ*"));
        QCOMPARE(rows[1][4].toDouble(), 30.0);
        QCOMPARE(rows[1][5].toDouble(), 50.0);
        // The urgent part is also kept in UrgentFiles under the same document number, with the
        // supplier, which the line query does not cover.
        const auto urgent =
            d.rows(QStringLiteral(
                       "SELECT sl, rksl, jhdj, gysmc, hw, ck_jj FROM UrgentFiles WHERE zvcode = ?"),
                   {m_host->documentNumber()});
        QCOMPARE(urgent.size(), 1);
        QCOMPARE(urgent[0][0].toDouble(), 2.0);
        QCOMPARE(urgent[0][1].toDouble(), 2.0);
        QCOMPARE(urgent[0][2].toDouble(), 30.0);
        QCOMPARE(urgent[0][3].toString(), QStringLiteral("东风配件城"));
        QCOMPARE(urgent[0][4].toString(), QStringLiteral("*JJ*"));
        QCOMPARE(urgent[0][5].toString(), QStringLiteral("急件库"));
        break;
    }
    }
}

void TestLineDialogs::editChangesLine()
{
    Driver &d = *m_d;
    setParam(QStringLiteral("cksl"), QStringLiteral("1"));
    const qint64 stock =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    const std::optional<qint64> lineId = addLine(stock, 1);
    QVERIFY(lineId);

    auto *dialog = show(new TForm_xs_xsd_edit(d.session(), *m_host, *lineId, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("修改配件"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("50.00"));

    // More than stock holds is refused; nothing changes.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("4")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【销售数量】大于【库存数量】不能销售！")));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("sl")));
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM SalesList WHERE id = ?"), {*lineId}).toDouble(),
             1.0);

    // The dialog stayed open after the refusal, so the same window is used for the valid change.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("2")));
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("60")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车片(前)")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_edit")));
    const auto rows =
        d.rows(QStringLiteral("SELECT sl, xsdj, kddj, pjmc, glid_kc FROM SalesList WHERE id = ?"),
               {*lineId});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toDouble(), 2.0);
    QCOMPARE(rows[0][1].toDouble(), 60.0);
    // The billing price was not typed; it followed the unit price from 50 to 60.
    QCOMPARE(rows[0][2].toDouble(), 60.0);
    QCOMPARE(rows[0][3].toString(), QStringLiteral("刹车片(前)"));
    // Renaming the part on the line leaves its link to the stock row as it was.
    QCOMPARE(rows[0][4].toLongLong(), stock);
    QCOMPARE(m_host->reloadedAt, *lineId);
}

void TestLineDialogs::editPostedLineMovesOnlyDifference()
{
    Driver &d = *m_d;
    setParam(QStringLiteral("cksl"), QStringLiteral("1"));
    // 3 in stock, a posted line took 2: 1 left. Raising the line to 3 needs only 1 more.
    const qint64 stock =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 1);
    // A line of 2 goes in although stock holds 1, because addLine() does not pass through the
    // dialog's quantity test.
    const std::optional<qint64> lineId = addLine(stock, 2);
    QVERIFY(lineId);
    // Makes the line look posted without settling the document: kd_bs becomes '1' and sl_s records
    // the 2 pieces already taken.
    QVERIFY(d.exec(QStringLiteral("UPDATE SalesList SET kd_bs = '1', sl_s = sl WHERE id = ?"),
                   {*lineId}));

    QVERIFY(show(new TForm_xs_xsd_edit(d.session(), *m_host, *lineId, nullptr)));
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("3")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_edit")));
    // Available is 1 + 2 = 3, so the change passes. Just the difference 3 − 2 = 1 leaves stock,
    // which drops from 1 to 0.
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {stock}).toDouble(), 0.0);
    // The posted quantity has to move up with the line, or the next edit would work out its
    // difference from the old 2.
    QCOMPARE(
        d.query(QStringLiteral("SELECT sl_s FROM SalesList WHERE id = ?"), {*lineId}).toDouble(),
        3.0);

    // One more than that is refused.
    QVERIFY(show(new TForm_xs_xsd_edit(d.session(), *m_host, *lineId, nullptr)));
    // Now 0 in stock plus 3 posted makes 3 available, so 4 is one too many.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("4")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【销售数量】大于【库存数量】不能销售！")));
    // The refused dialog is still open and has to be closed by hand; the stock check after it
    // shows that nothing moved.
    QVERIFY(d.key(QStringLiteral("TForm_xs_xsd_edit"), Qt::Key_Escape));
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {stock}).toDouble(), 0.0);
}

void TestLineDialogs::editLineWithoutStockRowSkipsTests()
{
    Driver &d = *m_d;
    setParam(QStringLiteral("cksl"), QStringLiteral("1"));
    setParam(QStringLiteral("ckcb"), QStringLiteral("1"));
    const qint64 stock =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 1);
    const std::optional<qint64> lineId = addLine(stock, 1);
    QVERIFY(lineId);
    // The line keeps its glid_kc, which now points to a row that no longer exists.
    QVERIFY(d.exec(QStringLiteral("DELETE FROM Stock WHERE id = ?"), {stock}));

    QVERIFY(show(new TForm_xs_xsd_edit(d.session(), *m_host, *lineId, nullptr)));
    // With the row still there, 9 pieces against 1 in stock and a price of 1 against a cost of 20
    // would both be refused. Without it there is nothing to compare with, and the save goes
    // through.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("9")));
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("1")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM SalesList WHERE id = ?"), {*lineId}).toDouble(),
             9.0);
}

// --- urgent part, reservation ----------------------------------------------------------------

void TestLineDialogs::urgentPart()
{
    Driver &d = *m_d;
    // Retail is 52 instead of the usual 50, so that the price box shows where its value comes
    // from: the stock row, as the host's proposal is 0 here.
    m_host->stockId = addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                               QStringLiteral("总仓"), 3, 20, 52);
    auto *dialog = show(new TForm_xs_xsd_jj(d.session(), *m_host, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("急件"));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjbm")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("52.00"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("rksl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(d.find<QDateEdit>(QStringLiteral("nhrq"))->date(), d.globals().today());
    // 李会计 is missing from the list because that row has ywy_bs '0'.
    QVERIFY(d.find<PinyinComboBox>(QStringLiteral("nhr"))->matchItems() ==
            QStringList{QStringLiteral("张师傅")});

    // The fetched quantity follows the quantity; a smaller fetched quantity is refused.
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("4")));
    // Typing in the quantity overwrites the fetched quantity, so the fetched quantity has to be
    // typed after it.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("rksl"))->text(), QStringLiteral("4"));
    QVERIFY(d.type(QStringLiteral("rksl"), QStringLiteral("3")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【销售数量】大于【拿货数量】不能销售！")));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("rksl")));
    // Fetching more than is sold is allowed: 6 fetched and 4 sold are both stored as entered.
    QVERIFY(d.type(QStringLiteral("rksl"), QStringLiteral("6")));

    // No name: refused, focus on the name.
    QVERIFY(d.type(QStringLiteral("pjmc"), QString()));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【配件名称】不能为空！")));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjmc")));
    // Neither of the two refused saves may have left a line behind.
    QCOMPARE(lineCount(), 0);
    // Enter in the empty name box opens the part-name picker; the focus comes back afterwards.
    QVERIFY(d.key(QStringLiteral("pjmc"), Qt::Key_Return));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjmc_xz"));
    QVERIFY(d.key(QStringLiteral("TForm_zl_pjmc_xz"), Qt::Key_Escape));
    QCOMPARE(d.current(), dialog);
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjmc")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车盘")));

    // Choosing a payment method fills its account.
    auto *methods = d.find<PinyinComboBox>(QStringLiteral("fkfs"));
    QVERIFY(methods);
    const int cash = methods->findText(QStringLiteral("现金"));
    QVERIFY(cash >= 0);
    methods->setCurrentIndex(cash);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice made
    // by the user, so the signal is sent by hand.
    Q_EMIT methods->activated(cash);
    QCOMPARE(d.find<PinyinComboBox>(QStringLiteral("szzh"))->text(), QStringLiteral("现金帐户"));
    d.find<PinyinComboBox>(QStringLiteral("nhr"))->setText(QStringLiteral("张师傅"));
    QVERIFY(d.type(QStringLiteral("jhdj"), QStringLiteral("35")));

    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_jj")));
    const auto lines =
        d.rows(QStringLiteral(
                   "SELECT glid_kc, pjmc, sl, jhdj, xsdj, ck, hw FROM SalesList WHERE zvcode = ?"),
               {m_host->documentNumber()});
    QCOMPARE(lines.size(), 1);
    // The dialog took its starting values from a stock row, yet the line is not linked to it.
    QCOMPARE(lines[0][0].toLongLong(), 0);
    QCOMPARE(lines[0][1].toString(), QStringLiteral("刹车盘"));
    QCOMPARE(lines[0][2].toDouble(), 4.0);
    QCOMPARE(lines[0][3].toDouble(), 35.0);
    QCOMPARE(lines[0][5].toString(), QStringLiteral("急件库"));
    const auto urgent = d.rows(QStringLiteral("SELECT sl, rksl, fkfs, szzh, nhr, nhrq, pjmc_jm "
                                              "FROM UrgentFiles WHERE zvcode = ?"),
                               {m_host->documentNumber()});
    QCOMPARE(urgent.size(), 1);
    QCOMPARE(urgent[0][0].toDouble(), 4.0);
    QCOMPARE(urgent[0][1].toDouble(), 6.0);
    QCOMPARE(urgent[0][2].toString(), QStringLiteral("现金"));
    QCOMPARE(urgent[0][3].toString(), QStringLiteral("现金帐户"));
    QCOMPARE(urgent[0][4].toString(), QStringLiteral("张师傅"));
    QCOMPARE(urgent[0][5].toString(), d.globals().today().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(urgent[0][6].toString(), QStringLiteral("SCP"));
    // An urgent part is not taken from stock, so the row the dialog was opened on still has its 3.
    QCOMPARE(
        d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {m_host->stockId}).toDouble(),
        3.0);
}

void TestLineDialogs::reservation()
{
    Driver &d = *m_d;
    m_host->stockId = addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                               QStringLiteral("总仓"), 3, 20, 50, 40);
    auto *dialog = show(new TForm_xs_xsd_ydpj(d.session(), *m_host, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("预订配件"));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("sl")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("jhdj"))->text(), QStringLiteral("20.00"));
    QCOMPARE(d.find<PinyinComboBox>(QStringLiteral("cxpp"))->text(), QStringLiteral("大众"));
    QCOMPARE(d.find<QDateEdit>(QStringLiteral("yd_rq"))->date(), d.globals().today());

    struct Refusal
    {
        const char *field;
        const char *value;
        const char *notice;
    };
    // Each pass first puts valid values back into both boxes and then spoils one, so the notice
    // can come from that field alone.
    for (const Refusal &r : {Refusal{"sl", "0", "【预订数量】应大于零！"},
                             Refusal{"pjmc", "", "【配件名称】不能为空！"}}) {
        QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("2")));
        QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车片")));
        // Field names are plain ASCII, while the values and notices are UTF-8 literals, hence the
        // two conversions.
        QVERIFY(d.type(QLatin1String(r.field), QString::fromUtf8(r.value)));
        QVERIFY(d.press(QStringLiteral("saveButton")));
        QVERIFY(d.expectNotice(QString::fromUtf8(r.notice)));
        QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QLatin1String(r.field)));
    }
    // Both refusals must leave the table empty, so that the single row found later is the one from
    // the valid save.
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM StorageList")).toInt(), 0);

    // The last pass of the loop left the name empty and the quantity at 2, so just the name has to
    // be typed again; the 2 is what gets stored.
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车片")));
    QVERIFY(d.type(QStringLiteral("pjbz"), QStringLiteral("王先生订")));
    // F1 does the same as the save button, which the loop above has already used.
    QVERIFY(d.key(QStringLiteral("TForm_xs_xsd_ydpj"), Qt::Key_F1));
    QVERIFY(d.expectNotice(QStringLiteral("预订配件成功！")));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_ydpj")));
    const auto rows = d.rows(QStringLiteral(
        "SELECT pjbm, pjmc, pjmc_jm, sl, jhdj, xsdj, pfdj, yd_rq, pjbz, yd_bs, cxpp, cx, zvcode "
        "FROM StorageList"));
    QCOMPARE(rows.size(), 1);
    const QVariantList &r = rows.first();
    QCOMPARE(r[0].toString(), QStringLiteral("BRK-1"));
    QCOMPARE(r[1].toString(), QStringLiteral("刹车片"));
    QCOMPARE(r[2].toString(), QStringLiteral("SCP"));
    QCOMPARE(r[3].toDouble(), 2.0);
    QCOMPARE(r[4].toDouble(), 20.0);
    QCOMPARE(r[5].toDouble(), 50.0);
    QCOMPARE(r[6].toDouble(), 40.0);
    QCOMPARE(r[7].toString(), d.globals().today().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(r[8].toString(), QStringLiteral("王先生订"));
    // The reservation is marked by yd_bs '1'.
    QCOMPARE(r[9].toString(), QStringLiteral("1"));
    QCOMPARE(r[10].toString(), QStringLiteral("大众"));
    QCOMPARE(r[11].toString(), QStringLiteral("桑塔纳"));
    // The host holds a document number, but a reservation does not belong to that document and
    // stays without one.
    QVERIFY(r[12].toString().isEmpty());
}

void TestLineDialogs::reservationFromStockQuery()
{
    // The stock query's "预订配件" finds the dialog in the window table.
    Driver &d = *m_d;
    // A row of its own instead of addStock(), with different prices and car model, so that the
    // values in the dialog can only come from this row.
    auto q = sql::exec(d.db(),
                       QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, ck, sl, jhdj, xsdj, "
                                      "pfdj, oper_zv) VALUES ('0', 'FLT-9', '机油滤清器', '捷达', "
                                      "'总仓', 4, 12, 18, 16, ?)"),
                       {d.globals().ShopCode});
    QVERIFY(q.ok());
    QVERIFY(d.open(QStringLiteral("KC_A")));
    // The search has to run before the reservation, to bring the one stock row into the query's
    // grid.
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QVERIFY(d.press(QStringLiteral("reserveButton")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_xs_xsd_ydpj"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("FLT-9"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pfdj"))->text(), QStringLiteral("16.00"));
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("3")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("预订配件成功！")));
    // Closing the reservation leads back to the stock query that opened it, which then has to be
    // closed separately.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kc_kccx"));
    const auto rows = d.rows(QStringLiteral("SELECT pjmc, sl, jhdj, cx FROM StorageList"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("机油滤清器"));
    QCOMPARE(rows[0][1].toDouble(), 3.0);
    QCOMPARE(rows[0][2].toDouble(), 12.0);
    QCOMPARE(rows[0][3].toString(), QStringLiteral("捷达"));
    QVERIFY(d.key(QStringLiteral("TForm_kc_kccx"), Qt::Key_Escape));
}

// --- look-ups ---------------------------------------------------------------------------------

void TestLineDialogs::checkStockListsOtherWarehouses()
{
    Driver &d = *m_d;
    m_host->stockId =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    // Two of the three further rows should be listed. The current row in 总仓 is left out, and so is
    // BRK-2 because its code differs, even though its name is the same.
    addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("分仓"), 7);
    addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("三仓"), 2, 20, 60);
    addStock(QStringLiteral("BRK-2"), QStringLiteral("刹车片"), QStringLiteral("分仓"), 9);
    // This dialog takes the stock id itself and not the host.
    auto *dialog = show(new TForm_xs_xsd_ckc(d.session(), m_host->currentStockId(), nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查库存"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("cxpp"))->text(), QStringLiteral("大众"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh_ckc"));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(d.cell(QStringLiteral("GridEh_ckc"), 0, QStringLiteral("ck")).toString(),
             QStringLiteral("三仓"));
    // The amount is worked out per row as quantity times retail price: 2 × 60 = 120.
    QCOMPARE(d.cell(QStringLiteral("GridEh_ckc"), 0, QStringLiteral("xsje")).toDouble(), 120.0);
    QCOMPARE(d.cell(QStringLiteral("GridEh_ckc"), 1, QStringLiteral("ck")).toString(),
             QStringLiteral("分仓"));
    QCOMPARE(d.cell(QStringLiteral("GridEh_ckc"), 1, QStringLiteral("sl")).toDouble(), 7.0);
    QVERIFY(d.key(QStringLiteral("TForm_xs_xsd_ckc"), Qt::Key_Escape));
}

void TestLineDialogs::checkPriceListsCustomersPrices()
{
    Driver &d = *m_d;
    m_host->stockId =
        addStock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    m_host->customer = QStringLiteral("宏达汽修");
    struct Doc
    {
        const char *number;
        const char *customer;
        const char *state;
        double price;
    };
    // The first two documents should be listed, an order and a quotation of this customer in state
    // 4. The third differs in its state and the fourth in its customer, so both must be missing.
    for (const Doc &doc :
         {Doc{"XS-20261201-001", "宏达汽修", "4", 45}, Doc{"BJ-20261202-001", "宏达汽修", "4", 44},
          Doc{"XS-20261203-001", "宏达汽修", "1", 40},
          Doc{"XS-20261204-001", "东风汽修", "4", 41}}) {
        // The date is built from the day digits in the number: mid(9, 2) of XS-20261201-001 is 01,
        // which gives 2026-12-01. The numbers must keep this layout.
        QVERIFY(
            d.exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, oper_zv) "
                                  "VALUES (?, '0', ?, ?, ?, ?)"),
                   {QString::fromLatin1(doc.number), QString::fromLatin1(doc.state),
                    QString(QStringLiteral("2026-12-") + QString::fromLatin1(doc.number).mid(9, 2)),
                    QString::fromUtf8(doc.customer), d.globals().ShopCode}));
        const Globals &g = d.globals();
        // Claims the number for this session before a line is added under it; a failed claim ends
        // the test here.
        auto claim = procedures::PR_TempTable_Zvne(
            d.db(), QString::fromLatin1(doc.number), g.ShopCode,
            {g.InstanceToken, g.ComputerIP, g.CurrentUserCode, g.CurrentUserName});
        SHOP_VERIFY_OK(claim);
        SalesLine line;
        line.glid_kc = m_host->stockId;
        line.pjmc = QStringLiteral("刹车片");
        line.sl = 1;
        line.xsdj = line.kddj = doc.price;
        SHOP_VERIFY_OK(sales_line_add(d.db(), g, QString::fromLatin1(doc.number), line));
    }
    auto *dialog = show(new TForm_xs_xsd_cjg(d.session(), *m_host, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查价格"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh_cjg"));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    // The quotation of 2026-12-02 stands above the order of 2026-12-01.
    QCOMPARE(d.cell(QStringLiteral("GridEh_cjg"), 0, QStringLiteral("zvcode")).toString(),
             QStringLiteral("BJ-20261202-001"));
    QCOMPARE(d.cell(QStringLiteral("GridEh_cjg"), 0, QStringLiteral("jgms")).toString(),
             QStringLiteral("报价单"));
    QCOMPARE(d.cell(QStringLiteral("GridEh_cjg"), 1, QStringLiteral("xsdj")).toDouble(), 45.0);
    // The cell holds the number itself, while the grid shows it with two decimals.
    QCOMPARE(grid->displayText(1, QStringLiteral("xsdj")), QStringLiteral("45.00"));
    QVERIFY(d.key(QStringLiteral("TForm_xs_xsd_cjg"), Qt::Key_Escape));
}

void TestLineDialogs::advancedSearch()
{
    Driver &d = *m_d;
    addStock(QStringLiteral("BRK-100"), QStringLiteral("刹车片"), QStringLiteral("总仓"), 3);
    // The one row without stock; it separates the two stock choices, as choice 1 finds it and
    // choice 2 does not.
    addStock(QStringLiteral("BRK-200"), QStringLiteral("刹车盘"), QStringLiteral("分仓"), 0);
    addStock(QStringLiteral("FLT-100"), QStringLiteral("机油滤清器"), QStringLiteral("总仓"), 5);
    // The settings are put into both the table and the globals so that the two agree from the
    // start; the dialog later writes its choices to both.
    QVERIFY(d.exec(QStringLiteral("UPDATE ParameterPrice SET ck_bm_mc = '0', ck_kc_bs = '1', "
                                  "ck_cx_bs = 'b'")));
    setParam(QStringLiteral("ck_bm_mc"), QStringLiteral("0"));
    setParam(QStringLiteral("ck_kc_bs"), QStringLiteral("1"));
    setParam(QStringLiteral("ck_cx_bs"), QStringLiteral("b"));

    // Both variables are captured by reference in the search callback, so they have to outlive
    // every dialog opened below.
    QStringList found;
    int searches = 0;
    // Opens a new dialog each time and plays the part of the sales window: the callback runs the
    // condition it receives as a WHERE clause with its bound values and keeps the codes found.
    auto open = [&] {
        return show(new TForm_xs_xsd_search(
            d.session(), QStringLiteral("XSD"),
            [&](const SqlCondition &c) {
                ++searches;
                // Cleared on each search, so `found` holds the last result and not a sum of
                // several.
                found.clear();
                for (const QVariantList &row :
                     d.rows(QStringLiteral("SELECT pjbm FROM Stock WHERE ") + c.condition +
                                QStringLiteral(" ORDER BY pjmc, pjbm"),
                            c.values))
                    found << row[0].toString();
            },
            nullptr));
    };

    // Mode (b): Enter in the code box searches at once.
    auto *dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("高级查询"));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjbm")));
    QVERIFY(d.find<QRadioButton>(QStringLiteral("ck_cx_bs_b"))->isChecked());
    // Typed in lower case on purpose: the search has to match BRK regardless of case.
    QVERIFY(d.type(QStringLiteral("pjbm"), QStringLiteral("brk")));
    QVERIFY(d.key(QStringLiteral("pjbm"), Qt::Key_Return));
    QCOMPARE(searches, 1);
    // The query orders by name first, so the codes are sorted here before they are compared.
    found.sort();
    QCOMPARE(found, (QStringList{QStringLiteral("BRK-100"), QStringLiteral("BRK-200")}));
    // A search closes the dialog, which is why each part of this test opens a new one.
    QVERIFY(!d.window(QStringLiteral("TForm_xs_xsd_search")));

    // A radio click is stored at once; the stock choice restricts the search.
    dialog = open();
    QVERIFY(dialog);
    QVERIFY(d.press(QStringLiteral("ck_cx_bs_a")));
    QVERIFY(d.press(QStringLiteral("ck_kc_bs_2")));
    // Reads the newest parameter row while the dialog is still open, which shows that the click
    // was saved without a search.
    QCOMPARE(
        d.query(QStringLiteral("SELECT ck_kc_bs FROM ParameterPrice ORDER BY id DESC")).toString(),
        QStringLiteral("2"));
    QCOMPARE(d.globals().param(QStringLiteral("ck_cx_bs")), QStringLiteral("a"));
    QVERIFY(d.type(QStringLiteral("pjbm"), QStringLiteral("BRK")));
    QVERIFY(d.key(QStringLiteral("pjbm"), Qt::Key_Return));
    QCOMPARE(searches, 1); // mode (a): Enter moves on
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjmc")));
    QVERIFY(d.key(QStringLiteral("TForm_xs_xsd_search"), Qt::Key_F1));
    QCOMPARE(searches, 2);
    // BRK-200 also matches the code but has no stock, so choice 2 leaves it out.
    QCOMPARE(found, QStringList{QStringLiteral("BRK-100")});

    // The name box lists matching names; several boxes combine.
    dialog = open();
    QVERIFY(dialog);
    // The earlier click on choice 2 was stored and would still apply, so the choice is set back
    // before the names are listed.
    QVERIFY(d.press(QStringLiteral("ck_kc_bs_1")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("刹车")));
    QStringList names = d.find<DropDownSearch>(QStringLiteral("pjmc"))->results();
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("刹车片"), QStringLiteral("刹车盘")}));
    d.find<PinyinComboBox>(QStringLiteral("ck"))->setText(QStringLiteral("总仓"));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    // The name part 刹车 fits two rows, and the warehouse 总仓 leaves the first of them.
    QCOMPARE(found, QStringList{QStringLiteral("BRK-100")});
}

// The .moc file is included at the end because the Q_OBJECT class is declared in this source file
// and not in a header; without it the class's meta-object code would be missing.
SHOP_DB_TEST_MAIN(TestLineDialogs)
#include "tst_linedialogs.moc"
