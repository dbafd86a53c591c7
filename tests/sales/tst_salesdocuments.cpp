/*
 * Drives the sales windows through their widgets and checks each result twice over, on the
 * controls shown and by SQL on the rows written. Qt Test calls init() before each test function
 * and each data row, so every run starts from its own Driver, dictionary, customer and parameters,
 * and adds the stock it needs. The helpers work on whichever window is current: they type, press a
 * named button, wait for a dialog to go, then hand focus back to the document below. That order
 * matters because documents and dialogs reuse object names such as But_js. Expected amounts follow
 * from the seeded sale price of 100 per piece.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "LineImport.h"
#include "LineRules.h"
#include "Session.h"
#include "Settlement.h"
#include "TestDb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The other sales-side windows driven as a clerk would: a quotation imported in part into a
// sale, a return with each disposal, reopened and settled again, and what each kind's window
// offers.
class TestSalesDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void quotationImportedIntoSale();
    void returnWithEachDisposal();
    void kindsDifferWhereTheyShould_data();
    void kindsDifferWhereTheyShould();

private:
    // Returns the id of the new row for stockOf(), or 0 when the insert gave no row back.
    qint64 stock(const QString &code, const QString &name, const QString &initials, double sl);
    // Reads the number from the current window, so it must be called while the document itself is
    // in front. The tests use it as the zvcode key in their queries.
    QString number() { return d->find<QLineEdit>(QStringLiteral("zvcode"))->text(); }
    FooterGrid *grid(const QString &name) { return d->find<FooterGrid>(name); }
    double stockOf(qint64 id)
    {
        return d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble();
    }
    bool chooseCustomer();
    // Adds the one stock row the initials find through the kind's add dialog `dialog`, with
    // quantity `sl` and, on returns, disposal `th_bs`.
    bool addPart(const QString &dialog, const QString &initials, const QString &sl, int th_bs = -1);
    // Settles through the kind's settlement dialog as it proposes.
    bool settle(const QString &dialog);
    // Needed after a dialog closes, before anything is looked up or pressed in the document under
    // it.
    bool backTo(const QString &window);
    // Returns false when no line editor opens on the cell. It doesn't check the value that ends up
    // there; callers compare that themselves.
    bool typeInto(FooterGrid *grid, int row, const QString &field, const QString &text);

    // Made in init() and dropped in cleanup(), so no window or session state passes from one test
    // to the next.
    std::unique_ptr<Driver> d;
};

void TestSalesDocuments::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Every row seeded here carries this code in oper_zv.
    const QString shop = d->globals().ShopCode;
    // Emptied first because the tests later read the account balance by mc alone, and a leftover
    // row of the same name could be read instead.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    // The cash method names its account in the szzh column, and the last row is that account. Its
    // zmje is the balance the tests compare: 0 at first, 400 after the sale, -300 after the
    // return.
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, oper_zv) VALUES "
                               "('付款方式', '挂帐', '0', '0', '', ?), "
                               "('付款方式', '现金', '1', '1', '现金帐户', ?), "
                               "('发票类型', '普通发票', '0', '1', '', ?), "
                               "('收支帐户', '现金帐户', '', '', '', ?)"),
                {shop, shop, shop, shop}));
    // This customer has xyed_bs '0', so choosing it passes even in the kinds that check credit.
    // The customer added in the last test has '1' and a limit of 500.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, khdm, lxdh, lxr, tzwl, "
                                   "xyed, xyed_bs, oper_zv) VALUES ('宏达汽修', 'HDQX', 'K1', "
                                   "'13800000000', '张经理', '0', 0, '0', ?)"),
                    {shop}));
    // Fixed to one value before any window opens, so that results don't depend on what these
    // parameters held before.
    for (const char *p : {"ckmmkd", "pjcx", "s_pjmc", "s_pjbm", "cksl", "ckcb", "cksh", "ckdy",
                          "cbjbs", "cbjjs", "jjxbs", "print_dyys", "xs_print_tz"})
        d->globals().parameters.insert(QString::fromLatin1(p), QStringLiteral("0"));
}

// Releasing the Driver here matters because the assignment in init() builds the new object before
// it destroys the old one; without the reset two would exist at once.
void TestSalesDocuments::cleanup()
{
    d.reset();
}

qint64 TestSalesDocuments::stock(const QString &code, const QString &name, const QString &initials,
                                 double sl)
{
    const auto rows = d->rows(
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, hw, sl, jhdj, "
                       "xsdj, oper_zv) VALUES ('0', ?, ?, ?, '桑塔纳', '上海', '个', '总仓', "
                       "'A-1', ?, 60, 100, ?) RETURNING id"),
        {code, name, initials, sl, d->globals().ShopCode});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// Part of the name brings up the lookup grid, and Return there takes the row. Comparing the full
// name at the end proves that a customer was picked and not just the typed text left in the field.
bool TestSalesDocuments::chooseCustomer()
{
    return d->type(QStringLiteral("khmc"), QStringLiteral("宏达")) &&
           d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return) &&
           d->find<QLineEdit>(QStringLiteral("khmc"))->text() == u"宏达汽修";
}

// Activation may arrive later through the event loop, so the call waits until the window really is
// the active one. A window that isn't found gives false at once.
bool TestSalesDocuments::backTo(const QString &window)
{
    QWidget *w = d->window(window);
    if (!w)
        return false;
    w->activateWindow();
    return d->waitFor([w] { return QApplication::activeWindow() == w; });
}

// The initials must narrow the stock grid to exactly one row, otherwise Return could add a
// different part. Any step that fails ends the call with false, and the dialog may then still be
// open.
bool TestSalesDocuments::addPart(const QString &dialog, const QString &initials, const QString &sl,
                                 int th_bs)
{
    // Taken before the dialog opens, because afterwards current() would no longer give the
    // document to return to.
    QWidget *window = d->current();
    FooterGrid *kc = grid(QStringLiteral("GridEh_kc"));
    if (!d->type(QStringLiteral("pjmc"), initials) || !kc || kc->rowCount() != 1 ||
        !d->key(QStringLiteral("pjmc"), Qt::Key_Return) || !d->window(dialog))
        return false;
    // Disposal 0 is a real choice, so the test is >= 0 and only the default -1 skips it. A value
    // of 2 presses the button th_bs2.
    if (th_bs >= 0 && !d->press(QStringLiteral("th_bs%1").arg(th_bs)))
        return false;
    // A refused quantity leaves the dialog open, so waiting for it to disappear is what tells a
    // saved line from a rejected one.
    if (!d->type(QStringLiteral("sl"), sl) || !d->press(QStringLiteral("saveButton")) ||
        !d->waitFor([this, dialog] { return !d->window(dialog); }))
        return false;
    window->activateWindow();
    return d->waitFor([window] { return QApplication::activeWindow() == window; });
}

bool TestSalesDocuments::settle(const QString &dialog)
{
    QWidget *window = d->current();
    // Both the document and its settlement dialog have a But_js. The check for the dialog between
    // the two presses makes sure the second one reaches the dialog and doesn't press the
    // document's button again.
    if (!d->press(QStringLiteral("But_js")) || !d->window(dialog) ||
        !d->press(QStringLiteral("But_js")) ||
        !d->waitFor([this, dialog] { return !d->window(dialog); }))
        return false;
    window->activateWindow();
    return d->waitFor([window] { return QApplication::activeWindow() == window; });
}

// F2 opens the cell editor, the text is typed into it, and Return commits it. The column is found
// by field name, so the order of columns doesn't matter.
bool TestSalesDocuments::typeInto(FooterGrid *g, int row, const QString &field, const QString &text)
{
    QTableView *view = g->view();
    view->setCurrentIndex(view->model()->index(row, column_index(*g, field)));
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    if (!editor)
        return false;
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view may remove its editor only after control returns to the event loop. Waiting here
    // keeps a following call from finding the old editor and typing into it.
    return d->waitFor([view] { return !view->viewport()->findChild<QLineEdit *>(); });
}

void TestSalesDocuments::quotationImportedIntoSale()
{
    const qint64 pads =
        stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 20);

    // The quotation: 10 pieces offered, settled on account; nothing moves.
    QVERIFY(d->open(QStringLiteral("XS_E")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_bjd")));
    // Kept because the window is closed before the sale imports from this quotation, and its row
    // is checked by number afterwards.
    const QString quote = number();
    QVERIFY2(quote.startsWith(QStringLiteral("BJ-")), qPrintable(quote));
    QVERIFY(chooseCustomer());
    QVERIFY(
        addPart(QStringLiteral("TForm_xs_bjd_add"), QStringLiteral("SCP"), QStringLiteral("10")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_bjd_js")));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_js"))->text(), QStringLiteral("报价(F1)"));
    // In the sale's settlement this button opens the chase date dialog; a quotation must not show
    // it.
    QVERIFY(!d->find<QPushButton>(QStringLiteral("SpeedButton1"))->isVisible());
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_bjd_js")); }));
    // A notice nobody expected fails the test here, with its text in the failure message.
    QVERIFY2(d->unreadNotices().isEmpty(), qPrintable(d->unreadNotices().join(u'|')));
    QCOMPARE(stockOf(pads), 20.0);
    QCOMPARE(d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'"))
                 .toDouble(),
             0.0);
    QVERIFY(backTo(QStringLiteral("TForm_xs_bjd")));
    QVERIFY(d->key(QStringLiteral("TForm_xs_bjd"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_bjd")); }));

    // The sale takes 4 of them through "部分转入".
    QVERIFY(d->open(QStringLiteral("XS_A")));
    // The import goes into this document, which is already open, so the number read now is the one
    // the settled sale is checked under.
    const QString sale = number();
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_open")));
    auto *pages = d->find<QTabWidget>(QStringLiteral("pages"));
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->tabText(1), QStringLiteral("报价转入"));
    pages->setCurrentIndex(1);
    QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_open"), Qt::Key_F1));
    QCOMPARE(grid(QStringLiteral("GridEh_bj"))->rowCount(), 1);
    QVERIFY(d->press(QStringLiteral("BitBtn3")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_open_bjzr")));
    FooterGrid *lines = grid(QStringLiteral("GridEh_bjd"));
    QCOMPARE(lines->rowCount(), 1);
    // 12 is more than the 10 quoted. The import must be refused, the cell set back to 10 and the
    // dialog left open for a second try.
    QVERIFY(typeInto(lines, 0, QStringLiteral("sl_b"), QStringLiteral("12")));
    QVERIFY(d->press(QStringLiteral("Btn_zr")));
    QVERIFY(d->expectNotice(importnotice::overRemaining()));
    QCOMPARE(lines->value(0, QStringLiteral("sl_b")).toDouble(), 10.0);
    // What was typed stays across "显示全部报价配件".
    QVERIFY(typeInto(lines, 0, QStringLiteral("sl_b"), QStringLiteral("4")));
    // Two presses switch the list over and back, so the typed 4 has to survive both changes.
    QVERIFY(d->press(QStringLiteral("C_show")));
    QVERIFY(d->press(QStringLiteral("C_show")));
    QCOMPARE(lines->value(0, QStringLiteral("sl_b")).toDouble(), 4.0);
    // The reply has to be lined up before the press, because the question appears while the press
    // is still being handled.
    d->answer(importnotice::confirmPartial(QStringLiteral("销售单")), true);
    QVERIFY(d->press(QStringLiteral("Btn_zr")));
    // A successful import closes both the line picker and the open dialog behind it.
    QVERIFY(d->waitFor([this] {
        return !d->window(QStringLiteral("TForm_xs_xsd_open_bjzr")) &&
               !d->window(QStringLiteral("TForm_xs_xsd_open"));
    }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_xsd")));
    QCOMPARE(grid(QStringLiteral("GridEh_xsd"))->rowCount(), 1);
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("宏达汽修"));
    // This is the button that opened the import dialog; once lines are imported it offers to
    // cancel instead.
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("取消(&O)"));
    // The quotation is marked as soon as part of it is taken over, here 4 of its 10 pieces.
    QCOMPARE(
        d->query(QStringLiteral("SELECT bj_bs FROM Sales WHERE zvcode = ?"), {quote}).toString(),
        QStringLiteral("1"));

    // Settled with a chase date, the sale takes its 4 pieces out of stock.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_xsd_js")));
    // The date dialog sits on top of the settlement, so focus has to go back one level at a time:
    // first to the settlement, then to the sale.
    QVERIFY(d->press(QStringLiteral("SpeedButton1")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_hkrq")));
    QVERIFY(d->press(QStringLiteral("But_sdrq")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_hkrq")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_xsd_js")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_xsd_js")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_xsd")));
    QCOMPARE(
        d->query(QStringLiteral("SELECT hkrq_bs FROM Sales WHERE zvcode = ?"), {sale}).toString(),
        QStringLiteral("1"));
    // 20 in stock less the 4 sold; the 10 quoted never counted.
    QCOMPARE(stockOf(pads), 16.0);
    QCOMPARE(
        d->query(QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {sale}).toString(),
        QStringLiteral("4"));
    // The proposed payment is the full amount, 4 pieces at 100, and it is booked to the cash
    // account.
    QCOMPARE(d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'"))
                 .toDouble(),
             400.0);
}

void TestSalesDocuments::returnWithEachDisposal()
{
    // Two parts with the same starting stock of 5 show the disposals apart: one ends at 7, the
    // other stays at 5.
    const qint64 pads =
        stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 5);
    const qint64 filters =
        stock(QStringLiteral("OIL-2"), QStringLiteral("机油滤清器"), QStringLiteral("JYLQQ"), 5);
    QVERIFY(d->open(QStringLiteral("XS_I")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_thd")));
    const QString ret = number();
    QVERIFY2(ret.startsWith(QStringLiteral("XT-")), qPrintable(ret));
    QVERIFY(!d->find<QPushButton>(QStringLiteral("But_9"))->isVisible()); // no urgent parts
    QVERIFY(chooseCustomer());

    // A positive quantity is refused.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d->window(QStringLiteral("TForm_xs_thd_add")));
    // The return dialog starts with a negative quantity, so a clerk who changes nothing gets a
    // valid line.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("-1.00"));
    QVERIFY(d->type(QStringLiteral("sl"), QStringLiteral("2")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(return_positive_quantity()));
    // The refused dialog stays open and has to be closed by hand. No line may remain from it,
    // which the exact list of two rows below confirms.
    QVERIFY(d->key(QStringLiteral("TForm_xs_thd_add"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_thd_add")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_thd")));

    QVERIFY(addPart(QStringLiteral("TForm_xs_thd_add"), QStringLiteral("SCP"), QStringLiteral("-2"),
                    0));
    QVERIFY(addPart(QStringLiteral("TForm_xs_thd_add"), QStringLiteral("JYLQQ"),
                    QStringLiteral("-1"), 2));
    // The lines are in SalesList before the settlement. Ordering by id gives them in the order
    // they were added.
    QCOMPARE(d->rows(QStringLiteral("SELECT th_bs, sl FROM SalesList WHERE zvcode = ? ORDER BY id"),
                     {ret}),
             (QList<QVariantList>{{QStringLiteral("0"), -2.0}, {QStringLiteral("2"), -1.0}}));
    // The settlement proposes the refund paid out in cash.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_thd_js")));
    // Two pads and one filter at 100 each: (-2 - 1) * 100 = -300.00.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("bcfk"))->text(), QStringLiteral("-300.00"));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_thd_js")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_thd")));
    // Selling -2 pieces with disposal 0 puts them back in stock: 5 + 2 = 7.
    QCOMPARE(stockOf(pads), 7.0);
    QCOMPARE(stockOf(filters), 5.0); // broken: not back on the shelf
    // Only the line with disposal 2 is entered in the register; the pads went back to stock and
    // leave no row.
    QCOMPARE(d->rows(QStringLiteral("SELECT th_bs, sl FROM StockBack WHERE zvcode = ?"), {ret}),
             (QList<QVariantList>{{QStringLiteral("2"), -1.0}}));
    QCOMPARE(d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'"))
                 .toDouble(),
             -300.0);

    // Reopened through "旧单": the edit dialog starts on the line's disposal; settled again, the
    // register keeps one row and the account is corrected, not booked twice.
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_thd_open")));
    QCOMPARE(d->find<QTabWidget>(QStringLiteral("pages"))->count(), 1);
    QVERIFY(d->press(QStringLiteral("R_3")));
    QVERIFY(d->press(QStringLiteral("Btn_search")));
    QCOMPARE(grid(QStringLiteral("GridEh_open"))->rowCount(), 1);
    // Set before the press, since opening the settled return asks for confirmation by its number.
    d->answer(docnotice::confirmOpen(ret), true);
    QVERIFY(d->press(QStringLiteral("Btn_select")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_thd_open")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_thd")));
    QCOMPARE(number(), ret);
    FooterGrid *lines = grid(QStringLiteral("GridEh_xsd"));
    QCOMPARE(lines->rowCount(), 2);
    // Rows count from 0, so this is the filter line, the one saved with disposal 2.
    lines->setCurrentRow(1);
    QVERIFY(d->press(QStringLiteral("But_3")));
    QVERIFY(d->window(QStringLiteral("TForm_xs_thd_edit")));
    QVERIFY(d->find<QRadioButton>(QStringLiteral("th_bs2"))->isChecked());
    // Moving from disposal 2 to 3 must leave the stock of filters at 5 and their single register
    // row in place.
    QVERIFY(d->press(QStringLiteral("th_bs3")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_xs_thd_edit")); }));
    QVERIFY(backTo(QStringLiteral("TForm_xs_thd")));
    QVERIFY(settle(QStringLiteral("TForm_xs_thd_js")));
    // If settling again applied the whole return a second time, the pads would stand at 9 and the
    // account at -600.
    QCOMPARE(stockOf(pads), 7.0);
    QCOMPARE(stockOf(filters), 5.0);
    QCOMPARE(
        d->query(QStringLiteral("SELECT COUNT(*) FROM StockBack WHERE zvcode = ?"), {ret}).toInt(),
        1);
    QCOMPARE(d->query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE mc = '现金帐户'"))
                 .toDouble(),
             -300.0);
}

void TestSalesDocuments::kindsDifferWhereTheyShould_data()
{
    // The names and types here must match the QFETCH lines of the test, which look the columns up
    // by name.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<int>("openPages");
    QTest::addColumn<QStringList>("methods"); // what the settlement offers
    QTest::addColumn<bool>("creditChecked");  // a customer over the limit is refused

    QTest::newRow("pre-sale") << "XS_C"
                              << "TForm_xs_ysd"
                              << "YS-" << true << 2 << QStringList{"挂帐"} << true;
    QTest::newRow("quotation") << "XS_E"
                               << "TForm_xs_bjd"
                               << "BJ-" << true << 1 << QStringList{"挂帐", "现金"} << false;
    QTest::newRow("transfer out") << "XS_G"
                                  << "TForm_xs_dbd"
                                  << "DB-" << true << 2 << QStringList{"挂帐", "现金"} << true;
    QTest::newRow("return") << "XS_I"
                            << "TForm_xs_thd"
                            << "XT-" << false << 1 << QStringList{"挂帐", "现金"} << false;
}

// The names of the dialogs are built from the document window's name plus _open, _add or _js, so a
// new row works only for a kind that follows this pattern.
void TestSalesDocuments::kindsDifferWhereTheyShould()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, prefix);
    QFETCH(bool, urgent);
    QFETCH(int, openPages);
    QFETCH(QStringList, methods);
    QFETCH(bool, creditChecked);
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"), 20);
    QVERIFY(d->open(item));
    QVERIFY(d->window(window));
    QVERIFY(number().startsWith(prefix));
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_9"))->isVisible(), urgent);
    QVERIFY(d->press(QStringLiteral("But_1")));
    QVERIFY(d->window(window + QStringLiteral("_open")));
    QCOMPARE(d->find<QTabWidget>(QStringLiteral("pages"))->count(), openPages);
    QVERIFY(d->key(window + QStringLiteral("_open"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this, window] { return !d->window(window + QStringLiteral("_open")); }));
    QVERIFY(backTo(window));

    // A customer owing 1000.00 with a limit of 500.00.
    const QString shop = d->globals().ShopCode;
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, khdm, tzwl, xyed, xyed_bs, "
                               "oper_zv) VALUES ('远东物流', 'YDWL', 'K2', '0', 500, '1', ?)"),
                {shop}));
    // The debt comes from one earlier sale of 1000 with nothing in its other amount columns, which
    // puts the customer 500 over the limit.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, "
                                   "C_ysf, C_yh, C_ysje, oper_zv) VALUES ('XS-20261101-001', '0', "
                                   "'4', '2026-11-01', '远东物流', 1000, 0, 0, 0, ?)"),
                    {shop}));
    QVERIFY(d->type(QStringLiteral("khmc"), QStringLiteral("远东")));
    QVERIFY(d->key(QStringLiteral("GridEh_khmc"), Qt::Key_Return));
    // A refusal must also empty the customer field; the kinds that don't check keep the chosen
    // name.
    if (creditChecked) {
        QVERIFY(d->expectNotice(settlenotice::overCreditLimit()));
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QString());
    } else {
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("khmc"))->text(), QStringLiteral("远东物流"));
    }

    // Switching to the customer without a limit lets both branches go on with the same steps.
    QVERIFY(chooseCustomer());
    // A return refuses positive quantities, so it adds -1 where the other kinds add 1.
    QVERIFY(addPart(window + QStringLiteral("_add"), QStringLiteral("SCP"),
                    item == u"XS_I" ? QStringLiteral("-1") : QStringLiteral("1")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->window(window + QStringLiteral("_js")));
    auto *fkfs = d->find<QComboBox>(QStringLiteral("fkfs"));
    QStringList offered;
    for (int i = 0; i < fkfs->count(); ++i)
        offered << fkfs->itemText(i);
    // Comparing whole lists also fixes the order in which the methods are offered.
    QCOMPARE(offered, methods);
    // With only the on-account method on offer, the settlement proposes no payment.
    if (item == u"XS_C")
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("bcfk"))->text(), QStringLiteral("0.00"));
    // The settlement is left without saving; what it books is covered by the other two tests.
    QVERIFY(d->key(window + QStringLiteral("_js"), Qt::Key_Escape));
}

SHOP_DB_TEST_MAIN(TestSalesDocuments)
#include "tst_salesdocuments.moc"
