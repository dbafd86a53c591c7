/*
 * Drives the purchase windows through a Driver that opens menu items, types into named controls,
 * presses buttons and collects notices, then checks the result with SQL. For each data row init
 * makes a new Driver, logs in, replaces the dictionary entries and sets the shop parameters; a
 * test changes parameters before it opens the window that reads them. Small helpers choose a
 * supplier, add a line or read a control, and return false on failure so that the test itself
 * stops. Answers to questions are handed over before the press that raises the question. Dialogs
 * reuse control names of the window below, so a name is looked up in whatever window is in front
 * at that moment.
 */
#include "../reports/PdfText.h"
#include "Audit.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "GridDropDown.h"
#include "OrderImport.h"
#include "PurchaseFixture.h"
#include "ReportRenderer.h"
#include "ReservationTransfer.h"
#include "ReturnLines.h"
#include "SheetImport.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using purchasefixture::fullStandard;

// The purchase receipt window opened from its menu item and worked by its control names: the
// supplier drop-down, parts looked up in stock or in the catalogue (or typed, or picked by name)
// and added as lines, the settlement dialog under each price standard and with the audit box,
// the document commands, the open dialog with its three pages (old receipts, orders whole and
// in part, spreadsheets) and the line dialog; then the purchase order and transfer-in windows,
// which are the same frame under their own names. What the windows did is read from the
// database.
class TestReceiptWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void receiveUnderEachStandard_data();
    void receiveUnderEachStandard();
    void settleForAuditThenAudit();
    void entryPanel();
    void partLookup_data();
    void partLookup();
    void documentCommands();
    void openOldReceipt();
    void importOrders();
    void importSpreadsheet_data();
    void importSpreadsheet();

    void orderWindowSettlesWithoutStock();
    void reservationsIntoOrder();
    void transferInWindow();
    void returnWindow();

private:
    qint64 stock(const QString &code, const QString &name, const QString &initials, double sl,
                 double jhdj, const QString &ck = QStringLiteral("总仓"));
    void setParameter(const QString &column, const QString &value);
    QString number();
    QString text(const QString &control);
    FooterGrid *grid(const QString &name) { return d->find<FooterGrid>(name); }
    // Gives the window the activation back after a dialog closed over it (the offscreen platform
    // does not; the window's shortcuts need it).
    bool backToWindow(const QString &name = QStringLiteral("TForm_jh_rkd"));
    // Opens the receipt window (or the purchase window of menu item `item`) and chooses the
    // supplier "华南配件" from the drop-down.
    bool openWithSupplier(const QString &item = QStringLiteral("JH_A"),
                          const QString &name = QStringLiteral("TForm_jh_rkd"));
    // Looks the part up by its name's initials (one row must be found), takes it, types the
    // quantity and the purchase price and adds the line.
    bool receiveFound(const QString &initials, const QString &sl, const QString &jhdj);
    // Types a part that is nowhere yet and adds it.
    bool receiveTyped(const QString &name, const QString &sl, const QString &jhdj);
    // Settles the window's document through the settlement dialog with its defaults.
    bool settle();
    // A settled purchase order with lines of `ordered` pieces, `transferred` of each already in
    // receipts; returns its number.
    QString order(const QString &number, const QList<std::pair<double, double>> &lines);

    // Holds the running application with its database and session. It is made new in init and
    // destroyed in cleanup, so pointers to grids and controls must not outlive a test.
    std::unique_ptr<Driver> d;
    // Lives as long as the test object, so files from earlier data rows are still there; tests
    // that write files need names that do not clash in a harmful way.
    QTemporaryDir m_dir;
};

// Sets the common ground for the figures in the tests: the cash account starts at 1000, cash is
// the default payment method and is tied to that account, and one supplier is known. The checks on
// ready and login come first, as everything after them uses the session.
void TestReceiptWindow::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Bound as oper_zv into the rows below, so they belong to the shop that is logged in.
    const QString shop = d->globals().ShopCode;
    // Each test works with these dictionary entries instead of the starting ones.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    // The mr column marks the default entry of a kind: cash for the payment method and 总仓 for the
    // warehouse, which the tests later find already chosen in the windows. Seven rows take seven
    // bound shop codes, so a row added here needs one more in the list.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, glid, zmje, oper_zv) "
                       "VALUES ('付款方式', '挂帐', '0', '0', '', '', 0, ?), "
                       "('付款方式', '现金', '1', '1', '现金帐户', '', 0, ?), "
                       "('发票类型', '普通发票', '0', '1', '', '', 0, ?), "
                       "('收支帐户', '现金帐户', '', '', '', '', 1000, ?), "
                       "('仓库', '分仓', '', '0', '', '', 0, ?), "
                       "('仓库', '总仓', '', '1', '', '', 0, ?), "
                       "('车型', '桑塔纳', '', '', '', '', 0, ?)"),
        {shop, shop, shop, shop, shop, shop, shop}));
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Supplier (khmc, khmc_jm, khdm, lxdh, lxr, "
                                   "oper_zv) VALUES ('华南配件', 'HNPJ', 'G01', '020-1234', "
                                   "'李生', ?)"),
                    {shop}));
    // The neutral settings: moving average, lookup in stock, plain search, no audit and no
    // printing. The price factors 1.5, 1.3, 1.1, 1 and 1 turn a purchase price of 6 into 9, 7.8,
    // 6.6, 6 and 6. Tests override single entries after this.
    for (const auto &[column, value] :
         std::initializer_list<std::pair<const char *, const char *>>{{"rkjg", "JJ"},
                                                                      {"rkcx", "0"},
                                                                      {"pjcx", "0"},
                                                                      {"s_pjmc", "0"},
                                                                      {"s_pjbm", "0"},
                                                                      {"rksh", "0"},
                                                                      {"rkdy", "0"},
                                                                      {"rkjd", "2"},
                                                                      {"xsdj", "1.5"},
                                                                      {"pfdj", "1.3"},
                                                                      {"dbdj", "1.1"},
                                                                      {"ycdj", "1"},
                                                                      {"wbdj", "1"},
                                                                      {"print_dyys", "0"},
                                                                      {"xs_print_tz", "0"}})
        setParameter(QString::fromLatin1(column), QString::fromLatin1(value));
    setParameter(QStringLiteral("rkbz"), fullStandard);
}

// Runs after a failed test as well. The printer factory is set outside the Driver, so without the
// reset a later test would still print into the file of this one.
void TestReceiptWindow::cleanup()
{
    report::setPrinterFactory({});
    d.reset();
}

// Puts one stock row in and returns its id, or 0 when the insert gave no row back. Model, origin,
// selling price 9 and the limits 80 and 2 are fixed, and tests compare against them. The initials
// are what the name box searches by, so they must suit the text a test types.
qint64 TestReceiptWindow::stock(const QString &code, const QString &name, const QString &initials,
                                double sl, double jhdj, const QString &ck)
{
    const auto rows =
        d->rows(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cx_jm, cd, dw, ck, "
                               "hw, sl, jhdj, xsdj, kcsx, kcxx, oper_zv) VALUES ('0', ?, ?, ?, "
                               "'桑塔纳', 'STN', '上海', '套', ?, 'A-1', ?, ?, 9, 80, 2, ?) "
                               "RETURNING id"),
                {code, name, initials, ck, sl, jhdj, d->globals().ShopCode});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// Changes the parameter in the session's memory only and replaces the value that init put there.
// Call it before opening the window, as the tests do.
void TestReceiptWindow::setParameter(const QString &column, const QString &value)
{
    d->globals().parameters.insert(column, value);
}

QString TestReceiptWindow::number()
{
    return text(QStringLiteral("zvcode"));
}

// Reads a line edit or a combo box by name. For a control that is missing or of another kind it
// returns a marker text with the name instead of an empty string, so a check for an empty field
// does not pass by mistake and the failure names the control.
QString TestReceiptWindow::text(const QString &control)
{
    QWidget *w = d->find(control);
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QStringLiteral("<no %1>").arg(control);
}

// Returns false when the window is not there. Otherwise it asks for the activation and waits,
// because the change of the active window arrives through the event loop and not within the call.
bool TestReceiptWindow::backToWindow(const QString &name)
{
    QWidget *window = d->window(name);
    if (!window)
        return false;
    window->activateWindow();
    return d->waitFor([window] { return QApplication::activeWindow() == window; });
}

// Typing the beginning of the name must drop the supplier list, and Return in the list takes the
// row. The phone number is compared as well as the name, since it was never typed: it shows that
// the supplier's record was taken and not just the text.
bool TestReceiptWindow::openWithSupplier(const QString &item, const QString &name)
{
    if (!d->open(item) || !d->window(name))
        return false;
    if (!d->type(QStringLiteral("gysmc"), QStringLiteral("华南")))
        return false;
    if (!grid(QStringLiteral("GridEh_gysmc"))->isVisible() ||
        !d->key(QStringLiteral("GridEh_gysmc"), Qt::Key_Return))
        return false;
    return text(QStringLiteral("gysmc")) == u"华南配件" &&
           text(QStringLiteral("dh")) == u"020-1234";
}

// Stands for the usual way of receiving a known part. Each step is checked, so a false result
// means that the list did not open, did not hold exactly one row, did not close after the choice,
// or that the quantity, the price or the add button failed.
bool TestReceiptWindow::receiveFound(const QString &initials, const QString &sl,
                                     const QString &jhdj)
{
    if (!d->type(QStringLiteral("pjmc"), initials))
        return false;
    FooterGrid *found = grid(QStringLiteral("GridEh_kc"));
    if (!found || !found->isVisible() || found->rowCount() != 1)
        return false;
    // Down moves from the name box into the list and Return takes its row; a list still visible
    // after that means nothing was taken.
    if (!d->key(QStringLiteral("pjmc"), Qt::Key_Down) ||
        !d->key(QStringLiteral("GridEh_kc"), Qt::Key_Return) || found->isVisible())
        return false;
    // Quantity and price are typed after the choice, because taking a row fills the entry panel
    // and would overwrite them.
    return d->type(QStringLiteral("sl"), sl) && d->type(QStringLiteral("jhdj"), jhdj) &&
           d->press(QStringLiteral("But_tj"));
}

// Leaves the other fields of the entry panel alone, so the line goes to whatever warehouse is
// shown at that moment. Whether the line was accepted is not part of the result; tests look at the
// notices or at the grid.
bool TestReceiptWindow::receiveTyped(const QString &name, const QString &sl, const QString &jhdj)
{
    return d->type(QStringLiteral("pjmc"), name) && d->type(QStringLiteral("sl"), sl) &&
           d->type(QStringLiteral("jhdj"), jhdj) && d->press(QStringLiteral("But_tj"));
}

bool TestReceiptWindow::settle()
{
    if (!d->press(QStringLiteral("But_js")) || !d->window(QStringLiteral("TForm_jh_rkd_js")))
        return false;
    return d->press(QStringLiteral("But_js")) &&
           d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_js")); }) &&
           backToWindow();
}

// Writes a settled order straight into the tables, so a test need not work the order window first.
// Line i gets the code DH-Pi, the purchase price 10 × i and the selling price 15 × i. The supplier
// differs from the one openWithSupplier chooses, so a test can see whose data the receipt took
// over.
QString TestReceiptWindow::order(const QString &number,
                                 const QList<std::pair<double, double>> &lines)
{
    const QString shop = d->globals().ShopCode;
    d->exec(
        QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, dh_bs, zvdate, gysmc, gysmc_jm, "
                       "dh, lxr, fkfs, fplx, oper_zv, oper_no) VALUES (?, '0', '4', '0', ?, "
                       "'东方汽配', 'DFQP', '0755-88', '陈生', '挂帐', '普通发票', ?, ?)"),
        {number, dialect::dateText(d->globals().today()), shop, d->globals().CurrentUserCode});
    int i = 0;
    // Each pair becomes sl and sl_r: {10, 4} is a line of ten pieces with four already received,
    // which leaves six to import.
    for (const auto &[ordered, transferred] : lines) {
        ++i;
        d->exec(
            QStringLiteral("INSERT INTO StorageList (zvcode, kd_bs, pjbm, pjmc, pjmc_jm, cx, cd, "
                           "dw, ck, sl, sl_r, sl_b, jhdj, xsdj, oper_zv) VALUES (?, '1', ?, ?, "
                           "'DD', '桑塔纳', '上海', '个', '总仓', ?, ?, 0, ?, ?, ?)"),
            {number, QStringLiteral("DH-P%1").arg(i), QStringLiteral("订货件%1").arg(i), ordered,
             transferred, 10.0 * i, 15.0 * i, shop});
    }
    return number;
}

// --- receiving and settling
// -----------------------------------------------------------------------

void TestReceiptWindow::receiveUnderEachStandard_data()
{
    QTest::addColumn<QString>("rkjg");
    QTest::addColumn<QStringList>("stockAfter"); // "sl@jhdj" per row in id order
    // Ten at 5.00 and ten at 6.00 give (50 + 60) / 20 = 5.50.
    QTest::newRow("JJ moving average") << "JJ" << QStringList{"20@5.50"};
    // The existing row keeps its price of 5.00 and only the quantity grows.
    QTest::newRow("XR first in") << "XR" << QStringList{"20@5.00"};
    // The row takes over the price of the new delivery.
    QTest::newRow("HR last in") << "HR" << QStringList{"20@6.00"};
    // A different price is not mixed in, so the delivery gets a row of its own.
    QTest::newRow("FJ by price") << "FJ" << QStringList{"10@5.00", "10@6.00"};
}

// Ten pads at 6.00 onto a row of ten at 5.00, found in stock through the name box, settled paid
// in cash and printed.
void TestReceiptWindow::receiveUnderEachStandard()
{
    QFETCH(QString, rkjg);
    QFETCH(QStringList, stockAfter);
    // The parameters are set before the window opens. Printing is switched on here, because init
    // turned it off.
    setParameter(QStringLiteral("rkjg"), rkjg);
    setParameter(QStringLiteral("rkdy"), QStringLiteral("1"));
    setParameter(QStringLiteral("print_dyys"), QStringLiteral("1"));
    setParameter(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    // The price standard is part of the file name, so each data row reads its own printout and not
    // one left by the row before.
    const QString pdf = m_dir.filePath(QStringLiteral("rkd-%1.pdf").arg(rkjg));
    // Gives the report a printer that writes a PDF file, so printing needs no device and the text
    // can be read back. The path is captured by value, so the factory stays usable for as long as
    // it is installed.
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    stock(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 5);

    QVERIFY(openWithSupplier());
    const QString zvcode = number();
    QVERIFY2(zvcode.startsWith(QStringLiteral("RK-")), qPrintable(zvcode));
    QCOMPARE(text(QStringLiteral("zdy")), d->globals().CurrentUserName);
    QCOMPARE(text(QStringLiteral("ck")), QStringLiteral("总仓"));
    QVERIFY(receiveFound(QStringLiteral("SCP"), QStringLiteral("10"), QStringLiteral("6")));
    // Adding the line must raise no message; joining the notices shows what was said if it did.
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
    FooterGrid *lines = grid(QStringLiteral("GridEh_rkd"));
    QCOMPARE(lines->rowCount(), 1);
    // 10 × 6.00, added up in the grid's footer.
    QCOMPARE(lines->footerText(QStringLiteral("jhje")), QStringLiteral("60.00"));
    // The selling prices followed the purchase price by the factors.
    const auto line = d->rows(QStringLiteral("SELECT pjbm, cx, cd, sl, jhdj, xsdj, pfdj, dbdj, "
                                             "ycdj, wbdj, kcsx, kcxx, kd_bs FROM StorageList "
                                             "WHERE zvcode = ?"),
                              {zvcode});
    QCOMPARE(line.size(), 1);
    QCOMPARE(line[0][0].toString(), QStringLiteral("BRK-01"));
    QCOMPARE(line[0][1].toString(), QStringLiteral("桑塔纳"));
    QCOMPARE(line[0][2].toString(), QStringLiteral("上海"));
    // In the order of the query from sl to kcxx: the quantity 10, the price 6, the five selling
    // prices from the factors, then the limits 80 and 2, which nobody typed and which come from
    // the stock row found.
    const QList<double> numbers = {10, 6, 9, 7.8, 6.6, 6, 6, 80, 2};
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(line[0][3 + i].toDouble(), numbers[i]);
    // The entry panel is empty again, the warehouse kept.
    QCOMPARE(text(QStringLiteral("pjmc")), QString());
    QCOMPARE(text(QStringLiteral("ck")), QStringLiteral("总仓"));

    // Settlement: the default payment method pays the whole amount from its account.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_js")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("入库"));
    QCOMPARE(text(QStringLiteral("gysmc")), QStringLiteral("华南配件"));
    QCOMPARE(text(QStringLiteral("pjje")), QStringLiteral("60.00"));
    QCOMPARE(text(QStringLiteral("fkfs")), QStringLiteral("现金"));
    QCOMPARE(text(QStringLiteral("szzh")), QStringLiteral("现金帐户"));
    QCOMPARE(text(QStringLiteral("bcfk")), QStringLiteral("60.00"));
    QVERIFY(!d->find<QCheckBox>(QStringLiteral("rksh"))->isChecked());
    QVERIFY(d->find<QCheckBox>(QStringLiteral("rkdy"))->isChecked());
    // Five in additional costs raise the sum to 60 + 5 = 65. Return ends the entry, and the new
    // sum must be shown before the settlement is pressed.
    QVERIFY(d->type(QStringLiteral("yf_je"), QStringLiteral("5")));
    QVERIFY(d->key(QStringLiteral("yf_je"), Qt::Key_Return));
    QCOMPARE(text(QStringLiteral("yfje")), QStringLiteral("65.00"));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_js")); }));
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
    QVERIFY(backToWindow());

    // The stock was posted at once, as the audit box was not ticked; the row order is by id, so a
    // new row comes after the old one.
    QCOMPARE(purchasefixture::stockRows(d->db()), stockAfter);
    const auto header = d->rows(QStringLiteral("SELECT kd_bs, gysmc, dh, lxr, fkfs, szzh, pjje, "
                                               "yf_je, bcfk, yifuje FROM Storage WHERE zvcode = ?"),
                                {zvcode});
    QCOMPARE(header.size(), 1);
    // State 4 is a receipt settled with its stock posted; one left for the audit would show 2.
    QCOMPARE(header[0][0].toString(), QStringLiteral("4"));
    QCOMPARE(header[0][1].toString(), QStringLiteral("华南配件"));
    QCOMPARE(header[0][2].toString(), QStringLiteral("020-1234"));
    QCOMPARE(header[0][3].toString(), QStringLiteral("李生"));
    QCOMPARE(header[0][4].toString(), QStringLiteral("现金"));
    QCOMPARE(header[0][5].toString(), QStringLiteral("现金帐户"));
    QCOMPARE(header[0][6].toDouble(), 60.0);
    QCOMPARE(header[0][7].toDouble(), 5.0);
    // The amount paid was never typed. It followed the sum from 60 to 65, so nothing stays owed.
    QCOMPARE(header[0][8].toDouble(), 65.0);
    QCOMPARE(header[0][9].toDouble(), 65.0);
    QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM StorageList WHERE zvcode = ?"), {zvcode})
                 .toString(),
             QStringLiteral("1"));
    // 1000 − 65.
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 935.0);
    // The part is in the catalogue once.
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM Attributes WHERE pjmc = '刹车片'")).toInt(),
        1);

    // The window moved on; the settled receipt is no longer locked.
    const QString next = number();
    QVERIFY(!next.isEmpty() && next != zvcode);
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 0);
    QCOMPARE(text(QStringLiteral("gysmc")), QString());
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);

    // Checks the printout for pieces of text and not for its layout. The 65.00 shows that the
    // additional costs reached the paper.
    const QString printed = pdfText(pdf);
    for (const QString &part : {zvcode, QStringLiteral("入库单"), QStringLiteral("刹车片"),
                                QStringLiteral("华南配件"), QStringLiteral("65.00")})
        QVERIFY2(printed.contains(part), qPrintable(part + u'\n' + printed));
}

// With "审核入库" the stock waits; the purchase audit window then posts exactly what the
// settlement would have, once.
void TestReceiptWindow::settleForAuditThenAudit()
{
    // Presets the audit box of the settlement dialog, which the test then leaves as it is.
    setParameter(QStringLiteral("rksh"), QStringLiteral("1"));
    const qint64 row =
        stock(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 5);
    QVERIFY(openWithSupplier());
    const QString zvcode = number();
    QVERIFY(receiveFound(QStringLiteral("SCP"), QStringLiteral("10"), QStringLiteral("6")));
    // A part nobody has yet, in the other warehouse: a new stock row at the audit.
    QVERIFY(d->type(QStringLiteral("ck"), QStringLiteral("分仓")));
    QVERIFY(receiveTyped(QStringLiteral("火花塞"), QStringLiteral("4"), QStringLiteral("12.5")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    // The box must come up ticked from the parameter; if it did not, the receipt would be posted
    // at once and the checks below would fail with state 4.
    QVERIFY(d->find<QCheckBox>(QStringLiteral("rksh"))->isChecked());
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_js")); }));
    QVERIFY(backToWindow());

    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("2"));
    // Still the ten pieces from before, and no row for the spark plugs, although the receipt is
    // settled and paid.
    QCOMPARE(purchasefixture::stockRows(d->db()), QStringList{"10@5.00"});
    // Both lines are still unposted, which is what the audit later relies on to bring each of them
    // in.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ? AND "
                                     "kd_bs = '0'"),
                      {zvcode})
                 .toInt(),
             2);
    // 10 × 6 + 4 × 12.50 = 110 has left the 1000 already.
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 890.0);

    // The audit, from the purchase audit window.
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd")); }));
    QVERIFY(d->open(QStringLiteral("ZW_C_2")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("zvcode")).toString(), zvcode);
    // The answer is prepared before the button is pressed, because the question blocks the press
    // until it is answered.
    d->answer(auditnotice::confirm(zvcode), true);
    QVERIFY(d->press(QStringLiteral("But_sh")));
    QVERIFY(d->expectNotice(auditnotice::done()));
    // An audited receipt ends in state 3, unlike one posted directly at the settlement, which ends
    // in 4.
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("3"));
    // The same average as without the audit, and the new part in a row of its own. The warehouse
    // is part of the text for the row that is not in 总仓.
    QCOMPARE(purchasefixture::stockRows(d->db()), (QStringList{"20@5.50", "4@12.50 分仓"}));
    // The ten pads joined the row that was there before, found by its id, and did not create a
    // second one.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(), 20.0);
    // The money was paid at the settlement, not again at the audit.
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 890.0);
}

// --- the entry panel
// -------------------------------------------------------------------------------

void TestReceiptWindow::entryPanel()
{
    // The third name field is stored empty on purpose: the window must still show a value for it
    // after the choice, so that value cannot come from this row.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO AccessoriesName (pjmc, pjmc_jm, pjmc_wbjm, "
                                   "oper_zv) VALUES ('机油滤清器', 'JYLQQ', '', ?)"),
                    {d->globals().ShopCode}));
    QVERIFY(d->open(QStringLiteral("JH_A")));
    // rkjd "2": the part name has the focus.
    QCOMPARE(QApplication::focusWidget(), d->find(QStringLiteral("pjmc")));

    // Enter in the empty name box: the part-name picker in its receipt mode.
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d->window(QStringLiteral("TForm_zl_pjmc_xz")));
    QVERIFY(d->type(QStringLiteral("pjmc_jm"), QStringLiteral("JYL")));
    QVERIFY(d->key(QStringLiteral("pjmc_jm"), Qt::Key_Return));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zl_pjmc_xz")); }));
    QVERIFY(backToWindow());
    QCOMPARE(text(QStringLiteral("pjmc")), QStringLiteral("机油滤清器"));
    QCOMPARE(text(QStringLiteral("pjmc_jm")), QStringLiteral("JYLQQ"));
    QVERIFY(!text(QStringLiteral("pjmc_wbjm")).isEmpty());
    // Enter in a filled name box moves on.
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cxpp"));

    // Refusals: no warehouse, then no name; nothing is written.
    d->find<QComboBox>(QStringLiteral("ck"))->setEditText(QString());
    QVERIFY(d->press(QStringLiteral("But_tj")));
    QVERIFY(d->expectNotice(QStringLiteral("【仓库】不能为空！")));
    // Clears the entry panel, which takes the name away and leads to the second refusal.
    QVERIFY(d->press(QStringLiteral("But_qc")));
    QCOMPARE(text(QStringLiteral("pjmc")), QString());
    QCOMPARE(text(QStringLiteral("jhdj")), QStringLiteral("0.00"));
    QVERIFY(d->press(QStringLiteral("But_tj")));
    QVERIFY(d->expectNotice(QStringLiteral("【配件名称】不能为空！")));
    // Neither refusal may have written a line.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList")).toInt(), 0);

    // A line of quantity 0 and no supplier is taken; the settlement asks for the supplier.
    QVERIFY(d->type(QStringLiteral("ck"), QStringLiteral("总仓")));
    // The supplier is demanded at the settlement and not when lines are entered, so goods can be
    // taken down first.
    QVERIFY(receiveTyped(QStringLiteral("火花塞"), QStringLiteral("0"), QStringLiteral("3")));
    QVERIFY(d->unreadNotices().isEmpty());
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 1);
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->expectNotice(QStringLiteral("【供应商名称】不能为空！")));
    // The refusal comes before the dialog opens, not from within it.
    QVERIFY(!d->window(QStringLiteral("TForm_jh_rkd_js")));

    // Esc closes the open supplier list only, and then the window.
    QVERIFY(d->type(QStringLiteral("gysmc"), QStringLiteral("华南")));
    QVERIFY(grid(QStringLiteral("GridEh_gysmc"))->isVisible());
    QVERIFY(d->key(QStringLiteral("gysmc"), Qt::Key_Escape));
    QVERIFY(!grid(QStringLiteral("GridEh_gysmc"))->isVisible());
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd")));

    // Deleting the line asks first.
    d->answer(QStringLiteral("您是否确认删除所选中的配件！"), true);
    QVERIFY(d->press(QStringLiteral("But_4")));
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 0);
    // The line is gone from the table too, not only from the grid.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList")).toInt(), 0);
}

void TestReceiptWindow::partLookup_data()
{
    QTest::addColumn<QString>("rkcx");
    QTest::addColumn<QString>("pjcx");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Both stock parts share the initials SCP, so the name alone must find two rows.
    QTest::newRow("stock by name initials") << "0"
                                            << "0"
                                            << "pjmc"
                                            << "SCP" << QStringList{"S-1", "S-2"};
    QTest::newRow("stock by code") << "0"
                                   << "0"
                                   << "pjbm"
                                   << "S-2" << QStringList{"S-2"};
    // The part before the plus is matched with the name and the part after it with the model. Only
    // S-2 is of the model AD, so S-1 drops out.
    QTest::newRow("stock, name+model") << "0"
                                       << "1"
                                       << "pjmc"
                                       << "SCP+AD" << QStringList{"S-2"};
    // The same text without the combined search is taken as a whole, and no initials contain
    // "SCP+AD".
    QTest::newRow("stock, '+' searched plainly") << "0"
                                                 << "0"
                                                 << "pjmc"
                                                 << "SCP+AD" << QStringList{};
    // The two stock parts also begin with SC. That only A-1 is listed shows that the catalogue was
    // searched and not the stock.
    QTest::newRow("catalogue by name") << "1"
                                       << "0"
                                       << "pjmc"
                                       << "SC" << QStringList{"A-1"};
    // The combined search works from the code box as well: a code with A and the model STN.
    QTest::newRow("catalogue, code+model") << "1"
                                           << "1"
                                           << "pjbm"
                                           << "A+STN" << QStringList{"A-1"};
}

// Parts are looked up in stock or in the catalogue (rkcx), by the box's own search or the
// combined "+" search (pjcx).
void TestReceiptWindow::partLookup()
{
    QFETCH(QString, rkcx);
    QFETCH(QString, pjcx);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    // Both switches are set before the window opens.
    setParameter(QStringLiteral("rkcx"), rkcx);
    setParameter(QStringLiteral("pjcx"), pjcx);
    const QString shop = d->globals().ShopCode;
    stock(QStringLiteral("S-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 1, 5);
    // Written directly, because the stock helper always uses one model and the combined search
    // needs a second one to tell the parts apart.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cx_jm, ck, sl, "
                                   "oper_zv) VALUES ('0', 'S-2', '刹车盘', 'SCP', '奥迪', 'AD', "
                                   "'总仓', 1, ?)"),
                    {shop}));
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO Attributes (pjbm, pjmc, pjmc_jm, cx, cx_jm, jhdj, "
                               "oper_zv) VALUES ('A-1', '刹车蹄', 'SCT', '桑塔纳', 'STN', 7, ?)"),
                {shop}));
    QVERIFY(d->open(QStringLiteral("JH_A")));
    QVERIFY(d->type(box, typed));
    FooterGrid *found = grid(QStringLiteral("GridEh_kc"));
    QStringList listed;
    // A hidden list counts as no result, whatever rows it may still hold from an earlier search.
    for (int r = 0; found->isVisible() && r < found->rowCount(); ++r)
        listed << found->value(r, QStringLiteral("pjbm")).toString();
    // Sorted so that the comparison does not depend on the order of the grid.
    listed.sort();
    QCOMPARE(listed, codes);
    if (codes.isEmpty())
        return;
    // The row found fills the entry and the quantity waits for its number.
    QVERIFY(d->key(box, Qt::Key_Down));
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Return));
    // The key takes the grid's own current row, so with two parts found the first code must also
    // be the one on top.
    QCOMPARE(text(QStringLiteral("pjbm")), codes.first());
    QCOMPARE(text(QStringLiteral("sl")), QStringLiteral("0.00"));
    // A row found never brings the quantity in stock into the entry; the field shows 0.00 and has
    // the focus, ready for the received number.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sl"));
}

// --- the document commands ----------------------------------------------------------------------

void TestReceiptWindow::documentCommands()
{
    QVERIFY(openWithSupplier());
    const QString first = number();
    // Ctrl+S on an empty document asks nothing and saves nothing.
    const auto boxes = d->messages().boxes().size();
    QVERIFY(d->press(QStringLiteral("saveAction")));
    QCOMPARE(d->messages().boxes().size(), boxes);
    QVERIFY(receiveTyped(QStringLiteral("刹车片"), QStringLiteral("2"), QStringLiteral("5")));

    // "2.保存(未入库)": asked, saved, and the document stays open with its lock.
    d->answer(QStringLiteral("您是否确认保存【入库】单据,此单据配件还未入库！"), true);
    QVERIFY(d->press(QStringLiteral("saveAction")));
    // State 1 is a saved receipt whose goods have not come in yet.
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {first}).toString(),
        QStringLiteral("1"));
    // The supplier stood only in the window until now; saving writes it into the header.
    QCOMPARE(
        d->query(QStringLiteral("SELECT gysmc FROM Storage WHERE zvcode = ?"), {first}).toString(),
        QStringLiteral("华南配件"));
    QCOMPARE(number(), first);
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {first})
                 .toInt(),
             1);

    // "1.新建单据" declined keeps the document; accepted saves it and starts the next one.
    d->answer(QStringLiteral("您是否确认新建一个【入库】单据！"), false);
    QVERIFY(d->press(QStringLiteral("newAction")));
    QCOMPARE(number(), first);
    d->answer(QStringLiteral("您是否确认新建一个【入库】单据！"), true);
    QVERIFY(d->press(QStringLiteral("newAction")));
    const QString second = number();
    // The saved receipt keeps its number, so the new document must get another one.
    QVERIFY(second != first && !second.isEmpty());
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 0);
    // Leaving the document gives its lock back, so other users can open it.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {first})
                 .toInt(),
             0);

    // "作废(&Z)": asked, header and lines gone, a new number.
    QVERIFY(receiveTyped(QStringLiteral("火花塞"), QStringLiteral("1"), QStringLiteral("3")));
    d->answer(docnotice::confirmVoid(second), true);
    QVERIFY(d->press(QStringLiteral("But_2")));
    // The number is free again: the window holds a new placeholder of it, without lines.
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {second}).toString(),
        QStringLiteral("0"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ?"), {second})
                 .toInt(),
             0);
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 0);
    // Read again after the void, because the window decides which number it works under now.
    const QString third = number();

    // Closing: a document with lines is saved and released; an untouched one leaves nothing.
    QVERIFY(receiveTyped(QStringLiteral("火花塞"), QStringLiteral("1"), QStringLiteral("3")));
    // Esc at the window itself closes it without a question, and the receipt with its line is kept
    // in state 1.
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd")); }));
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {third}).toString(),
        QStringLiteral("1"));
    // A window that is opened and closed again must take its reserved header away, or empty
    // numbers would pile up.
    QVERIFY(d->open(QStringLiteral("JH_A")));
    const QString untouched = number();
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd")); }));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Storage WHERE zvcode = ?"), {untouched})
                 .toInt(),
             0);
    // No lock of this whole run is left, for the saved documents as little as for the voided and
    // the untouched one.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable")).toInt(), 0);
}

// "旧单(&O)": a saved receipt is found by its state, opened under its lock and changed through
// the line dialog; a receipt another computer holds is refused; "取消(&O)" returns to a new one.
void TestReceiptWindow::openOldReceipt()
{
    const QString shop = d->globals().ShopCode;
    const QString today = dialect::dateText(d->globals().today());
    const QString saved = QStringLiteral("RK-20200101-001");
    const QString waiting = QStringLiteral("RK-20200101-002");
    // Two receipts that differ in their state only: 1 is saved and 2 is waiting for the audit. The
    // right of the user decides which of them can be listed.
    for (const auto &[number, state] : {std::pair{saved, "1"}, std::pair{waiting, "2"}}) {
        QVERIFY(d->exec(
            QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, zvdate, gysmc, dh, "
                           "lxr, zdy, oper_zv, oper_no) VALUES (?, '0', ?, ?, '华南配件', "
                           "'020-1234', '李生', '王芳', ?, ?)"),
            {number, QString::fromLatin1(state), today, shop, d->globals().CurrentUserCode}));
        QVERIFY(
            d->exec(QStringLiteral("INSERT INTO StorageList (zvcode, kd_bs, pjbm, pjmc, pjmc_jm, "
                                   "ck, sl, jhdj, xsdj, oper_zv) VALUES (?, '0', 'BRK-01', "
                                   "'刹车片', 'SCP', '总仓', 4, 5, 7.5, ?)"),
                    {number, shop}));
    }
    // Without "zv46" only saved receipts can be listed.
    d->globals().UserRights.remove(QStringLiteral("*zv46*"), Qt::CaseInsensitive);
    QVERIFY(d->open(QStringLiteral("JH_A")));
    // The placeholder number of the new window, kept so that the test can check that it disappears
    // once another receipt is opened.
    const QString own = number();
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd"), Qt::Key_F8));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open")));
    // Without the right the choice for waiting receipts is switched off and the saved ones are
    // preselected, so the search finds one of the two.
    QVERIFY(!d->find<QRadioButton>(QStringLiteral("wsh"))->isEnabled());
    QVERIFY(d->find<QRadioButton>(QStringLiteral("wjs"))->isChecked());
    QVERIFY(!d->find<QCheckBox>(QStringLiteral("wbjm"))->isVisible());
    QVERIFY(d->press(QStringLiteral("But_cx")));
    FooterGrid *list = grid(QStringLiteral("GridEh_jd"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->value(0, QStringLiteral("zvcode")).toString(), saved);

    // Another computer holds it: refused, and the window keeps its own document and lock.
    Globals other = purchasefixture::client(QStringLiteral("JJ"), fullStandard,
                                            QStringLiteral("other-computer"));
    // The other client must belong to the same shop, so that the two compete for the same receipt.
    other.ShopCode = shop;
    // The lock is placed directly in the database, as a second computer would do it, while this
    // window already lists the receipt. The conflict is therefore found only when the user opens
    // it.
    QVERIFY(testdb::holdLock(d->db(), other, saved));
    d->answer(docnotice::confirmOpen(saved), true);
    QVERIFY(d->press(QStringLiteral("But_xz")));
    QVERIFY(d->expectNotice(docnotice::lockRefused(document_kind(DocumentKind::PurchaseReceipt),
                                                   QStringLiteral("华南配件"), saved)));
    // After the refusal the dialog stays open, so the user can choose another receipt.
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open")));
    QVERIFY(d->exec(QStringLiteral("DELETE FROM TempTable WHERE zvcode = ?"), {saved}));

    // Granted: the window shows it and its own placeholder is gone.
    d->answer(docnotice::confirmOpen(saved), true);
    QVERIFY(d->press(QStringLiteral("But_xz")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_open")); }));
    QVERIFY(backToWindow());
    QCOMPARE(number(), saved);
    QCOMPARE(text(QStringLiteral("gysmc")), QStringLiteral("华南配件"));
    QCOMPARE(text(QStringLiteral("lxr")), QStringLiteral("李生"));
    // The same button carries both commands: with an old receipt open it cancels, otherwise it
    // opens the dialog. Tests press But_1 for either one, depending on the state.
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("取消(&O)"));
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 1);
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM Storage WHERE zvcode = ?"), {own}).toInt(),
        0);

    // The line dialog: a new name brings its initials; a new purchase price leaves the selling
    // prices; a blank name is refused.
    QVERIFY(d->press(QStringLiteral("But_3")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_pjxg")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("配件[修改]"));
    QCOMPARE(text(QStringLiteral("pjmc")), QStringLiteral("刹车片"));
    QCOMPARE(text(QStringLiteral("sl")), QStringLiteral("4.00"));
    QVERIFY(d->type(QStringLiteral("pjmc"), QString()));
    // The refused save leaves the dialog open, and the test goes on in it.
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("【配件名称】不能为空！")));
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("火花塞")));
    // The initials follow the name while it is typed, before anything is saved.
    QCOMPARE(text(QStringLiteral("pjmc_jm")), QStringLiteral("HHS"));
    QVERIFY(d->type(QStringLiteral("jhdj"), QStringLiteral("6")));
    // Following the factor the price would be 6 × 1.5 = 9. In this dialog it stays at 7.50, unlike
    // in the entry panel, so a price agreed earlier is not lost.
    QCOMPARE(text(QStringLiteral("xsdj")), QStringLiteral("7.50"));
    QVERIFY(d->type(QStringLiteral("sl"), QStringLiteral("9")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_pjxg")); }));
    const auto line = d->rows(QStringLiteral("SELECT pjmc, pjmc_jm, sl, jhdj, xsdj, kd_bs FROM "
                                             "StorageList WHERE zvcode = ?"),
                              {saved});
    QCOMPARE(line.size(), 1);
    QCOMPARE(line[0][0].toString(), QStringLiteral("火花塞"));
    QCOMPARE(line[0][1].toString(), QStringLiteral("HHS"));
    QCOMPARE(line[0][2].toDouble(), 9.0);
    QCOMPARE(line[0][3].toDouble(), 6.0);
    QCOMPARE(line[0][4].toDouble(), 7.5);
    QCOMPARE(line[0][5].toString(), QStringLiteral("0"));
    // Editing a line of a saved receipt touches no stock, and the test never put any in.
    QCOMPARE(purchasefixture::stockRows(d->db()), QStringList{});

    // "取消(&O)" saves it (still "1") and returns to a new number.
    QVERIFY(backToWindow());
    // Here the button cancels, which still saves the receipt and gives its lock back.
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(number() != saved && !number().isEmpty());
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("旧单(&O)"));
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {saved}).toString(),
        QStringLiteral("1"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {saved})
                 .toInt(),
             0);

    // With the right, the receipts waiting for audit are listed.
    d->globals().UserRights += QStringLiteral("*zv46*");
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open")));
    QVERIFY(d->find<QRadioButton>(QStringLiteral("wsh"))->isEnabled());
    d->find<QRadioButton>(QStringLiteral("wsh"))->setChecked(true);
    // F1 in this dialog does the same as its search button.
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd_open"), Qt::Key_F1));
    QCOMPARE(grid(QStringLiteral("GridEh_jd"))->rowCount(), 1);
    QCOMPARE(grid(QStringLiteral("GridEh_jd"))->value(0, QStringLiteral("zvcode")).toString(),
             waiting);
}

// --- imports
// --------------------------------------------------------------------------------------

// Whole import of an order of 10 + 5 with 3 of the first already received, then a partial
// import of another order: 8 refused where 6 remain, then 4.
void TestReceiptWindow::importOrders()
{
    // The first order has 10 − 3 = 7 and 5 pieces to come, the second 10 − 4 = 6 and 5.
    const QString whole = order(QStringLiteral("DH-20200101-001"), {{10, 3}, {5, 0}});
    const QString partial = order(QStringLiteral("DH-20200101-002"), {{10, 4}, {5, 0}});
    QVERIFY(openWithSupplier());
    const QString receipt = number();
    // A line of its own in the receipt, so the test can see that the import adds to the lines and
    // does not replace them.
    QVERIFY(receiveTyped(QStringLiteral("火花塞"), QStringLiteral("1"), QStringLiteral("3")));

    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open")));
    // The second page holds the orders. It is chosen directly on the tab widget, and the search
    // that follows belongs to that page.
    d->find<QTabWidget>(QStringLiteral("pages"))->setCurrentIndex(1);
    QVERIFY(d->press(QStringLiteral("But_cx_dd")));
    FooterGrid *orders = grid(QStringLiteral("GridEh_dd"));
    QCOMPARE(orders->rowCount(), 2);
    QCOMPARE(orders->value(0, QStringLiteral("zvcode")).toString(), partial); // newest first
    // The newest order is on top, so the one for the whole import is in the second row.
    orders->setCurrentRow(1);
    d->answer(ordernotice::confirmWhole(whole), true);
    QVERIFY(d->press(QStringLiteral("But_zdzr")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_open")); }));
    QVERIFY(backToWindow());
    // The receipt keeps its number and line; the order's lines are appended, its supplier
    // replaces the receipt's.
    QCOMPARE(number(), receipt);
    QCOMPARE(text(QStringLiteral("gysmc")), QStringLiteral("东方汽配"));
    QCOMPARE(text(QStringLiteral("dh")), QStringLiteral("0755-88"));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("取消(&O)"));
    FooterGrid *lines = grid(QStringLiteral("GridEh_rkd"));
    // The receipt's own line plus two from the order. They come in with what was still open, 7 and
    // 5, and not with the 10 and 5 ordered.
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(lines->value(1, QStringLiteral("sl")).toDouble(), 7.0);
    QCOMPARE(lines->value(2, QStringLiteral("sl")).toDouble(), 5.0);
    // State 2 marks an order received in full, which takes it out of the list the next time.
    QCOMPARE(
        d->query(QStringLiteral("SELECT dh_bs FROM Storage WHERE zvcode = ?"), {whole}).toString(),
        QStringLiteral("2"));

    // The partial import, through the order-lines dialog.
    QVERIFY(d->press(QStringLiteral("But_1"))); // "取消(&O)": saved, a new receipt
    const QString second = number();
    QVERIFY(second != receipt);
    QVERIFY(d->press(QStringLiteral("But_1")));
    d->find<QTabWidget>(QStringLiteral("pages"))->setCurrentIndex(1);
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd_open"), Qt::Key_F1));
    QCOMPARE(grid(QStringLiteral("GridEh_dd"))->rowCount(), 1); // the whole order is gone
    // "订单明细" shows every line and changes nothing.
    QVERIFY(d->press(QStringLiteral("But_ddmx")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open_dhzr")));
    // The dialog is the same as for the partial import, but opened for looking only, with the
    // transfer button switched off.
    QVERIFY(!d->find<QPushButton>(QStringLiteral("But_zr"))->isEnabled());
    QCOMPARE(grid(QStringLiteral("GridEh"))->rowCount(), 2);
    QVERIFY(d->key(QStringLiteral("TForm_jh_rkd_open_dhzr"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_open_dhzr")); }));

    QVERIFY(d->press(QStringLiteral("But_bfzr")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open_dhzr")));
    FooterGrid *orderLines = grid(QStringLiteral("GridEh"));
    QCOMPARE(orderLines->rowCount(), 2);
    // 10 ordered less 4 received leaves 6 as the most that can be taken.
    QCOMPARE(orderLines->value(0, QStringLiteral("sl_w")).toDouble(), 6.0);
    // Nothing chosen.
    QVERIFY(d->press(QStringLiteral("But_zr")));
    QVERIFY(d->expectNotice(ordernotice::nothingChosen()));
    // Typed into the list: 8 of the 6 left is refused and set back to 6.
    QTableView *view = orderLines->view();
    // Types a quantity into the column found by its name, so the test does not depend on the order
    // of the columns.
    const auto typeInto = [&](int row, const QString &quantity) {
        const QModelIndex cell =
            view->model()->index(row, column_index(*orderLines, QStringLiteral("sl_b")));
        view->setCurrentIndex(cell);
        // F2 opens the cell's editor with its text selected; what is typed replaces it, Enter
        // ends the edit.
        QTest::keyClick(view, Qt::Key_F2);
        // The editor exists only while the cell is being edited, as a child of the viewport.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, quantity);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view deletes its editor later, through the event loop. Without the wait the next
        // call could find the old editor and type into it.
        QVERIFY(d->waitFor([view] { return !view->viewport()->findChild<QLineEdit *>(); }));
    };
    typeInto(0, QStringLiteral("8"));
    // The grid accepts the 8 for the moment; the limit is checked when the transfer is pressed.
    QCOMPARE(orderLines->value(0, QStringLiteral("sl_b")).toDouble(), 8.0);
    QVERIFY(d->press(QStringLiteral("But_zr")));
    QVERIFY(d->expectNotice(ordernotice::overRemaining()));
    QCOMPARE(orderLines->value(0, QStringLiteral("sl_b")).toDouble(), 6.0);
    // The refused transfer has not changed the order: still 4 received.
    QCOMPARE(d->query(QStringLiteral("SELECT sl_r FROM StorageList WHERE zvcode = ? AND "
                                     "pjbm = 'DH-P1'"),
                      {partial})
                 .toDouble(),
             4.0);
    // A text that is no number is refused as soon as the cell is left, not at the transfer.
    typeInto(0, QStringLiteral("abc"));
    QVERIFY(d->expectNotice(dialect::notANumberMessage()));
    typeInto(0, QStringLiteral("4"));
    d->answer(ordernotice::confirmPartial(), true);
    QVERIFY(d->press(QStringLiteral("But_zr")));
    // A successful transfer closes the line dialog and the open dialog beneath it, so both have to
    // be gone.
    QVERIFY(d->waitFor([this] {
        return !d->window(QStringLiteral("TForm_jh_rkd_open_dhzr")) &&
               !d->window(QStringLiteral("TForm_jh_rkd_open"));
    }));
    QVERIFY(backToWindow());
    // Only the line with a quantity came over; the second one of the order was left at zero.
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 1);
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM StorageList WHERE zvcode = ?"), {second})
                 .toDouble(),
             4.0);
    const auto orderLine =
        d->rows(QStringLiteral("SELECT sl_r, sl_w FROM StorageList WHERE zvcode = ? AND "
                               "pjbm = 'DH-P1'"),
                {partial});
    // 4 received before and 4 now make 8, and 10 − 8 leaves 2 to come.
    QCOMPARE(orderLine[0][0].toDouble(), 8.0);
    QCOMPARE(orderLine[0][1].toDouble(), 2.0);
    // State 1 stands for an order received in part, so it can be used again.
    QCOMPARE(d->query(QStringLiteral("SELECT dh_bs FROM Storage WHERE zvcode = ?"), {partial})
                 .toString(),
             QStringLiteral("1"));
    // The order itself is locked during the import and must be free again afterwards.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {partial})
                 .toInt(),
             0);
}

void TestReceiptWindow::importSpreadsheet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QString>("notice"); // "" imported
    QTest::addColumn<int>("lines");
    // These headings differ from the names of the fields, so the columns have to be mapped by hand
    // further down.
    const QStringList headings = {"编码", "名称", "车型", "数量", "进价", "仓库"};
    const QList<QStringList> twoRows = {headings,
                                        {"123456789012", "刹车片", "桑塔纳", "10", "5.5", ""},
                                        {"BRK-02", "机油滤清器", "", "4", "12", "分仓"}};
    QTest::newRow("xlsx") << "xlsx" << twoRows << "" << 2;
    QTest::newRow("csv") << "csv" << twoRows << "" << 2;
    // A sheet with headings can be read, but there is no data row to import.
    QTest::newRow("headings only")
        << "xlsx" << QList<QStringList>{headings} << sheetnotice::nothingToRead() << 0;
    QList<QStringList> bad = twoRows;
    // Index 2 is the third row of the sheet, as the headings count as the first, and index 3 is
    // column D. The notice names the place in those terms.
    bad[2][3] = QStringLiteral("abc");
    QTest::newRow("a quantity that is no number") << "csv" << bad << "第3行第D(数量)列" << 0;
}

// A spreadsheet written by a spreadsheet library (or a CSV file) is read, its columns mapped
// through the mapping row's choice list, and imported into the receipt at once, or not at all.
void TestReceiptWindow::importSpreadsheet()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QString, notice);
    QFETCH(int, lines);
    const QString path = m_dir.filePath(QStringLiteral("lines.") + kind);
    // Writes the same rows in the format of the data row, so both readers have to give the same
    // lines.
    if (kind == u"xlsx") {
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        for (int r = 0; r < sheet.size(); ++r)
            for (int c = 0; c < sheet[r].size(); ++c) {
                bool isNumber = false;
                const double v = sheet[r][c].toDouble(&isNumber);
                // Whatever can be read as a number is stored as a number cell, as a spreadsheet
                // program would do it, so the reader has to turn it back into text. Empty cells
                // are not written at all.
                if (isNumber)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
                else if (!sheet[r][c].isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                           sheet[r][c].toUtf8().constData(), nullptr);
            }
        // Closing is what writes the file, so its result must be checked before the window reads
        // it.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QStringList &row : sheet)
            file.write(row.join(u',').toUtf8() + "\r\n");
    }

    QVERIFY(d->open(QStringLiteral("JH_A")));
    const QString receipt = number();
    QVERIFY(d->press(QStringLiteral("But_1")));
    d->find<QTabWidget>(QStringLiteral("pages"))->setCurrentIndex(2);
    QVERIFY(d->find<QCheckBox>(QStringLiteral("wbjm"))->isVisible());
    // No file yet.
    QVERIFY(d->press(QStringLiteral("But_read")));
    QVERIFY(d->expectNotice(sheetnotice::noFile()));
    // The file is named in advance, because the press on the button opens the file choice and
    // waits for it.
    d->prepareOpenFile(path);
    QVERIFY(d->press(QStringLiteral("But_browse")));
    QCOMPARE(text(QStringLiteral("path")), path);
    QVERIFY(d->press(QStringLiteral("But_read")));
    QVERIFY(d->expectNotice(sheetnotice::readDone()));
    auto *cells = d->find<QTableWidget>(QStringLiteral("sheetGrid"));
    // The heading row is not shown as data and the mapping row is added, so the count is the same
    // as that of the sheet. With headings only, the mapping row is the only one.
    QCOMPARE(cells->rowCount(), int(sheet.size())); // the data rows and the mapping row
    if (sheet.size() > 1)
        QCOMPARE(cells->item(0, 0)->text(), QStringLiteral("123456789012"));

    // Map the columns through the choice list dropped over each cell of the mapping row.
    const QStringList fields = {"配件编码", "配件名称", "车型", "数量", "进货单价", "仓库"};
    auto *choices = d->find<QComboBox>(QStringLiteral("fieldList"));
    for (int c = 0; c < fields.size(); ++c) {
        // Making a cell of the last row current drops the choice list over it, so the columns have
        // to be visited one at a time.
        cells->setCurrentCell(cells->rowCount() - 1, c);
        QVERIFY(choices->isVisible());
        const int index = choices->findText(fields[c]);
        QVERIFY(index >= 0);
        choices->setCurrentIndex(index);
        // A change of the index by code does not send activated, which Qt sends only for a choice
        // by the user, so the test sends it for the window to take the field.
        Q_EMIT choices->activated(index);
        QVERIFY(!choices->isVisible());
    }
    // Asks the import to fill pjmc_wbjm as well, which is checked on the first line below.
    d->find<QCheckBox>(QStringLiteral("wbjm"))->setChecked(true);
    QVERIFY(d->press(QStringLiteral("But_import")));

    // The message about the cell is the last one shown. The dialog stays open, and the good first
    // row is not in the database either, since one bad cell stops the whole import.
    if (!notice.isEmpty()) {
        const QStringList shown = d->unreadNotices();
        QVERIFY2(!shown.isEmpty() && shown.last().contains(notice), qPrintable(shown.join(u'|')));
        QVERIFY(d->window(QStringLiteral("TForm_jh_rkd_open")));
        QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList")).toInt(), 0);
        return;
    }
    QVERIFY(d->expectNotice(sheetnotice::imported()));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_rkd_open")); }));
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), lines);
    const auto rows =
        d->rows(QStringLiteral("SELECT pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, sl, "
                               "jhdj, ck, kcsx, kcxx, kd_bs FROM StorageList WHERE "
                               "zvcode = ? ORDER BY id"),
                {receipt});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("123456789012"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("刹车片"));
    // The initials of the name and of the model are not in the sheet; the import works them out.
    QCOMPARE(rows[0][2].toString(), QStringLiteral("SCP"));
    QVERIFY(!rows[0][3].toString().isEmpty());
    QCOMPARE(rows[0][5].toString(), QStringLiteral("STN"));
    QCOMPARE(rows[0][6].toDouble(), 10.0);
    QCOMPARE(rows[0][7].toDouble(), 5.5);
    QCOMPARE(rows[0][8].toString(), QStringLiteral("配件库")); // a blank warehouse
    // The two limits have no column in the sheet, so these are the values the import gives by
    // itself.
    QCOMPARE(rows[0][9].toDouble(), 50.0);
    QCOMPARE(rows[0][10].toDouble(), 1.0);
    // Imported lines are not posted; that is left to the settlement.
    QCOMPARE(rows[0][11].toString(), QStringLiteral("0"));
    QCOMPARE(rows[1][8].toString(), QStringLiteral("分仓"));
}

// --- the purchase order and transfer-in windows ---------------------------------------------

// "订货单": lines entered as on a receipt; "订货(F1)" settles the order without touching stock
// or the money account.
void TestReceiptWindow::orderWindowSettlesWithoutStock()
{
    stock(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 5);
    // The window has another name, but its controls are called the same as on the receipt, which
    // is why the helpers work here too.
    QVERIFY(openWithSupplier(QStringLiteral("JH_C"), QStringLiteral("TForm_jh_dhd")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("订货单"));
    const QString zvcode = number();
    QVERIFY2(zvcode.startsWith(QStringLiteral("DH-")), qPrintable(zvcode));
    QVERIFY(receiveFound(QStringLiteral("SCP"), QStringLiteral("10"), QStringLiteral("6")));
    QCOMPARE(grid(QStringLiteral("GridEh_rkd"))->rowCount(), 1);

    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_dhd_js")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("订货"));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("订货(F1)"));
    // The amount is offered as on a receipt, 10 × 6.00.
    QCOMPARE(text(QStringLiteral("bcfk")), QStringLiteral("60.00"));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_dhd_js")); }));
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_dhd")));

    QCOMPARE(purchasefixture::stockRows(d->db()), QStringList{"10@5.00"});
    // The header records the 60 as paid, but the account keeps its 1000.
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 1000.0);
    const auto header = d->rows(
        QStringLiteral("SELECT kd_bs, gysmc, yifuje FROM Storage WHERE zvcode = ?"), {zvcode});
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0][0].toString(), QStringLiteral("4"));
    QCOMPARE(header[0][1].toString(), QStringLiteral("华南配件"));
    QCOMPARE(header[0][2].toDouble(), 60.0);
    // The line is marked with 1 as on a posted receipt, although an order brings nothing into
    // stock. The mark alone therefore does not prove a stock movement.
    QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM StorageList WHERE zvcode = ?"), {zvcode})
                 .toString(),
             QStringLiteral("1"));
    const QString next = number();
    QVERIFY(next.startsWith(QStringLiteral("DH-")) && next != zvcode);
}

// "预订配件转入": the reservations ticked in the list become the order's lines; with nothing
// ticked the notice.
void TestReceiptWindow::reservationsIntoOrder()
{
    const QString today = dialect::dateText(d->globals().today());
    QList<qint64> ids;
    // Reservations are lines without a document number, marked with yd_bs 1. Their ids are kept in
    // the order P1, P2, P3 for the check at the end.
    for (const auto &[code, name] :
         {std::pair{"P1", "刹车片"}, std::pair{"P2", "火花塞"}, std::pair{"P3", "雨刮器"}}) {
        const auto rows = d->rows(
            QStringLiteral("INSERT INTO StorageList (pjbm, pjmc, cx, sl, jhdj, yd_rq, yd_bs, "
                           "oper_zv) VALUES (?, ?, '桑塔纳', 2, 8, ?, '1', ?) RETURNING id"),
            {QString::fromUtf8(code), QString::fromUtf8(name), today, d->globals().ShopCode});
        QCOMPARE(rows.size(), 1);
        ids << rows[0][0].toLongLong();
    }
    QVERIFY(openWithSupplier(QStringLiteral("JH_C"), QStringLiteral("TForm_jh_dhd")));
    const QString zvcode = number();
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_dhd_open")));
    auto *pages = d->find<QTabWidget>(QStringLiteral("pages"));
    // The page with reservations stands where the receipt has its orders, so index 1 means
    // something else in this window.
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    QCOMPARE(titles, (QStringList{"修改旧单", "预订配件转入", "EXCEL导入"}));
    pages->setCurrentIndex(1);
    QVERIFY(d->key(QStringLiteral("TForm_jh_dhd_open"), Qt::Key_F1));
    FooterGrid *list = grid(QStringLiteral("GridEh_yd"));
    QCOMPARE(list->rowCount(), 3);
    // The newest reservation is on top, so row 0 is P3 and row 2 is P1.
    QCOMPARE(list->value(0, QStringLiteral("pjbm")).toString(), QStringLiteral("P3"));

    // The confirmation comes before the check for ticks, so an answer is needed even though
    // nothing is chosen.
    d->answer(reservationnotice::confirm(), true);
    QVERIFY(d->press(QStringLiteral("But_zr")));
    QVERIFY(d->expectNotice(reservationnotice::noneChosen()));

    // Space ticks the current row, a click on the tick column the clicked one.
    QTableView *view = list->view();
    const int tick = column_index(*list, QStringLiteral("selected"));
    // Ticks the first row by key and the third by mouse, and leaves the one between them free, so
    // both ways are tried and a wrong row would be noticed.
    view->setCurrentIndex(view->model()->index(0, tick));
    QTest::keyClick(view, Qt::Key_Space);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, tick)).center());
    QCOMPARE(list->value(0, QStringLiteral("selected")).toString(), QStringLiteral("√"));
    QCOMPARE(list->value(1, QStringLiteral("selected")).toString(), QString());
    QCOMPARE(list->value(2, QStringLiteral("selected")).toString(), QStringLiteral("√"));
    d->answer(reservationnotice::confirm(), true);
    QVERIFY(d->press(QStringLiteral("But_zr")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_dhd_open")); }));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_dhd")));

    // The order keeps its number, and the reservations join the document that was open.
    QCOMPARE(number(), zvcode);
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("取消(&O)"));
    FooterGrid *lines = grid(QStringLiteral("GridEh_rkd"));
    QCOMPARE(lines->rowCount(), 2);
    // The lines follow the order of the list, P3 before P1, and not the order of the ids.
    QCOMPARE(lines->value(0, QStringLiteral("pjbm")).toString(), QStringLiteral("P3"));
    QCOMPARE(lines->value(1, QStringLiteral("pjbm")).toString(), QStringLiteral("P1"));
    const auto states =
        d->rows(QStringLiteral("SELECT yd_bs, gysmc FROM StorageList WHERE id IN (?, ?, ?) "
                               "ORDER BY id"),
                {ids[0], ids[1], ids[2]});
    QCOMPARE(states.size(), 3);
    // State and supplier are compared as one text. A reservation taken over changes to 2 and
    // receives the supplier of the order; P2, which was not ticked, keeps 1 and a blank supplier.
    QCOMPARE(states[0][0].toString() + states[0][1].toString(), QStringLiteral("2华南配件"));
    QCOMPARE(states[1][0].toString() + states[1][1].toString(), QStringLiteral("1"));
    QCOMPARE(states[2][0].toString() + states[2][1].toString(), QStringLiteral("2华南配件"));
}

// "入库调拨单": received and paid like a receipt through "调拨(F1)"; its open dialog transfers
// orders in, with the transfer-in's words.
void TestReceiptWindow::transferInWindow()
{
    stock(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 5);
    QVERIFY(openWithSupplier(QStringLiteral("JH_E"), QStringLiteral("TForm_jh_dbd")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("入库调拨单"));
    const QString zvcode = number();
    QVERIFY2(zvcode.startsWith(QStringLiteral("RD-")), qPrintable(zvcode));
    QVERIFY(receiveFound(QStringLiteral("SCP"), QStringLiteral("10"), QStringLiteral("6")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_dbd_js")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("调拨"));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("调拨(F1)"));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_dbd_js")); }));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_dbd")));
    // Unlike an order, a transfer in moves stock and money: 20 pieces at the average of 5.50, and
    // 1000 − 60 = 940.
    QCOMPARE(purchasefixture::stockRows(d->db()), QStringList{"20@5.50"});
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 940.0);
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Storage WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("4"));

    // An order transferred in part: the order-lines dialog speaks of the transfer in.
    const QString partial = order(QStringLiteral("DH-20261215-001"), {{10, 0}});
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_dbd_open")));
    auto *pages = d->find<QTabWidget>(QStringLiteral("pages"));
    QCOMPARE(pages->tabText(1), QStringLiteral("订单转入"));
    pages->setCurrentIndex(1);
    QVERIFY(d->key(QStringLiteral("TForm_jh_dbd_open"), Qt::Key_F1));
    QCOMPARE(grid(QStringLiteral("GridEh_dd"))->rowCount(), 1);
    QVERIFY(d->press(QStringLiteral("But_bfzr")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_dbd_open_dhzr")));
    QVERIFY(d->press(QStringLiteral("But_zr")));
    QVERIFY(d->expectNotice(ordernotice::nothingChosen(QStringLiteral("调拨单"))));
    // The line before compares the window with the function that makes the notice; this one fixes
    // the wording itself.
    QCOMPARE(ordernotice::nothingChosen(QStringLiteral("调拨单")),
             QStringLiteral("本次转入数量全部为零，不能转入调拨单！"));
    QVERIFY(d->key(QStringLiteral("TForm_jh_dbd_open_dhzr"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_dbd_open_dhzr")); }));
    // Closing the dialog with Esc leaves the order as it was.
    QCOMPARE(d->query(QStringLiteral("SELECT sl_r FROM StorageList WHERE zvcode = ?"), {partial})
                 .toDouble(),
             0.0);
}

// "入库退货单": parts found in the stock grid are returned with a disposal; settled, only the
// part going back out of stock leaves it, the broken one is registered; opened again among the
// settled returns the edit dialog keeps the line's disposal; voided, the stock comes back.
void TestReceiptWindow::returnWindow()
{
    const qint64 row =
        stock(QStringLiteral("BRK-01"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 5);
    QVERIFY(d->open(QStringLiteral("JH_G")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_thd")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("入库退货单"));
    const QString zvcode = number();
    QVERIFY2(zvcode.startsWith(QStringLiteral("RT-")), qPrintable(zvcode));
    // No selling tools; the window's own shortcut notice.
    QVERIFY(!d->find(QStringLiteral("but"))->isVisible());
    QVERIFY(!d->find(QStringLiteral("But_8"))->isVisible());
    QVERIFY(!d->find<QAction>(QStringLiteral("N_ydpj"))->isEnabled());
    QVERIFY(d->key(QStringLiteral("TForm_jh_thd"), Qt::Key_H, Qt::ControlModifier));
    // The notice is read without being consumed, so its text can be examined; the expectNotice
    // further down then takes it off the list.
    const QStringList notices = d->unreadNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0].startsWith(QStringLiteral(" 1. 查询［Ins］")));
    QVERIFY(notices[0].contains(QStringLiteral("18.查图片［F4］")));
    QVERIFY(!notices[0].contains(QStringLiteral("查价格")));
    QVERIFY(d->expectNotice(notices[0]));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("华南")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QCOMPARE(text(QStringLiteral("khmc")), QStringLiteral("华南配件"));

    // Adds one returned line through the dialog. The first disposal must be preset each time, so a
    // choice made for the previous line is not carried over. The quantity is passed as a negative
    // text.
    const auto returnLine = [this](const QString &sl, const QString &disposal) {
        if (!d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")) ||
            !d->key(QStringLiteral("pjmc"), Qt::Key_Return) ||
            !d->window(QStringLiteral("TForm_jh_thd_add")))
            return false;
        if (d->current()->windowTitle() != u"添加配件(入库退货)" ||
            !d->find<QRadioButton>(QStringLiteral("th_bs0"))->isChecked())
            return false;
        if (!d->type(QStringLiteral("sl"), sl) || !d->press(disposal) ||
            !d->press(QStringLiteral("saveButton")))
            return false;
        return d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_thd_add")); }) &&
               backToWindow(QStringLiteral("TForm_jh_thd"));
    };
    // A positive quantity is refused.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d->window(QStringLiteral("TForm_jh_thd_add")));
    // The price comes from the stock row and cannot be changed here.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("jhdj"))->isReadOnly(), true);
    QVERIFY(d->type(QStringLiteral("sl"), QStringLiteral("3")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(returnnotice::positiveQuantity()));
    // After the refusal the dialog is still open and is closed without saving, so no line is left
    // behind by this part.
    QVERIFY(d->press(QStringLiteral("closeButton")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_thd_add")); }));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_thd")));

    // Two lines of the same part with different disposals. Only the first one, with 2 pieces, goes
    // out of stock.
    QVERIFY(returnLine(QStringLiteral("-2"), QStringLiteral("th_bs0")));
    QVERIFY(returnLine(QStringLiteral("-1"), QStringLiteral("th_bs2")));
    FooterGrid *lines = grid(QStringLiteral("GridEh_xsd"));
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(lines->value(1, QStringLiteral("th_bs")).toString(), QStringLiteral("2"));
    // Both lines point at the stock row they were taken from and carry its price of 5.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ? AND "
                                     "glid_kc = ? AND jhdj = 5"),
                      {zvcode, row})
                 .toInt(),
             2);

    // Settled with the refund taken in cash.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_thd_js")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("入库退货"));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("退货(F1)"));
    // (−2 − 1) × 5.00: the amounts are negative, since the supplier pays the money back.
    QCOMPARE(text(QStringLiteral("pjje")), QStringLiteral("-15.00"));
    QCOMPARE(text(QStringLiteral("bcfk")), QStringLiteral("-15.00"));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_thd_js")); }));
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_thd")));
    // 10 − 2 = 8; the single broken piece is not taken from the stock but entered in StockBack.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(), 8.0);
    QCOMPARE(d->query(QStringLiteral("SELECT th_bs FROM StockBack WHERE zvcode = ?"), {zvcode})
                 .toString(),
             QStringLiteral("2"));
    const auto header = d->rows(QStringLiteral("SELECT kd_bs, gysmc, gysmc_wbjm, thcb, yifuje, "
                                               "sqje FROM Storage WHERE zvcode = ?"),
                                {zvcode});
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0][0].toString(), QStringLiteral("4"));
    QCOMPARE(header[0][1].toString(), QStringLiteral("华南配件"));
    QVERIFY(!header[0][2].toString().isEmpty());
    // The cost of the returned goods covers both lines, at the stock price.
    QCOMPARE(header[0][3].toDouble(), -15.0);
    QCOMPARE(header[0][4].toDouble(), -15.0);
    QCOMPARE(header[0][5].toDouble(), 0.0);
    // Paying −15 out raises the account from 1000 to 1015.
    QCOMPARE(purchasefixture::balanceOf(d->db(), QStringLiteral("现金帐户")), 1015.0);
    QVERIFY(number() != zvcode);

    // Opened again among the settled returns.
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_thd_open")));
    // Settled returns have their own choice in the dialog, and they can be opened again, unlike
    // the list of saved receipts used earlier.
    QVERIFY(d->press(QStringLiteral("R_3")));
    QVERIFY(d->key(QStringLiteral("TForm_jh_thd_open"), Qt::Key_F1));
    QCOMPARE(grid(QStringLiteral("GridEh_open"))->rowCount(), 1);
    d->answer(docnotice::confirmOpen(zvcode), true);
    QVERIFY(d->press(QStringLiteral("Btn_select")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_thd_open")); }));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_thd")));
    QCOMPARE(number(), zvcode);
    // Looked up again after the dialogs, before its current row is set to the line with the other
    // disposal.
    lines = grid(QStringLiteral("GridEh_xsd"));
    QCOMPARE(lines->rowCount(), 2);
    lines->setCurrentRow(1);
    QVERIFY(d->press(QStringLiteral("But_3")));
    QVERIFY(d->window(QStringLiteral("TForm_jh_thd_edit")));
    // The edit dialog must show the disposal stored with the line and not the preset of the add
    // dialog.
    QVERIFY(d->find<QRadioButton>(QStringLiteral("th_bs2"))->isChecked());
    QCOMPARE(text(QStringLiteral("sl")).toDouble(), -1.0);
    QVERIFY(d->press(QStringLiteral("closeButton")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_jh_thd_edit")); }));
    QVERIFY(backToWindow(QStringLiteral("TForm_jh_thd")));

    // Voided: what went out comes back; the register keeps the broken part.
    d->answer(docnotice::confirmVoid(zvcode), true);
    QVERIFY(d->press(QStringLiteral("But_2")));
    // 8 + 2 = 10: only the pieces that had left the stock are put back, not the third one.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {row}).toDouble(), 10.0);
    // (The next return may be given the freed number again.)
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Storage WHERE zvcode = ? AND "
                                     "kd_bs <> '0'"),
                      {zvcode})
                 .toInt(),
             0);
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StorageList WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);
    // Counted without the number, since the register has held one entry only: it stays although
    // its return is gone.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StockBack")).toInt(), 1);
}

// The macro supplies the program's entry point, and the moc file after it belongs to the Q_OBJECT
// class defined in this source file.
SHOP_DB_TEST_MAIN(TestReceiptWindow)
#include "tst_receiptwindow.moc"
