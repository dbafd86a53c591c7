/*
 * Works the sales order window the way a clerk does, by control names and keys, and then checks
 * both the screen and the database rows behind it. init() gives each test a logged-in Driver, an
 * emptied dictionary and a set of parameters switched off; tests then add their own stock,
 * customers and parameters before they open the window. Opening it creates a header in state '0'
 * and a lock row in TempTable, and much of the checking follows these two: saving, settling,
 * voiding, closing and losing the lock each change them in a set way. The later tests cover focus
 * and typing rules, a made-up document kind run through the same window frame, the lock's renewal
 * and the recovery of an unsaved document.
 */
#include "../reports/PdfText.h"
#include "Designer.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Modal.h"
#include "Passwords.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "TForm_xs_xsd.h"
#include "TForm_xs_xsd_search.h"
#include "TForm_zorvane.h"
#include "TestDb.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The sales order window opened from its menu item (through the billing step) and worked by
// its control names: customer choice with its checks, part search, lines through the add
// dialog, settlement with payment, freight and discount, printing, and the document commands.
class TestSalesOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void counterSale();
    void untouchedWindowLeavesNothing_data();
    void untouchedWindowLeavesNothing();
    void emptyDocumentIgnoresNewAndSave_data();
    void emptyDocumentIgnoresNewAndSave();
    void newDocumentSavesTheOldOne();
    void costColumn_data();
    void costColumn();
    void customerChecks_data();
    void customerChecks();
    void partSearches_data();
    void partSearches();
    void proposedPrice_data();
    void proposedPrice();
    void lineCommands();
    void stockColoursAndLayout();
    void commandWindows_data();
    void commandWindows();
    void settlementChoices_data();
    void settlementChoices();
    void billingClerk();
    void lockHeartbeat();
    void unsavedDocumentOfferedBack();

    void escClosesOnlyTheCustomerList();
    void homeReachesTheCustomerBox();
    void clearedCustomerTakesItsDetails();
    void settlementMoneyTakesOnlyNumbers();
    void frameFollowsItsDescription();

private:
    // Inserts one stock row and returns its id. The defaults for model and barcode serve the tests
    // that do not search by them.
    qint64 stock(const QString &code, const QString &name, const QString &initials, double sl,
                 double jhdj, double xsdj, const QString &cx = QStringLiteral("桑塔纳"),
                 const QString &cx_jm = QStringLiteral("STN"), const QString &txm = QString());
    // The part codes the stock grid lists, sorted.
    QStringList stockCodes();
    // The limit is stored either way, but it binds only with limited set: a customer created with
    // limit 0 and limited false can owe 88 and still be chosen, as
    // clearedCustomerTakesItsDetails() shows.
    void customer(const QString &name, const QString &phone, const QString &contact,
                  const QString &tzwl = QStringLiteral("0"), double limit = 0.0,
                  bool limited = false);
    void setParameter(const QString &column, const QString &value);
    // The number in the window's zvcode box. It changes when the window moves on to another
    // document, so tests copy it before they save, settle or void.
    QString number();
    FooterGrid *grid(const QString &name) { return d->find<FooterGrid>(name); }
    // Types the part name's initials (they must find exactly one stock row) and adds that row
    // with quantity `sl` through the add dialog.
    bool addPart(const QString &initials, const QString &sl);

    // Created in init() and destroyed in cleanup(); the helpers use it unchecked, so they can be
    // called only between the two.
    std::unique_ptr<Driver> d;
    // Lives as long as the test object, not one test, and removes its files at the end. The
    // printed PDF and the exported lines use different file names in it.
    QTemporaryDir m_dir;
};

namespace {

// Shortens the comparisons of text columns read as a row. A NULL column comes out as an empty
// string.
QString text(const QVariant &v)
{
    return v.toString();
}

} // namespace

void TestSalesOrder::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Each test gives the dictionary entries it needs, instead of the starting ones.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    // These values go into the parameter map in memory, not into a table. A test that needs
    // another value overwrites it before it opens the window.
    for (const auto &[column, value] :
         std::initializer_list<std::pair<const char *, const char *>>{{"ckmmkd", "0"},
                                                                      {"pjcx", "0"},
                                                                      {"s_pjmc", "0"},
                                                                      {"s_pjbm", "0"},
                                                                      {"cksl", "0"},
                                                                      {"ckcb", "0"},
                                                                      {"cksh", "0"},
                                                                      {"ckdy", "0"},
                                                                      {"cbjbs", "0"},
                                                                      {"cbjjs", "0"},
                                                                      {"jjxbs", "0"},
                                                                      {"print_dyys", "0"},
                                                                      {"xs_print_tz", "0"}})
        setParameter(QString::fromLatin1(column), QString::fromLatin1(value));
}

void TestSalesOrder::cleanup()
{
    // The printer factory set by counterSale() is not part of the driver. Emptying it here keeps a
    // later test from printing into that PDF, also when counterSale() stopped at a failed check.
    report::setPrinterFactory({});
    d.reset();
}

// Returns 0 when the insert gave no row. Unit, warehouse and place are the same for every row; the
// initials are stored as given, not worked out from the name, and it is these that the name
// searches in the tests match.
qint64 TestSalesOrder::stock(const QString &code, const QString &name, const QString &initials,
                             double sl, double jhdj, double xsdj, const QString &cx,
                             const QString &cx_jm, const QString &txm)
{
    const auto rows =
        d->rows(QStringLiteral(
                    "INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cx_jm, txm, cd, dw, ck, hw, "
                    "sl, jhdj, xsdj, oper_zv) VALUES ('0', ?, ?, ?, ?, ?, ?, '上海', '个', "
                    "'总仓', 'A-1', ?, ?, ?, ?) RETURNING id"),
                {code, name, initials, cx, cx_jm, txm, sl, jhdj, xsdj, d->globals().ShopCode});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// Reads the rows without asking whether the list is on screen, and a grid that is not found gives
// an empty list too. A test that cares whether the list is closed has to ask the grid itself.
QStringList TestSalesOrder::stockCodes()
{
    QStringList codes;
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    for (int r = 0; kc && r < kc->rowCount(); ++r)
        codes << kc->value(r, QStringLiteral("pjbm")).toString();
    codes.sort();
    return codes;
}

// The name's initials are left empty, so a customer can be found here by name only. The customer
// code is "K" and the length of the name: a four-character name gives K4, and two names of equal
// length in one test would share a code.
void TestSalesOrder::customer(const QString &name, const QString &phone, const QString &contact,
                              const QString &tzwl, double limit, bool limited)
{
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, khdm, lxdh, lxr, tzwl, "
                                   "xyed, xyed_bs, oper_zv) VALUES (?, '', ?, ?, ?, ?, ?, ?, ?)"),
                    {name, QVariant(QStringLiteral("K") + QString::number(name.size())), phone,
                     contact, tzwl, limit, limited ? QStringLiteral("1") : QStringLiteral("0"),
                     d->globals().ShopCode}));
}

// Changes the loaded parameters only, so nothing needs to be undone in the database; the map goes
// away with the driver.
void TestSalesOrder::setParameter(const QString &column, const QString &value)
{
    d->globals().parameters.insert(column, value);
}

// An empty result means that no such box was found, which is why tests that rely on the number
// check that it is not empty.
QString TestSalesOrder::number()
{
    auto *box = d->find<QLineEdit>(QStringLiteral("zvcode"));
    return box ? box->text() : QString();
}

// Returns false at the first step that fails instead of asserting, so the failure is reported at
// the caller's own QVERIFY. The order is fixed: search, Return on the single hit, quantity, save,
// wait for the dialog to go, then bring the sales window back to the front.
bool TestSalesOrder::addPart(const QString &initials, const QString &sl)
{
    if (!d->type(QStringLiteral("pjmc"), initials))
        return false;
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    // Return adds the current stock row. With two hits the wrong part could be added without any
    // error, so the helper gives up unless there is exactly one.
    if (!kc || kc->rowCount() != 1)
        return false;
    if (!d->key(QStringLiteral("pjmc"), Qt::Key_Return))
        return false;
    if (!d->window(QStringLiteral("TForm_xs_xsd_add")))
        return false;
    // The wait is part of the condition: a dialog that refuses the quantity and stays open makes
    // the helper fail here, and not at some later key press that lands in the wrong window.
    if (!d->type(QStringLiteral("sl"), sl) || !d->press(QStringLiteral("saveButton")) ||
        !d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd_add")); }))
        return false;
    // The offscreen platform does not give the activation back to the window under a closed
    // dialog (a window manager does); the window's shortcuts need it.
    QWidget *window = d->current();
    window->activateWindow();
    return d->waitFor([window] { return QApplication::activeWindow() == window; });
}

// A counter sale from start to end: the customer from the drop-down, three parts through the
// add dialog, settled paid on the spot with freight and a 10 % discount, printed.
void TestSalesOrder::counterSale()
{
    // The dictionary and company rows below carry this shop code in oper_zv, like the stock and
    // customer rows of the helpers.
    const QString shop = d->globals().ShopCode;
    QVERIFY(d->exec(QStringLiteral("INSERT INTO CompanyInfo (gsmc, oper_zv) VALUES (?, ?)"),
                    {QStringLiteral("华北汽配商行"), shop}));
    // The login has already run when the row above is inserted, so the name is also put into the
    // loaded company data that the printed heading needs.
    d->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("华北汽配商行"));
    const qint64 pads = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                              QStringLiteral("SCP"), 10, 60, 100);
    const qint64 filter = stock(QStringLiteral("OIL-2"), QStringLiteral("机油滤清器"),
                                QStringLiteral("JYLQQ"), 5, 30, 50);
    const qint64 plugs =
        stock(QStringLiteral("HHS-3"), QStringLiteral("火花塞"), QStringLiteral("HHS"), 8, 12, 30);
    customer(QStringLiteral("宏达汽修"), QStringLiteral("13800000000"), QStringLiteral("张经理"));
    // For a payment method, bs '1' means paid at once and '0' on account, mr '1' marks the
    // default, and szzh names the account the money goes to. Cash is the default here, so the
    // settlement dialog should open with cash and its account already chosen.
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, oper_zv) VALUES "
                               "('付款方式', '挂帐', '0', '0', '', ?), "
                               "('付款方式', '现金', '1', '1', '现金帐户', ?), "
                               "('发票类型', '普通发票', '0', '1', '', ?), "
                               "('收支帐户', '现金帐户', '', '', '', ?), "
                               "('收支帐户', '银行帐户', '', '', '', ?)"),
                {shop, shop, shop, shop, shop}));
    // An opening balance other than zero shows that the payment is added to the account and does
    // not replace its balance.
    QVERIFY(d->exec(QStringLiteral(
        "UPDATE DataDictionary SET zmje = 100 WHERE lb = '收支帐户' AND mc = '现金帐户'")));
    // Printing is off in init(); this test turns it on because it reads the printed document at
    // the end.
    setParameter(QStringLiteral("ckdy"), QStringLiteral("1"));
    setParameter(QStringLiteral("print_dyys"), QStringLiteral("1"));
    setParameter(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("xsd.pdf"));
    // Prints to a PDF file through the normal print path, so no real printer is needed. The path
    // is captured by value, as the factory is called later and stays set until cleanup().
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });

    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd")));
    // Copied now, because after the settlement the box shows the next document's number and the
    // database checks still need this one.
    const QString zvcode = number();
    QVERIFY2(zvcode.startsWith(QStringLiteral("XS-")), qPrintable(zvcode));
    // Without billing passwords (ckmmkd is 0) the logged-in user is the writer of the document.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("zdy"))->text(), d->globals().CurrentUserName);

    // The customer from the drop-down.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("宏达")));
    // Typing part of the name opens the drop-down; Return in it takes the current customer and
    // fills in phone and contact from the customer's row.
    QVERIFY(grid(QStringLiteral("GridEh_khmc"))->isVisible());
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("宏达汽修"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("dh"))->text(), QStringLiteral("13800000000"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("lxr"))->text(), QStringLiteral("张经理"));
    QVERIFY(!grid(QStringLiteral("GridEh_khmc"))->isVisible());

    // Three parts.
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("2")));
    QVERIFY(addPart(QStringLiteral("JYLQQ"), QStringLiteral("3")));
    QVERIFY(addPart(QStringLiteral("HHS"), QStringLiteral("5")));
    FooterGrid *lines = grid(QStringLiteral("GridEh_xsd"));
    QCOMPARE(lines->rowCount(), 3);
    // 2 x 100 + 3 x 50 + 5 x 30 = 500.
    QCOMPARE(lines->footerText(QStringLiteral("xsje")), QStringLiteral("500.00"));
    QVERIFY(d->unreadNotices().isEmpty());

    // Settle: freight 20, rate 0.9 → discount 50, receivable and received 470.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_js")));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjje"))->text(), QStringLiteral("500.00"));
    QCOMPARE(d->find<QComboBox>(QStringLiteral("fkfs"))->currentText(), QStringLiteral("现金"));
    QCOMPARE(d->find<QComboBox>(QStringLiteral("szzh"))->currentText(), QStringLiteral("现金帐户"));
    QVERIFY(d->type(QStringLiteral("yf_je"), QStringLiteral("20")));
    QVERIFY(d->key(QStringLiteral("yf_je"), Qt::Key_Return));
    // The rate applies to the parts amount and leaves the freight out: 500 x (1 - 0.9) = 50,
    // whereas ten per cent of 520 would be 52.
    QVERIFY(d->type(QStringLiteral("yh_zk"), QStringLiteral("0.9")));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("yh_je"))->text(), QStringLiteral("50.00"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("yfje"))->text(), QStringLiteral("470.00"));
    // With a cash method the amount received follows the amount due, so it has moved from 500 to
    // 470 without being typed.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("bcfk"))->text(), QStringLiteral("470.00"));
    // Both the sales window and the settlement dialog have a But_js. The earlier press opened the
    // dialog, this one carries out the settlement.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd_js")); }));
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));

    // The window moved on to a new document; the settled one is no longer locked.
    const QString next = number();
    QVERIFY(!next.isEmpty() && next != zvcode);
    QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->rowCount(), 0);
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QString());
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);

    // Stock fell by the lines' quantities.
    const QList<std::pair<qint64, double>> expectedStock = {{pads, 8}, {filter, 2}, {plugs, 3}};
    for (const auto &[id, sl] : expectedStock)
        QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(),
                 sl);

    // The lines are posted, stamped with the customer and the date.
    const auto lineRows =
        d->rows(QStringLiteral("SELECT glid_kc, sl, sl_s, kd_bs, khmc, xsdj, kddj "
                               "FROM SalesList WHERE zvcode = ? ORDER BY id"),
                {zvcode});
    QCOMPARE(lineRows.size(), 3);
    // Stock id, quantity and price of each line. The quantity is expected in both sl and sl_s, and
    // the price in both xsdj and kddj, since no price was changed in the add dialog.
    const QList<std::tuple<qint64, double, double>> expectedLines = {
        {pads, 2, 100}, {filter, 3, 50}, {plugs, 5, 30}};
    for (int i = 0; i < 3; ++i) {
        const auto &[id, sl, price] = expectedLines.at(i);
        QCOMPARE(lineRows[i][0].toLongLong(), id);
        QCOMPARE(lineRows[i][1].toDouble(), sl);
        QCOMPARE(lineRows[i][2].toDouble(), sl);
        // Lines have a state code of their own: a posted line is '1' while its header, checked
        // below, is '4'.
        QCOMPARE(text(lineRows[i][3]), QStringLiteral("1"));
        QCOMPARE(text(lineRows[i][4]), QStringLiteral("宏达汽修"));
        QCOMPARE(lineRows[i][5].toDouble(), price);
        QCOMPARE(lineRows[i][6].toDouble(), price);
    }

    // The header.
    const auto header =
        d->rows(QStringLiteral("SELECT kd_bs, khmc, lxdh, lxr, zdy, fkfs, fkfs_bs, fplx, "
                               "szzh, C_xsje, C_kdje, C_jhje, C_ysf, C_yhl, C_yh, "
                               "C_ysje, C_jkje, C_sq, zvdate FROM Sales WHERE zvcode = ?"),
                {zvcode});
    QCOMPARE(header.size(), 1);
    const QVariantList &h = header.first();
    // Audit is off (cksh is 0), so the settlement goes straight to '4'. With audit on it would
    // stop at '2', as settlementChoices() checks.
    QCOMPARE(text(h[0]), QStringLiteral("4"));
    QCOMPARE(text(h[1]), QStringLiteral("宏达汽修"));
    QCOMPARE(text(h[2]), QStringLiteral("13800000000"));
    QCOMPARE(text(h[3]), QStringLiteral("张经理"));
    QCOMPARE(text(h[4]), d->globals().CurrentUserName);
    QCOMPARE(text(h[5]), QStringLiteral("现金"));
    QCOMPARE(text(h[6]), QStringLiteral("1"));
    QCOMPARE(text(h[7]), QStringLiteral("普通发票"));
    QCOMPARE(text(h[8]), QStringLiteral("现金帐户"));
    QCOMPARE(h[9].toDouble(), 500.0);
    QCOMPARE(h[10].toDouble(), 500.0);
    // The cost total comes from the stock rows' cost prices, 120 + 90 + 60 = 270, and is not
    // touched by freight or discount.
    QCOMPARE(h[11].toDouble(), 2 * 60.0 + 3 * 30.0 + 5 * 12.0);
    QCOMPARE(h[12].toDouble(), 20.0);
    QCOMPARE(h[13].toDouble(), 0.9);
    QCOMPARE(h[14].toDouble(), 50.0);
    // 500 + 20 - 50 = 470, all of it paid on the spot, so the amount still owed in C_sq is 0.
    QCOMPARE(h[15].toDouble(), 470.0);
    QCOMPARE(h[16].toDouble(), 470.0);
    QCOMPARE(h[17].toDouble(), 0.0);
    QCOMPARE(text(h[18]), d->globals().today().toString(QStringLiteral("yyyy-MM-dd")));

    // The customer stays one row; the account received the payment.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Customer WHERE khmc = ?"),
                      {QStringLiteral("宏达汽修")})
                 .toInt(),
             1);
    // The opening 100 plus the 470 received.
    QCOMPARE(
        d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户' AND mc = ?"),
                 {QStringLiteral("现金帐户")})
            .toDouble(),
        570.0);
    // The document names one account, so the other one must stay at zero.
    QCOMPARE(
        d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户' AND mc = ?"),
                 {QStringLiteral("银行帐户")})
            .toDouble(),
        0.0);

    // The printed document: the billed lines and the settlement's figures.
    const QString printed = pdfText(pdf);
    // The number ties the PDF to this document. pdfText() gives the text of the file, so the
    // checks do not depend on the layout of the page.
    QVERIFY2(printed.contains(zvcode), qPrintable(printed));
    for (const char *part : {"刹车片", "机油滤清器", "火花塞", "华北汽配商行", "宏达汽修", "现金",
                             "470.00", "20.00", "50.00"})
        QVERIFY2(printed.contains(QString::fromUtf8(part)), part);

    // Settled once: the customer's debt label shows nothing owed when chosen again.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("宏达")));
    // Choosing the customer again makes the window work out the debt afresh. The label reads 0.00
    // and is not empty, because this customer now has a settled document; customerChecks() expects
    // an empty label for one without any.
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_qkzje"))->text(), QStringLiteral("￥0.00"));

    // Closing the window leaves no trace of the untouched next document.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd")); }));
    // The next document had a customer chosen but no line, and that is not enough to keep it.
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM Sales WHERE zvcode = ?"), {next}).toInt(), 0);
}

void TestSalesOrder::untouchedWindowLeavesNothing_data()
{
    // Either a menu item, the word "Space", or the object name of a button on the navigation page;
    // the test picks the way to open the window by this text.
    QTest::addColumn<QString>("opener");
    QTest::newRow("menu item") << "XS_A";
    QTest::newRow("Space on the main window") << "Space";
    QTest::newRow("navigation button") << "nav_XS_A";
}

// However the window is opened, closing it at once leaves neither header nor lock.
void TestSalesOrder::untouchedWindowLeavesNothing()
{
    QFETCH(QString, opener);
    if (opener == u"XS_A") {
        QVERIFY(d->open(opener));
    } else if (opener == u"Space") {
        QVERIFY(d->key(QStringLiteral("TForm_zorvane"), Qt::Key_Space));
    } else {
        // The button sits on the sales page of the navigation, so that page is brought up first.
        QVERIFY(d->press(QStringLiteral("nav_page_XS")));
        QVERIFY(d->press(opener));
    }
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd")));
    const QString zvcode = number();
    QVERIFY(!zvcode.isEmpty());
    // The header exists in state '0' and is locked as soon as the window opens, before anything is
    // typed. Closing therefore has two rows to remove, and the checks after Esc would mean little
    // without these.
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("0"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             1);
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd")); }));
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM Sales WHERE zvcode = ?"), {zvcode}).toInt(),
        0);
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestSalesOrder::emptyDocumentIgnoresNewAndSave_data()
{
    // The same steps are run for both keys; they differ in the notice shown once there is a line
    // to save.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("noticeWithLine"); // "%1": the number
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << QStringLiteral("单据【%1】将被保存！");
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << QStringLiteral("单据【%1】保存成功！");
}

// Without lines the key does nothing at all; with a line it saves (the same key, so that the
// first half cannot pass by the key going nowhere).
void TestSalesOrder::emptyDocumentIgnoresNewAndSave()
{
    QFETCH(int, key);
    QFETCH(QString, noticeWithLine);
    // Not used in the first half; it is there for the line that is added later.
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), key, Qt::ControlModifier));
    // Still the same number in state '0' with its lock in place: the key neither saved the empty
    // document nor moved the window on to another.
    QCOMPARE(number(), zvcode);
    QVERIFY(d->unreadNotices().isEmpty());
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("0"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             1);

    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    // Now the document has a line, so the same key takes its state from '0' to '1' and gives up
    // the lock.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), key, Qt::ControlModifier));
    QVERIFY(d->expectNotice(noticeWithLine.arg(zvcode)));
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("1"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);
}

// Ctrl+N with a line saves the current document under its own number, releases its lock and
// empties the window for a new one. The saved document reaches state '1' only, so no stock is
// booked.
void TestSalesOrder::newDocumentSavesTheOldOne()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    // Typed and not chosen from a list: the name has to reach the header although no such customer
    // exists.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("路人甲")));
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_N, Qt::ControlModifier));
    QVERIFY(d->expectNotice(QStringLiteral("单据【") + zvcode + QStringLiteral("】将被保存！")));
    // Read after the notice, when the window already holds the new document.
    const QString next = number();
    QVERIFY(!next.isEmpty() && next != zvcode);
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("1"));
    QCOMPARE(
        d->query(QStringLiteral("SELECT khmc FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("路人甲"));
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);
    QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->rowCount(), 0);
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QString());
    // Stock is untouched until the document is settled.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE pjbm = 'BRK-1'")).toDouble(),
             10.0);
}

void TestSalesOrder::costColumn_data()
{
    // cbjbs '1' means that a password guards the cost price. In the typed column "<cancel>" is a
    // marker that the test turns into an empty optional, so that it differs from an empty
    // password.
    QTest::addColumn<QString>("cbjbs");
    QTest::addColumn<QString>("typed"); // the cost-price password typed ("<cancel>": Cancel)
    QTest::addColumn<bool>("shown");
    QTest::newRow("no password in use") << "0"
                                        << "" << true;
    QTest::newRow("right password") << "1"
                                    << "cost-1" << true;
    QTest::newRow("wrong password") << "1"
                                    << "cost-2" << false;
    QTest::newRow("cancel") << "1"
                            << "<cancel>" << false;
}

// Space in the stock grid shows the cost column (after the password when one is in use) and
// hides it again without asking.
void TestSalesOrder::costColumn()
{
    QFETCH(QString, cbjbs);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    setParameter(QStringLiteral("cbjbs"), cbjbs);
    // The password is set in every row, also where cbjbs is '0', which shows that the switch alone
    // decides whether the question comes. The parameter holds the hash, not the typed text.
    setParameter(QStringLiteral("cbjmm"), password_hash(QStringLiteral("cost-1")));
    // The base added to the cost shown in the label: 60 + 5 = 65.
    setParameter(QStringLiteral("cbjjs"), QStringLiteral("5"));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    QCOMPARE(kc->rowCount(), 1);
    // The column starts hidden in every row, also when no password is in use.
    QVERIFY(kc->isColumnHidden(QStringLiteral("jhdj")));
    // The hidden cost: cost price plus the base.
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_jhdj"))->text(), QStringLiteral("￥65.00"));
    // A reply is prepared only where the question is expected, and before the key that raises it.
    if (cbjbs == u"1")
        d->input(QStringLiteral("请输入查看成本价密码："),
                 typed == u"<cancel>" ? std::nullopt : std::optional<QString>(typed));
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Space));
    QCOMPARE(!kc->isColumnHidden(QStringLiteral("jhdj")), shown);
    if (shown) {
        // Counted after the first Space, so the password question of showing is already included
        // and a difference can come only from hiding.
        const qsizetype boxes = d->messages().boxes().size();
        QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Space));
        QVERIFY(kc->isColumnHidden(QStringLiteral("jhdj")));
        QCOMPARE(d->messages().boxes().size(), boxes); // hiding asks nothing
    }
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestSalesOrder::customerChecks_data()
{
    // tzwl '1' marks a customer with whom trading has stopped. Each customer gets a limit of 1000,
    // so the debts lie at the limit and one cent above it.
    QTest::addColumn<QString>("tzwl");
    QTest::addColumn<double>("debt");
    QTest::addColumn<QString>("notice"); // empty: the customer is taken
    QTest::addColumn<QString>("debtLabel");
    QTest::newRow("no debt") << "0" << 0.0 << ""
                             << "";
    // The check is "greater than": a debt of exactly 1000.00 is still allowed.
    QTest::newRow("debt equal to the limit") << "0" << 1000.0 << ""
                                             << "￥1,000.00";
    QTest::newRow("one cent over the limit")
        << "0" << 1000.01 << "此客户欠款金额大于信用额度,不能销售配件给此客户！"
        << "￥1,000.01";
    // Refused without any debt, so this check does not depend on the credit limit.
    QTest::newRow("stopped trading") << "1" << 0.0 << "此客户己停止住来,不能销售配件给此客户！"
                                     << "";
}

void TestSalesOrder::customerChecks()
{
    QFETCH(QString, tzwl);
    QFETCH(double, debt);
    QFETCH(QString, notice);
    QFETCH(QString, debtLabel);
    const QString name = QStringLiteral("远东运输");
    customer(name, QStringLiteral("021-5555"), QStringLiteral("刘"), tzwl, 1000.0, true);
    // One settled sale with nothing received makes the customer owe exactly this amount. With no
    // debt no sale is inserted at all, which is why the label is then expected to be empty and not
    // zero.
    if (debt > 0) {
        QVERIFY(
            d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, "
                                   "C_ysje, oper_zv) VALUES ('XS-20260101-001', '0', '4', "
                                   "'2026-01-01', ?, ?, 0, ?)"),
                    {name, debt, d->globals().ShopCode}));
    }
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("远东")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    if (notice.isEmpty()) {
        QVERIFY(d->unreadNotices().isEmpty());
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), name);
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("dh"))->text(), QStringLiteral("021-5555"));
    } else {
        // A refused customer is taken out of the box again, so the document cannot go on with that
        // name.
        QVERIFY(d->expectNotice(notice));
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QString());
    }
    // Checked in both cases: the debt stays on screen after a refusal, where it explains the
    // notice.
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_qkzje"))->text(), debtLabel);
}

void TestSalesOrder::partSearches_data()
{
    // pjcx '1' turns on the combined search, where a plus sign separates the part from the car
    // model. The mode is '0' for "contains" and '1' for "starts with", and the test sets it for
    // name and code alike.
    QTest::addColumn<QString>("pjcx");
    QTest::addColumn<QString>("mode"); // s_pjmc and s_pjbm
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // The usual result, in sorted order like the output of stockCodes().
    const QStringList pads{QStringLiteral("BRK-1"), QStringLiteral("BRK-2")};
    QTest::newRow("name contains")
        << "0"
        << "0"
        << "pjmc"
        << "SCP"
        << QStringList{QStringLiteral("BRK-1"), QStringLiteral("BRK-2"), QStringLiteral("XSCP-9")};
    // XSCP contains SCP but does not start with it, so its row drops out compared with the row
    // above.
    QTest::newRow("name starts with") << "0"
                                      << "1"
                                      << "pjmc"
                                      << "SCP" << pads;
    QTest::newRow("plus is text without combined search") << "0"
                                                          << "1"
                                                          << "pjmc"
                                                          << "SC+ST" << QStringList{};
    // SC must start the name's initials and ST the model's. BRK-1 has SCP and STN; BRK-2 fits the
    // first half but its model is JD.
    QTest::newRow("combined name and model") << "1"
                                             << "1"
                                             << "pjmc"
                                             << "SC+ST" << QStringList{QStringLiteral("BRK-1")};
    // Without a plus sign the combined search looks at the name alone.
    QTest::newRow("combined without model") << "1"
                                            << "1"
                                            << "pjmc"
                                            << "SC" << pads;
    QTest::newRow("code contains") << "0"
                                   << "0"
                                   << "pjbm"
                                   << "RK-" << pads;
    // Both pads have a code that starts with BRK, and the model JD leaves BRK-2.
    QTest::newRow("combined code and model") << "1"
                                             << "1"
                                             << "pjbm"
                                             << "BRK+JD" << QStringList{QStringLiteral("BRK-2")};
    QTest::newRow("barcode") << "0"
                             << "0"
                             << "txm"
                             << "6900" << pads;
    QTest::newRow("emptied box closes the list") << "0"
                                                 << "0"
                                                 << "pjmc"
                                                 << "" << QStringList{};
}

// Types into one search box and compares the codes found, then repeats a fixed quick search that
// must give the same result under each parameter setting.
void TestSalesOrder::partSearches()
{
    QFETCH(QString, pjcx);
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 5, 60, 100,
          QStringLiteral("桑塔纳"), QStringLiteral("STN"), QStringLiteral("690001"));
    stock(QStringLiteral("BRK-2"), QStringLiteral("刹车盘"), QStringLiteral("SCP"), 5, 60, 100,
          QStringLiteral("捷达"), QStringLiteral("JD"), QStringLiteral("690002"));
    stock(QStringLiteral("OIL-1"), QStringLiteral("机油"), QStringLiteral("JY"), 5, 60, 100,
          QStringLiteral("桑塔纳"), QStringLiteral("STN"), QStringLiteral("770001"));
    // The decoy: its initials hold the searched text in the middle, and it has no barcode.
    stock(QStringLiteral("XSCP-9"), QStringLiteral("小刹车片"), QStringLiteral("XSCP"), 5, 60, 100,
          QStringLiteral("捷达"), QStringLiteral("JD"));
    // Opening stock is sold like any other stock row.
    d->query(QStringLiteral("UPDATE Stock SET bs = '1' WHERE pjbm = 'XSCP-9'"));
    setParameter(QStringLiteral("pjcx"), pjcx);
    setParameter(QStringLiteral("s_pjmc"), mode);
    setParameter(QStringLiteral("s_pjbm"), mode);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    // The list is filled first, because emptying a box that was never filled would prove nothing.
    if (typed.isEmpty()) {
        QVERIFY(d->type(box, QStringLiteral("SCP")));
        QVERIFY(grid(QStringLiteral("GridEh_kc"))->hasRows());
    }
    QVERIFY(d->type(box, typed));
    QCOMPARE(stockCodes(), codes);
    // stockCodes() gives an empty list for an open grid without rows as well, so closing is
    // checked on its own.
    if (typed.isEmpty())
        QVERIFY(!grid(QStringLiteral("GridEh_kc"))->isOpen());

    // The quick search joins every box that is not blank.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    // The box typed in above may still hold text, and the quick search would add it as a further
    // condition.
    QVERIFY(d->type(QStringLiteral("pjbm"), QString()));
    QVERIFY(d->type(QStringLiteral("txm"), QString()));
    QVERIFY(d->type(QStringLiteral("cx"), QStringLiteral("捷达")));
    QVERIFY(d->press(QStringLiteral("But_search")));
    // XSCP-9 is expected also in the rows with mode '1', so the button finds the text anywhere in
    // the initials, whatever the typing search is set to. The model leaves out BRK-1, whose
    // initials fit as well.
    QCOMPARE(stockCodes(), (QStringList{QStringLiteral("BRK-2"), QStringLiteral("XSCP-9")}));
}

void TestSalesOrder::proposedPrice_data()
{
    // The object name of the price level button that is pressed before the search.
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("soldBefore");
    QTest::addColumn<double>("price");
    QTest::newRow("retail") << "but" << false << 100.0;
    QTest::newRow("level A") << "buta" << false << 90.0;
    QTest::newRow("level C") << "butc" << false << 95.0;
    QTest::newRow("level D") << "butd" << false << 70.0;
    // 88 replaces the 95 that level C would give, so the customer's last price comes before the
    // level.
    QTest::newRow("last price wins") << "butc" << true << 88.0;
}

// The price the add dialog proposes: the customer's last price for the part, else the retail
// price by the pressed level.
void TestSalesOrder::proposedPrice()
{
    QFETCH(QString, level);
    QFETCH(bool, soldBefore);
    QFETCH(double, price);
    const QString shop = d->globals().ShopCode;
    const qint64 id = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                            QStringLiteral("SCP"), 10, 60, 100);
    customer(QStringLiteral("宏达汽修"), QStringLiteral("138"), QStringLiteral("张"));
    // Factors on the retail price of 100: 0.9 gives 90, 0.95 gives 95 and 0.7 gives 70.
    for (const auto &[column, value] : {std::pair{"xsdja", "0.9"}, std::pair{"xsdjb", "0.8"},
                                        std::pair{"xsdjc", "0.95"}, std::pair{"xsdjd", "0.7"}})
        setParameter(QString::fromLatin1(column), QString::fromLatin1(value));
    // An earlier sale needs both rows: the header links it to the customer by name, and the line
    // links it to the stock row through glid_kc and holds the price.
    if (soldBefore) {
        QVERIFY(
            d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, oper_zv) "
                                   "VALUES ('XS-20260101-001', '0', '4', '2026-01-01', ?, ?)"),
                    {QStringLiteral("宏达汽修"), shop}));
        QVERIFY(
            d->exec(QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjbm, pjmc, sl, xsdj, "
                                   "kddj, kd_bs, oper_zv) VALUES ('XS-20260101-001', ?, 'BRK-1', "
                                   "'刹车片', 1, 88, 88, '1', ?)"),
                    {id, shop}));
    }
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("宏达")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QVERIFY(d->press(level));
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    // The label shows a price only if this customer has bought the part before; a level price does
    // not appear there.
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_xsdj"))->text(),
             soldBefore ? QStringLiteral("￥88.00") : QString());
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_add")));
    // Compared as a number, so the way the box formats the price does not matter.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("xsdj"))->text().toDouble(), price);
}

// Delete, locate and void through the window's buttons and menu.
void TestSalesOrder::lineCommands()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    stock(QStringLiteral("OIL-1"), QStringLiteral("机油"), QStringLiteral("JY"), 10, 20, 40);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    QVERIFY(addPart(QStringLiteral("JY"), QStringLiteral("2")));
    FooterGrid *lines = grid(QStringLiteral("GridEh_xsd"));
    QCOMPARE(lines->rowCount(), 2);

    // The same part again asks first; No adds nothing.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    // The answer is prepared before Return, which raises the question. The text must match the one
    // the window shows.
    d->answer(QStringLiteral("此配件己经被添加，是否确认再次添加此配件！"), false);
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(!d->window(QStringLiteral("TForm_xs_xsd_add")));

    // Locate by the name's initials.
    d->input(QStringLiteral("请输入配件简码："), QStringLiteral("SC"));
    QVERIFY(d->press(QStringLiteral("N_locate")));
    // Locating makes this line the current one, and the delete further down acts on the current
    // line. That is why the oil is the line that remains.
    QCOMPARE(lines->currentValue(QStringLiteral("pjmc")).toString(), QStringLiteral("刹车片"));

    // Export of the lines.
    const QString exported = m_dir.filePath(QStringLiteral("lines"));
    // The path is given without an ending; the .txt file opened below is what the second file type
    // produces.
    d->prepareSaveFile(exported, 2);
    QVERIFY(d->press(QStringLiteral("N_export")));
    QVERIFY(d->expectNotice(QStringLiteral("数据导出成功！")));
    QFile lineFile(exported + QStringLiteral(".txt"));
    QVERIFY(lineFile.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(lineFile.readAll()).contains(QStringLiteral("机油")));

    // Delete the current line after the question.
    d->answer(QStringLiteral("您是否确认删除所选中的配件！"), true);
    QVERIFY(d->press(QStringLiteral("But_4")));
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(d->query(QStringLiteral("SELECT pjmc FROM SalesList WHERE zvcode = ?"), {zvcode})
                 .toString(),
             QStringLiteral("机油"));
    // The footer stays as long as there is a line to total; it is checked again after the void,
    // when it has to be gone.
    QVERIFY(lines->isFooterVisible());

    // Settling needs a customer.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->expectNotice(QStringLiteral("【客户名称】不能为空！")));
    // The notice takes the place of the dialog, so the settlement is stopped before anything is
    // entered.
    QVERIFY(!d->window(QStringLiteral("TForm_xs_xsd_js")));

    // Void: header and lines go, the window holds a new placeholder.
    d->answer(QStringLiteral("您是否确认作废单号为【") + zvcode + QStringLiteral("】的业务单据？"),
              true);
    QVERIFY(d->press(QStringLiteral("But_2")));
    // The voided number is free again, so the new placeholder may take it.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Sales WHERE kd_bs <> '0'")).toInt(), 0);
    // The window never stays without a document: after the void it holds a header in state '0'
    // again.
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {number()}).toString(),
        QStringLiteral("0"));
    // No line may be left behind, because a new document that takes the same number would pick it
    // up.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM SalesList WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             0);
    QCOMPARE(lines->rowCount(), 0);
    QVERIFY(!lines->isFooterVisible());
    QVERIFY(d->unreadNotices().isEmpty());
}

// Shortage and overstock rows in their colours; the stock grid's personal layout.
void TestSalesOrder::stockColoursAndLayout()
{
    const qint64 shortage =
        stock(QStringLiteral("A-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 2, 60, 100);
    const qint64 overstock =
        stock(QStringLiteral("A-2"), QStringLiteral("刹车盘"), QStringLiteral("SCP"), 50, 60, 100);
    const qint64 normal =
        stock(QStringLiteral("A-3"), QStringLiteral("刹车线"), QStringLiteral("SCX"), 5, 60, 100);
    // Quantity against lower and upper limit: 2 is below 5, 50 is above 10, and 5 lies between 1
    // and 10.
    for (const auto &[id, lower, upper] :
         {std::tuple{shortage, 5.0, 10.0}, std::tuple{overstock, 1.0, 10.0},
          std::tuple{normal, 1.0, 10.0}})
        QVERIFY(d->exec(QStringLiteral("UPDATE Stock SET kcxx = ?, kcsx = ? WHERE id = ?"),
                        {lower, upper, id}));
    setParameter(QStringLiteral("jjxbs"), QStringLiteral("1"));
    // The colours are stored as decimal text of a red-green-blue value, so 0xFF0000 is kept as
    // 16711680 and comes back as red.
    setParameter(QStringLiteral("jjxqh"), QString::number(0xFF0000));
    setParameter(QStringLiteral("jjxjy"), QString::number(0x0000FF));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    // SC is in the initials of all three parts, SCP twice and SCX once, so one search lists a row
    // of each sort.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SC")));
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    QCOMPARE(kc->rowCount(), 3);
    for (int r = 0; r < kc->rowCount(); ++r) {
        // The expected colour is looked up by stock id, as the order of the rows is not assumed.
        const qint64 id = kc->value(r, QStringLiteral("id")).toLongLong();
        const QModelIndex cell = kc->view()->model()->index(r, 1);
        const QColor background = cell.data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor expected = id == shortage    ? QColor(Qt::red)
                                : id == overstock ? QColor(Qt::blue)
                                                  : QColor();
        // A normal row must give no background at all. QColor() is invalid, so this one comparison
        // covers rows with and without a colour.
        QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(background, expected);
            // Coloured rows also set the text colour, so that it does not depend on the desktop's
            // palette.
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
        }
    }

    // "保存个性设置" writes the layout file, "恢复默认设置" deletes it.
    const QString file = d->session().tempIni(QStringLiteral("GridColumns.ini"));
    // A file from an earlier run would make the next check pass without anything being saved.
    QFile::remove(file);
    QVERIFY(d->press(QStringLiteral("N_saveLayout")));
    QVERIFY(QFile::exists(file));
    QVERIFY(d->press(QStringLiteral("N_resetLayout")));
    QVERIFY(!QFile::exists(file));
}

void TestSalesOrder::commandWindows_data()
{
    QTest::addColumn<QString>("control"); // a key ("F2") or a button / menu item
    // What must be there before the window may open: a listed stock row, a document line, or
    // nothing. Rows with an entry here are also tried once without it.
    QTest::addColumn<QString>("needs");   // "stock", "line" or ""
    QTest::addColumn<QString>("window");
    QTest::newRow("check stock") << "F2"
                                 << "stock"
                                 << "TForm_xs_xsd_ckc";
    QTest::newRow("check price") << "F3"
                                 << "stock"
                                 << "TForm_xs_xsd_cjg";
    QTest::newRow("picture") << "F4"
                             << "stock"
                             << "TForm_kc_pjtp_yl";
    QTest::newRow("reserve part") << "F5"
                                  << "stock"
                                  << "TForm_xs_xsd_ydpj";
    QTest::newRow("advanced search") << "Ins"
                                     << ""
                                     << "TForm_xs_xsd_search";
    // A key press in the customer box, not a control name; the test handles this text separately.
    QTest::newRow("0 in the customer box") << "khmc+0"
                                           << ""
                                           << "TForm_xs_xsd_search";
    QTest::newRow("urgent part") << "But_9"
                                 << ""
                                 << "TForm_xs_xsd_jj";
    QTest::newRow("edit line") << "But_3"
                               << "line"
                               << "TForm_xs_xsd_edit";
    QTest::newRow("dictionary") << "N_dictionary"
                                << ""
                                << "TForm_zl_sjzd";
    QTest::newRow("customers") << "N_customers"
                               << ""
                               << "TForm_kh_khda";
}

// The windows the sales window leads to; those that need a stock row or a line open nothing
// without one.
void TestSalesOrder::commandWindows()
{
    QFETCH(QString, control);
    QFETCH(QString, needs);
    QFETCH(QString, window);
    // The part is in the database but the grid lists nothing until something is typed, so at first
    // there is no current stock row.
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QHash<QString, int> keys{{QStringLiteral("F2"), Qt::Key_F2},
                                   {QStringLiteral("F3"), Qt::Key_F3},
                                   {QStringLiteral("F4"), Qt::Key_F4},
                                   {QStringLiteral("F5"), Qt::Key_F5},
                                   {QStringLiteral("Ins"), Qt::Key_Insert}};
    // Both attempts go through this one function. If the window opens the second time, the first
    // attempt cannot have failed because the key or button was wrong.
    auto trigger = [&] {
        if (control == u"khmc+0")
            return d->key(QStringLiteral("khmc"), Qt::Key_0);
        return keys.contains(control) ? d->key(QStringLiteral("TForm_xs_xsd"), keys.value(control))
                                      : d->press(control);
    };
    if (!needs.isEmpty()) {
        // The key or button itself must work; it is the window that must not appear.
        QVERIFY(trigger());
        QVERIFY(!d->window(window));
        // addPart() leaves a line in the document, while typing alone only lists the stock row.
        if (needs == u"line")
            QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
        else
            QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    }
    QVERIFY(trigger());
    QVERIFY2(d->window(window), qPrintable(d->current()->objectName()));
    if (control == u"khmc+0") {
        // The digit is not typed; the box takes typing again once the search is closed.
        QVERIFY(d->key(window, Qt::Key_Escape));
        // Waiting for the search to close matters, because the box is checked for taking typing
        // again right after.
        QVERIFY(d->waitFor([&] { return !d->window(window); }));
        auto *khmc = d->find<QLineEdit>(QStringLiteral("khmc"));
        QCOMPARE(khmc->text(), QString());
        // The box must not stay read-only once the search has been left.
        QVERIFY(!khmc->isReadOnly());
    }
}

void TestSalesOrder::settlementChoices_data()
{
    QTest::addColumn<QString>("defaultPayment"); // the dictionary's default method
    // With audit on, the settlement stops at state '2' and leaves the stock alone; without it the
    // document goes to '4' at once.
    QTest::addColumn<bool>("auditFirst");        // system parameter cksh
    QTest::addColumn<QString>("press");          // But_js or But_qx
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("stockAfter");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("cashAccount");
    QTest::newRow("on account, audit first") << "挂帐" << true << "But_js"
                                             << "2" << 10.0 << 0.0 << 0.0;
    // Three pieces at 100 make 300. Posting takes them from stock, 10 - 3 = 7, and on account no
    // money moves.
    QTest::newRow("on account, posted") << "挂帐" << false << "But_js"
                                        << "4" << 7.0 << 0.0 << 0.0;
    // The money is booked at once although the document still waits for its audit: the account has
    // 300 while the stock stays at 10.
    QTest::newRow("cash, audit first") << "现金" << true << "But_js"
                                       << "2" << 10.0 << 300.0 << 300.0;
    // Cash would have meant 300 received, so the zeros show that cancelling writes nothing at all.
    QTest::newRow("cancel writes nothing") << "现金" << false << "But_qx"
                                           << "0" << 10.0 << 0.0 << 0.0;
}

// The settlement dialog's defaults by payment method, the audit box, and cancel.
void TestSalesOrder::settlementChoices()
{
    QFETCH(QString, defaultPayment);
    QFETCH(bool, auditFirst);
    QFETCH(QString, press);
    QFETCH(QString, state);
    QFETCH(double, stockAfter);
    QFETCH(double, received);
    QFETCH(double, cashAccount);
    const QString shop = d->globals().ShopCode;
    const qint64 id = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                            QStringLiteral("SCP"), 10, 60, 100);
    // The default flag mr goes to the method that this data row names; the other method gets '0',
    // so there is never more than one default.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, oper_zv) VALUES "
                       "('付款方式', '挂帐', '0', ?, '', ?), "
                       "('付款方式', '现金', '1', ?, '现金帐户', ?), "
                       "('发票类型', '普通发票', '0', '1', '', ?), "
                       "('收支帐户', '现金帐户', '', '', '', ?)"),
        {defaultPayment == u"挂帐" ? QStringLiteral("1") : QStringLiteral("0"), shop,
         defaultPayment == u"现金" ? QStringLiteral("1") : QStringLiteral("0"), shop, shop, shop}));
    setParameter(QStringLiteral("cksh"), auditFirst ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    // This name is typed and belongs to no customer row yet, which the last checks of a settled
    // document rely on.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("新客户")));
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("3")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_js")));
    QCOMPARE(d->find<QComboBox>(QStringLiteral("fkfs"))->currentText(), defaultPayment);
    // Ctrl+Alt+P designs the document template over the dialog.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_js"), Qt::Key_P,
                   Qt::ControlModifier | Qt::AltModifier));
    QVERIFY(d->window(QStringLiteral("TForm_report_design")));
    // It previews what this dialog would print, not the placeholder header.
    auto *designer =
        qobject_cast<TForm_report_design *>(d->window(QStringLiteral("TForm_report_design")));
    // The cast fails if the window has the right name but another class, and the preview data can
    // be read only from the designer.
    QVERIFY(designer);
    QCOMPARE(designer->previewInput().variable(QStringLiteral("zv_khmc")).toString(),
             QStringLiteral("新客户"));
    QCOMPARE(designer->previewInput().variable(QStringLiteral("zv_fkfs")).toString(),
             defaultPayment);
    // The amount is 300 in each data row, also on account, so this variable is not the money
    // received.
    QCOMPARE(designer->previewInput().variable(QStringLiteral("zv_ssje")).toDouble(), 300.0);
    QVERIFY(d->key(QStringLiteral("TForm_report_design"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_report_design")); }));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_xs_xsd_js"));
    d->current()->activateWindow();
    // The dialog needs the activation back after the designer closed over it, since keys and
    // presses go to the active window.
    QVERIFY(d->waitFor([this] { return QApplication::activeWindow() == d->current(); }));
    // Cash proposes the whole amount as received and on account proposes nothing; neither value is
    // typed in this test.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("bcfk"))->text(),
             defaultPayment == u"现金" ? QStringLiteral("300.00") : QStringLiteral("0.00"));
    QVERIFY(d->press(press));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd_js")); }));
    QVERIFY(d->unreadNotices().isEmpty());

    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        state);
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(),
             stockAfter);
    // There is just one account in this test, so its row is found without naming it.
    QCOMPARE(d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户'"))
                 .toDouble(),
             cashAccount);
    const bool settled = state != u"0";
    // The window moves on to a new number only after a settlement; after a cancel it stays on the
    // same document.
    QCOMPARE(number() != zvcode, settled);
    // A cancelled settlement keeps the lock, because the document is still open in the window.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                 .toInt(),
             settled ? 0 : 1);
    if (settled) {
        QCOMPARE(d->query(QStringLiteral("SELECT C_ysje FROM Sales WHERE zvcode = ?"), {zvcode})
                     .toDouble(),
                 received);
        // Without freight or discount the whole 300 is due, so what is owed is 300 on account and
        // 0 for cash.
        QCOMPARE(d->query(QStringLiteral("SELECT C_sq FROM Sales WHERE zvcode = ?"), {zvcode})
                     .toDouble(),
                 300.0 - received);
        // Lines wait in state '0' until the audit and reach '1' when the document is posted, in
        // step with the stock.
        QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM SalesList WHERE zvcode = ?"), {zvcode})
                     .toString(),
                 auditFirst ? QStringLiteral("0") : QStringLiteral("1"));
        // A customer typed and never chosen is recorded by the settlement.
        QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Customer WHERE khmc = ?"),
                          {QStringLiteral("新客户")})
                     .toInt(),
                 1);
    } else {
        // The line is still in the window, so the clerk can go on where the dialog was opened.
        QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->rowCount(), 1);
    }
}

// With billing passwords the clerk of the password writes the document, and his price rights
// hide the price columns and the cost column.
void TestSalesOrder::billingClerk()
{
    const QString shop = d->globals().ShopCode;
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    // jgqx names the price columns this clerk may see, here the sale price and one more. The cost
    // column jhdj is not among them, which the checks below depend on. The password is stored as a
    // hash.
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO StaffInformation (ygxm, kdy_bs, yxx_bs, kdmm, jgqx, "
                               "g_dj, g_fd, d_dj, d_fd, oper_zv) VALUES ('赵六', '1', '1', ?, "
                               "'xsdj,pfdj', 'xsdj', 0.2, 'xsdj', -0.1, ?)"),
                {password_hash(QStringLiteral("k123")), shop}));
    setParameter(QStringLiteral("ckmmkd"), QStringLiteral("1"));
    // The question comes while the window is being opened, so the reply is prepared first.
    d->input(QStringLiteral("请输入您的开单密码："), QStringLiteral("k123"));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd")));
    // The writer is the clerk the password belongs to, not the user who logged in.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("zdy"))->text(), QStringLiteral("赵六"));
    // The rules for prices above and below the normal one are not on screen, so they are read from
    // the window object.
    auto *window = d->find<TForm_xs_xsd>(QStringLiteral("TForm_xs_xsd"));
    QCOMPARE(window->billingClerk().high_rule, QStringLiteral("G"));
    QCOMPARE(window->billingClerk().low_rule, QStringLiteral("D"));
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    QVERIFY(!kc->isColumnHidden(QStringLiteral("pfdj")));
    // The price columns that jgqx does not name are hidden as soon as the window opens.
    for (const char *hidden : {"dbdj", "ycdj", "wbdj"})
        QVERIFY2(kc->isColumnHidden(QString::fromLatin1(hidden)), hidden);
    // No cost-price password is in use here, so Space would normally show the column. The clerk's
    // missing right comes first and gives a notice instead.
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Space));
    QVERIFY(d->expectNotice(QStringLiteral("您目前没有查看【进货单价】的权限！")));
    QVERIFY(kc->isColumnHidden(QStringLiteral("jhdj")));

    // The clerk writes this document and the next ones of the window.
    const QString zvcode = number();
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_N, Qt::ControlModifier));
    QVERIFY(d->expectNotice(QStringLiteral("单据【") + zvcode + QStringLiteral("】将被保存！")));
    QCOMPARE(
        d->query(QStringLiteral("SELECT zdy FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("赵六"));
    // The password was entered once. The next document of the same window keeps the clerk without
    // a second question.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("zdy"))->text(), QStringLiteral("赵六"));
}

// Esc while the customer drop-down is open closes only the drop-down: the window stays, and the
// half-typed name is not saved as the document's customer (it was, with the window closed).
void TestSalesOrder::escClosesOnlyTheCustomerList()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    customer(QStringLiteral("宏达汽修"), QStringLiteral("138"), QStringLiteral("张"));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    // The line matters: a document with a line is saved when its window closes, so an Esc that
    // went too far would show as state '1'.
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    FooterGrid *list = grid(QStringLiteral("GridEh_khmc"));
    auto *khmc = d->find<QLineEdit>(QStringLiteral("khmc"));

    // From the box, and from inside the drop-down.
    for (const char *where : {"khmc", "GridEh_khmc"}) {
        // Typed again in each round, because the Esc of the round before closed the list.
        QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("宏达")));
        QVERIFY(list->isVisible());
        if (QLatin1String(where) == QLatin1String("GridEh_khmc")) {
            // Down moves the focus from the box into the list, so that the following Esc starts
            // from there.
            QVERIFY(d->key(QStringLiteral("khmc"), Qt::Key_Down));
            QVERIFY(list->view()->hasFocus());
        }
        QVERIFY(d->key(QLatin1String(where), Qt::Key_Escape));
        QVERIFY2(d->window(QStringLiteral("TForm_xs_xsd")), where);
        QVERIFY(!list->isVisible());
        // The focus returns to the box and the typed part of the name is kept, so typing can go
        // on.
        QVERIFY(khmc->hasFocus());
        QCOMPARE(khmc->text(), QStringLiteral("宏达"));
        QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode})
                     .toString(),
                 QStringLiteral("0"));
        // State '0' with the lock still held means that the document is open and was neither saved
        // nor given up.
        QCOMPARE(
            d->query(QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
                .toInt(),
            1);
    }
    // With the drop-down closed, Esc closes the window as always.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd")); }));
    QVERIFY(d->unreadNotices().isEmpty());
}

// Home reaches the customer box from every text box of the window (a text box took the key for
// its own cursor).
void TestSalesOrder::homeReachesTheCustomerBox()
{
    QVERIFY(d->open(QStringLiteral("XS_A")));
    auto *khmc = d->find<QLineEdit>(QStringLiteral("khmc"));
    for (const char *box : {"pjmc", "pjbm", "txm", "cx", "dh", "lxr"}) {
        // The text matters: with something typed, the cursor stands behind it and the box itself
        // would have a use for Home.
        QVERIFY(d->type(QLatin1String(box), QStringLiteral("12")));
        // Without this check the later one could pass because the focus had never left the
        // customer box.
        QVERIFY(!khmc->hasFocus());
        QVERIFY(d->key(QLatin1String(box), Qt::Key_Home));
        QVERIFY2(khmc->hasFocus(), box);
    }
    // In the customer box Home is the cursor's.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("路人")));
    QVERIFY(d->key(QStringLiteral("khmc"), Qt::Key_Home));
    QVERIFY(khmc->hasFocus());
    // The cursor stood behind the two typed characters and now stands before them, so the key
    // reached the box and was not swallowed by the window.
    QCOMPARE(khmc->cursorPosition(), 0);
}

// Clearing the customer box takes the chosen customer's phone, contact, debt and last price
// with it (they stayed on screen and were saved with the next customer typed).
void TestSalesOrder::clearedCustomerTakesItsDetails()
{
    const QString shop = d->globals().ShopCode;
    const qint64 id = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                            QStringLiteral("SCP"), 10, 60, 100);
    customer(QStringLiteral("宏达汽修"), QStringLiteral("13800000000"), QStringLiteral("张经理"));
    // A settled sale of 88 with nothing received gives the customer a debt, and its line below
    // gives a last price for the part.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, "
                                   "C_ysje, oper_zv) VALUES ('XS-20260101-001', '0', '4', "
                                   "'2026-01-01', '宏达汽修', 88, 0, ?)"),
                    {shop}));
    QVERIFY(d->exec(QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjbm, pjmc, sl, xsdj, "
                                   "kddj, kd_bs, oper_zv) VALUES ('XS-20260101-001', ?, 'BRK-1', "
                                   "'刹车片', 1, 88, 88, '1', ?)"),
                    {id, shop}));
    QVERIFY(d->open(QStringLiteral("XS_A")));
    // The part is searched before the customer is chosen. The last price belongs to customer and
    // stock row together, so choosing the customer must fill the label too.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("宏达")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("dh"))->text(), QStringLiteral("13800000000"));
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_qkzje"))->text(), QStringLiteral("￥88.00"));
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_xsdj"))->text(), QStringLiteral("￥88.00"));

    // Setting the box to an empty text is the step under test; the labels and boxes checked below
    // were full just before.
    QVERIFY(d->type(QStringLiteral("khmc"), QString()));
    for (const char *box : {"dh", "lxr"})
        QVERIFY2(d->find<QLineEdit>(QLatin1String(box))->text().isEmpty(), box);
    // Both labels must become empty and not show zero, as there is no longer a customer they could
    // speak of.
    for (const char *label : {"L_qkzje", "L_xsdj"})
        QVERIFY2(d->find<QLabel>(QLatin1String(label))->text().isEmpty(), label);
    // The hidden cost belongs to the stock row and stays.
    QCOMPARE(d->find<QLabel>(QStringLiteral("L_jhdj"))->text(), QStringLiteral("￥60.00"));
}

// Every money box of the settlement dialog refuses what is not a number as it is typed (the
// freight box took letters and complained only when it was left).
void TestSalesOrder::settlementMoneyTakesOnlyNumbers()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("路人")));
    // Three pieces at 100 give the 300.00 from which every receivable below is worked out.
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("3")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_js")));
    // One entry: the box, the text typed into it, what it shows after Return, and the amount due
    // at that point.
    struct Case
    {
        const char *box;
        const char *typed;
        const char *shown;
        const char *receivable; // of parts worth 300.00
    };
    // The entries build on each other, so their order matters: the freight of 12 stays, 300 + 12 =
    // 312, and the discount then gives 312 - 50 = 262. Characters are refused one by one, so "5x0"
    // leaves 50 and "1e5" leaves 15, although the latter could be read as a number. The amount
    // received does not change the amount due.
    const Case cases[] = {
        {"yf_je", "12a", "12.00", "312.00"}, // letters after digits
        {"yf_je", "abc", "12.00", "312.00"}, // only letters: the value stays
        {"yh_je", "5x0", "50.00", "262.00"},
        {"bcfk", "1e5", "15.00", "262.00"},
    };
    for (const Case &c : cases) {
        const QString box = QLatin1String(c.box);
        QVERIFY(d->type(box, QString::fromLatin1(c.typed)));
        // Checked before Return, because afterwards the box shows its formatted value and a letter
        // that had got in would no longer be seen.
        for (const QChar ch : d->find<QLineEdit>(box)->text())
            QVERIFY2(!ch.isLetter(), c.typed);
        // Return finishes the entry; the value is then shown with two decimals and the amount due
        // is worked out again.
        QVERIFY(d->key(box, Qt::Key_Return));
        QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
        QCOMPARE(d->find<QLineEdit>(box)->text(), QLatin1String(c.shown));
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("yfje"))->text(), QLatin1String(c.receivable));
    }
}

namespace {

// A kind of document window made up for the test: the sales order's description with every
// name, text and right changed, on the pre-sale's numbers.
const DocumentWindowKind &madeUpKind()
{
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k = sales_order_window();
        // The document kind also decides the prefix of the numbers, which is why the test expects
        // YS- and not XS-.
        k.kind = DocumentKind::PreSale;
        k.className = QStringLiteral("TForm_test_doc");
        k.caption = QStringLiteral("测试单");
        k.addDialog = QStringLiteral("TForm_test_doc_add");
        k.editDialog = QStringLiteral("TForm_test_doc_edit");
        k.urgentDialog.clear(); // no urgent parts
        k.settleDialog = QStringLiteral("TForm_test_doc_js");
        k.settleCaption = QStringLiteral("测试");
        k.settleButton = QStringLiteral("测试(F1)");
        k.repaymentDate = false;
        // The test grants the first of these two rights and not the second, so one button has to
        // be enabled and the other disabled.
        k.oldRight = QStringLiteral("zv901");
        k.voidRight = QStringLiteral("zv902");
        k.searchKind = QStringLiteral("TSD");
        k.creditCheck = false;
        // An extra column of the line grid; the test expects it in first place.
        k.extraLineColumns = {ExtraLineColumn{QStringLiteral("th_bs"), QStringLiteral(" ")}};
        return k;
    }();
    return kind;
}

} // namespace

// The frame takes everything that tells a kind apart from its description: a window of another
// kind is a description and a constructor.
void TestSalesOrder::frameFollowsItsDescription()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    // The limit of 10 is far below the debt of 500 inserted next. With the credit check on, this
    // customer would be refused.
    customer(QStringLiteral("远东运输"), QStringLiteral("021"), QStringLiteral("刘"),
             QStringLiteral("0"), 10.0, true);
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, "
                                   "C_ysje, oper_zv) VALUES ('XS-20260101-001', '0', '4', "
                                   "'2026-01-01', '远东运输', 500, 0, ?)"),
                    {d->globals().ShopCode}));
    // Set after the login and before the window is built, replacing the rights of the logged-in
    // user. Each right stands between asterisks.
    d->globals().UserRights = QStringLiteral("*zv901*");
    // The kind exists only in this test and no menu item leads to it, so the window is built here,
    // with the billing data of the current user instead of a password question.
    openModal(new SalesDocumentWindow(d->session(), madeUpKind(),
                                      billing_for_current_user(d->globals()), d->mainWindow()));
    QVERIFY(d->waitFor([this] { return d->window(QStringLiteral("TForm_test_doc")); }));
    QWidget *window = d->window(QStringLiteral("TForm_test_doc"));
    QCOMPARE(window->windowTitle(), QStringLiteral("测试单"));
    QVERIFY2(number().startsWith(QStringLiteral("YS-")), qPrintable(number()));
    // The right for old documents is held and the one for voiding is not, and the buttons follow
    // the names given in the description.
    QVERIFY(d->find<QPushButton>(QStringLiteral("But_1"))->isEnabled());
    QVERIFY(!d->find<QPushButton>(QStringLiteral("But_2"))->isEnabled());
    // The description names no dialog for urgent parts, so the button that would open it is not
    // shown.
    QVERIFY(!d->find<QPushButton>(QStringLiteral("But_9"))->isVisible());
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("测试(F1)"));
    QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->columnFields().first(), QStringLiteral("th_bs"));

    // No credit check: the customer over the limit is taken.
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("远东")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    QVERIFY(d->unreadNotices().isEmpty());
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("远东运输"));

    // The dialogs carry the kind's names.
    QVERIFY(d->key(QStringLiteral("TForm_test_doc"), Qt::Key_Insert));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_search")));
    auto *search =
        qobject_cast<TForm_xs_xsd_search *>(d->window(QStringLiteral("TForm_xs_xsd_search")));
    QVERIFY(search);
    // The search dialog is shared between kinds and keeps its own window name; what sets it apart
    // is the kind it is given.
    QCOMPARE(search->kind(), QStringLiteral("TSD"));
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_search"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd_search")); }));
    // The closed dialog does not hand the activation back on the offscreen platform, and the
    // window's keys need it.
    window->activateWindow();
    QVERIFY(d->waitFor([window] { return QApplication::activeWindow() == window; }));
    // The steps of addPart() are written out here, because that helper waits for the sales order's
    // own add dialog and this kind names another.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d->window(QStringLiteral("TForm_test_doc_add")));
    QVERIFY(d->type(QStringLiteral("sl"), QStringLiteral("1")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_test_doc_add")); }));
    window->activateWindow();
    QVERIFY(d->waitFor([window] { return QApplication::activeWindow() == window; }));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_test_doc_js")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("测试"));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("测试(F1)"));
    // The kind has no repayment date, and the button is expected to be hidden with it.
    QVERIFY(!d->find<QPushButton>(QStringLiteral("SpeedButton1"))->isVisible());
}

// The open window renews its document's lock; when another program took the lock over while
// this one was cut off, the window says who has it, once, and writes nothing afterwards.
void TestSalesOrder::lockHeartbeat()
{
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 10, 60, 100);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    const QString zvcode = number();
    // Gives the document something to save, so that the refused save at the end is due to the lost
    // lock and not to an empty document.
    QVERIFY(addPart(QStringLiteral("SCP"), QStringLiteral("1")));
    // The timer is found by its object name as a child of the window, so renaming it breaks this
    // test.
    auto *heartbeat = d->current()->findChild<QTimer *>(QStringLiteral("lockHeartbeat"));
    QVERIFY(heartbeat);
    QVERIFY(heartbeat->isActive());
    QCOMPARE(heartbeat->interval(), 60 * 1000);

    const QString age = QStringLiteral("SELECT claimed FROM TempTable WHERE zvcode = ?");
    // Puts the claim back by an hour. A renewal then makes a large jump in the value, which cannot
    // be mistaken for a second of running time.
    QVERIFY(d->exec(QStringLiteral("UPDATE TempTable SET claimed = claimed - 3600")));
    const qint64 aged = d->query(age, {zvcode}).toLongLong();
    // The real interval of a minute was checked above; ten milliseconds keeps the test short.
    heartbeat->setInterval(10);
    // A renewal writes the current time, which is at least the hour that was taken off, so the
    // value returns to the old claim or later.
    QVERIFY(d->waitFor([&] { return d->query(age, {zvcode}).toLongLong() >= aged + 3600; }));
    QVERIFY(d->unreadNotices().isEmpty());

    // Another program took the document over.
    QVERIFY(d->exec(QStringLiteral("UPDATE TempTable SET token = 'other', myip = '10.0.0.9', "
                                   "oper_name = '李强' WHERE zvcode = ?"),
                    {zvcode}));
    // Built with the same function as the program's own text, so the test checks who is named and
    // does not repeat the wording.
    const QString lost =
        docnotice::lockLost(zvcode, QStringLiteral("李强"), QStringLiteral("10.0.0.9"));
    // No key is pressed: it is the next beat of the timer that finds a foreign token on the lock.
    QVERIFY(d->waitFor([&] { return d->unreadNotices().contains(lost); }));
    QVERIFY(d->expectNotice(lost));
    // At ten milliseconds this leaves time for several more beats, and none of them may repeat the
    // notice.
    QTest::qWait(50);
    QVERIFY(d->unreadNotices().isEmpty());
    // With a line and its own lock, Ctrl+S would save the document as state '1'. Here it gives the
    // same notice again and the header stays at '0'.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_S, Qt::ControlModifier));
    QVERIFY(d->expectNotice(lost));
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {zvcode}).toString(),
        QStringLiteral("0"));
}

// After a crash the restarted program (the same token) offers the user's unsaved document back
// when the window opens; Yes shows it with its lines.
void TestSalesOrder::unsavedDocumentOfferedBack()
{
    const qint64 row = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                             QStringLiteral("SCP"), 10, 60, 100);
    const QString left = QStringLiteral("XS-20260101-001");
    const Globals &g = d->globals();
    // What a crash leaves behind: a header still in state '0' that belongs to the current user,
    // one line, and the lock row inserted below.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, lxdh, "
                                   "oper_zv, oper_no) VALUES (?, '0', '0', '2026-01-01', "
                                   "'宏达汽修', '13800000000', ?, ?)"),
                    {left, g.ShopCode, g.CurrentUserCode}));
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjbm, pjmc, sl, xsdj, "
                               "kddj, oper_zv) VALUES (?, ?, 'BRK-1', '刹车片', 2, 100, 100, ?)"),
                {left, row, g.ShopCode}));
    // The token is that of the running program, so the lock counts as its own, even with a claim
    // time of 0, which is as old as can be.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO TempTable (zvcode, oper_zv, myip, token, claimed) "
                                   "VALUES (?, ?, ?, ?, 0)"),
                    {left, g.ShopCode, g.ComputerIP, g.InstanceToken}));
    // The question names the document, its customer and the number of lines, here 1. The answer is
    // prepared before the window opens, because the question comes during the opening.
    d->answer(docnotice::offerUnsaved(left, QStringLiteral("宏达汽修"), 1), true);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    QCOMPARE(number(), left);
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("宏达汽修"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("dh"))->text(), QStringLiteral("13800000000"));
    QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->rowCount(), 1);
    // The window took over the old document and did not create a new placeholder beside it.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM Sales WHERE kd_bs = '0'")).toInt(), 1);
    // Closing keeps this document, because it has a line: it is saved as state '1', while a
    // document without lines is deleted on closing.
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd")); }));
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {left}).toString(),
        QStringLiteral("1"));
    // Counted over the whole table: neither the recovered document nor a further one may leave a
    // lock.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM TempTable")).toInt(), 0);
}

// The moc file is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header.
SHOP_DB_TEST_MAIN(TestSalesOrder)
#include "tst_salesorder.moc"
