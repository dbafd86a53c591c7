/*
 * Runs the print procedures against a test database and reads the result back from PDF files, so
 * no real printer is needed. One KitSession with two sales documents serves all tests; init()
 * resets the print parameters, the printer factory and the xsd template before each one, because
 * tests change them. A print call goes through the settings, the document's data, the template and
 * then the printer or preview, and reports a PrintOutcome. Tests check that outcome together with
 * the PDF text, the port file and the recorded message boxes, since a print that does nothing must
 * also leave no trace.
 */
#include "FooterGrid.h"
#include "KitSession.h"
#include "PdfText.h"
#include "PrintJobs.h"
#include "RecordingMessageHook.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "Sql.h"
#include "SystemParameters.h"
#include "TemplateParts.h"
#include "TestDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using report::test::makeBand;
using report::test::textItem;

// The print procedures: document and list prints through the report engine into PDF files,
// the paper-back commands, the print settings, templates in the working folder and failures.
class TestPrinting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void kindNames_data();
    void kindNames();
    void salesDocumentPrintsEverything();
    void returnAndFinancePrints();
    void purchaseDocumentPrints();
    void paperBackCommandsGoToThePort();
    void unopenablePortStopsThePrint();
    void printingOffDoesNothing();
    void previewOpensInsteadOfPrinting();
    void noPrinterShowsTheFailure();
    void missingTemplatePrintsAnEmptyReport();
    void brokenTemplateShowsTheFailure();
    void changedTemplateIsUsedByTheNextPrint();
    void listOverSeveralPages();
    void emptyOrClosedListPrintsNothing();
    void stocktakeVariables();
    void shippedTemplatesAreInstalledWithoutOverwriting();

private:
    void setParam(const QString &name, const QString &value);
    void insertSalesDocument(const QString &number);
    void writeTemplate(const QString &name, const Template &t);
    // Reads the current test's PDF and is empty when there is none, so checks for missing text
    // mean something only next to a check that the print succeeded.
    QString printed() { return pdfText(m_pdf); }

    // Shared by all tests, so database rows inserted by one test stay visible to those that
    // follow.
    std::unique_ptr<KitSession> m_kit;
    QTemporaryDir m_out;
    // Both paths are set by init() from the name of the running test, so the output of one test
    // can't be mistaken for another's.
    QString m_pdf;
    QString m_port;
};

namespace {

// A sales document layout like the shipped one, small enough to read back line by line.
Template documentTemplate()
{
    // The item positions are filled in after the bands are built, because textItem() sets x and
    // the width but leaves y alone. The empty second item in the title band holds index 1 until it
    // is assigned below, which keeps the following items at 2 to 4.
    Template t;
    t.name = QStringLiteral("xsd");
    t.bands = {
        makeBand(Band::Kind::Title, 28,
                 {textItem(QStringLiteral("{{zv_title}}"), 0, 190),
                  {},
                  textItem(QStringLiteral("客户名称:{{zv_khmc}}"), 0, 90),
                  textItem(QStringLiteral("业务单号:{{zv_code}}"), 100, 90),
                  textItem(QStringLiteral("业务日期:{{zv_date}} {{zv_time}}"), 0, 90)}),
        makeBand(Band::Kind::PageHeader, 7,
                 {textItem(QStringLiteral("序号 配件编码 配件名称 数量 单价 金额"), 0, 190)}),
        makeBand(
            Band::Kind::Detail, 7,
            {textItem(QStringLiteral("{{Line}}"), 0, 10),
             textItem(QStringLiteral("{{FR_DataSet.pjbm}}"), 12, 30),
             textItem(QStringLiteral("{{FR_DataSet.pjmc}}"), 44, 50),
             textItem(QStringLiteral("{{FR_DataSet.sl}}"), 96, 15),
             textItem(QStringLiteral("{{FR_DataSet.xsdj}}"), 113, 25, QStringLiteral("0.00")),
             textItem(QStringLiteral("{{FR_DataSet.xsje}}"), 140, 30, QStringLiteral("0.00"))}),
        makeBand(Band::Kind::Summary, 14,
                 {textItem(QStringLiteral("大写:{{zv_ssje_dx}}"), 0, 120),
                  textItem(QStringLiteral("总数:{{#SUM}}FR_DataSet.sl{{/SUM}}"), 122, 30),
                  textItem(QStringLiteral("{{zv_ssje}}"), 155, 35, QStringLiteral("0.00"))}),
    };
    t.bands[0].items[1] = textItem(QStringLiteral("{{zv_codename}}"), 0, 190);
    t.bands[0].items[1].y = 7;
    // Items 2 and 3 share the line at 14 mm, side by side from x 0 and x 100, and item 4 goes to
    // 21 mm. With a height of 6 mm the last one ends at 27, inside the 28 mm band.
    for (int i = 2; i < 5; ++i)
        t.bands[0].items[i].y = i < 4 ? 14 : 21;
    return t;
}

// A printer that writes a PDF to the given path. The caller owns it, and the print procedures can
// use it like any other QPrinter.
std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    return p;
}

// Considers visible windows only, because a preview that was closed but not yet deleted can still
// be in the list of top-level widgets. Returns null when none is open.
ReportPreview *openPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

void TestPrinting::initTestCase()
{
    m_kit = std::make_unique<KitSession>();
    SHOP_VERIFY_OK(m_kit->status());
    SHOP_VERIFY_OK(sql::exec(
        m_kit->db(),
        QStringLiteral("INSERT INTO CompanyInfo (gsmc, gsdz, gsdh, gscz, zjxx, oper_zv) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("华北汽配商行"), QStringLiteral("北京市丰台区"), QStringLiteral("010-1234"),
         QStringLiteral("010-5678"), QStringLiteral("谢谢惠顾"), m_kit->globals().ShopCode}));
    // Has to run after the insert above: it reads the company row into the globals, from which the
    // prints take their heading.
    SHOP_VERIFY_OK(load_global_values(m_kit->session()));
    QCOMPARE(m_kit->globals().company.value(QStringLiteral("gsmc")),
             QStringLiteral("华北汽配商行"));
    // Two documents with equal content; only the prefixes XS and XT differ, and they decide
    // whether the print is headed as a sale or a return.
    insertSalesDocument(QStringLiteral("XS20261215001"));
    insertSalesDocument(QStringLiteral("XT20261215001"));
}

// Restores everything a test may have changed, as the session outlives the single test. The
// baseline is printing on, direct output instead of a preview, no paper-back commands, and three
// of them once they are switched on.
void TestPrinting::init()
{
    m_pdf = m_out.filePath(
        QStringLiteral("%1.pdf").arg(QString::fromLatin1(QTest::currentTestFunction())));
    m_port = m_out.filePath(
        QStringLiteral("%1.port").arg(QString::fromLatin1(QTest::currentTestFunction())));
    // A PDF left from before would let a test that prints nothing appear to have printed.
    QFile::remove(m_pdf);
    setParam(QStringLiteral("print_dyys"), QStringLiteral("1"));
    setParam(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    setParam(QStringLiteral("xs_print_tz"), QStringLiteral("0"));
    setParam(QStringLiteral("print_dydk"), m_port);
    setParam(QStringLiteral("print_tzhs"), QStringLiteral("3"));
    // The factory captures a copy of the path, so it doesn't depend on this object or on a later
    // change of m_pdf.
    const QString pdf = m_pdf;
    setPrinterFactory([pdf] { return pdfPrinter(pdf); });
    // Written again each time because some tests delete, break or extend this template.
    writeTemplate(QStringLiteral("xsd"), documentTemplate());
}

// Removes the factory that points at this test's PDF and closes a preview the test left open,
// which being modal would otherwise block input to later windows.
void TestPrinting::cleanup()
{
    setPrinterFactory({});
    if (ReportPreview *p = openPreview())
        p->reject();
    QCoreApplication::processEvents();
}

// Changes the value in memory only; the database is not touched, so init() can undo it by setting
// the value again.
void TestPrinting::setParam(const QString &name, const QString &value)
{
    m_kit->globals().parameters.insert(name, value);
}

// Writes one document header with three lines for this shop, plus one line with the same number
// for another shop. That extra line has quantity 1, so a print that forgot to filter by shop would
// show a total of 17 instead of 16.
void TestPrinting::insertSalesDocument(const QString &number)
{
    const QString shop = m_kit->globals().ShopCode;
    // Billed at kddj, sold at xsdj; freight 10, discount 2.
    SHOP_VERIFY_OK(sql::exec(
        m_kit->db(),
        QStringLiteral("INSERT INTO Sales (zvcode, zvdate, zvtime, khmc, lxdh, fkfs, fplx, zdy, "
                       "C_kdje, C_xsje, C_ysf, C_ysf_kd, C_yh, C_yh_kd, C_jkje, oper_zv) "
                       "VALUES (?, '2026-12-05', '09:05:07', '张三汽修厂', '13900000000', '现金', "
                       "'普通发票', '李四', 1300, 1140, 10, 10, 2, 2, 500, ?)"),
        {number, shop}));
    // The order is code, name, quantity, xsdj, kddj. The lines add up to 1120 at kddj and 1000 at
    // xsdj, while the header holds 1300 and 1140, so a printed total shows whether it was taken
    // from the header or summed from the lines.
    const QList<QVariantList> lines = {
        {QStringLiteral("PJ-001"), QStringLiteral("机油滤清器"), 2, 50, 60},
        {QStringLiteral("PJ-002"), QStringLiteral("刹车片"), 4, 200, 220},
        {QStringLiteral("PJ-003"), QStringLiteral("火花塞"), 10, 10, 12},
    };
    for (const QVariantList &l : lines)
        SHOP_VERIFY_OK(sql::exec(
            m_kit->db(),
            QStringLiteral(
                "INSERT INTO SalesList (zvcode, pjbm, pjmc, cd, dw, sl, xsdj, kddj, hw, oper_zv) "
                "VALUES (?, ?, ?, '广州', '个', ?, ?, ?, 'A-01', ?)"),
            {number, l.at(0), l.at(1), l.at(2), l.at(3), l.at(4), shop}));
    // Another shop's document may carry the same number: its lines are never printed here.
    SHOP_VERIFY_OK(sql::exec(
        m_kit->db(),
        QStringLiteral("INSERT INTO SalesList (zvcode, pjbm, pjmc, sl, xsdj, kddj, oper_zv) "
                       "VALUES (?, 'PJ-999', '别店配件', 1, 999, 999, 'other')"),
        {number}));
}

// Saves under the path that template_path() gives for the name, which is where the print
// procedures look for it.
void TestPrinting::writeTemplate(const QString &name, const Template &t)
{
    SHOP_VERIFY_OK(t.save(template_path(m_kit->session(), name)));
}

// The first two letters of the number select the name. On the sales side the finance variant puts
// 财务 before the final 单; on the purchase side both variants have the same name.
void TestPrinting::kindNames_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("finance");
    QTest::newRow("quotation") << "BJ001" << false << "报价单"
                               << "报价财务单";
    QTest::newRow("transfer out") << "DB001" << false << "销售调拨单"
                                  << "销售调拨财务单";
    QTest::newRow("return") << "XT001" << false << "销售退货单"
                            << "销售退货财务单";
    QTest::newRow("pre-sale") << "YS001" << false << "预售单"
                              << "预售财务单";
    QTest::newRow("sale") << "XS001" << false << "销售单"
                          << "销售财务单";
    QTest::newRow("order") << "DH001" << true << "订货单"
                           << "订货单";
    QTest::newRow("transfer in") << "RD001" << true << "入库调拨单"
                                 << "入库调拨单";
    QTest::newRow("purchase return") << "RT001" << true << "入库退货单"
                                     << "入库退货单";
    QTest::newRow("receipt") << "RK001" << true << "入库单"
                             << "入库单";
}

void TestPrinting::kindNames()
{
    QFETCH(QString, number);
    QFETCH(bool, purchase);
    QFETCH(QString, document);
    QFETCH(QString, finance);
    const DocumentSide side = purchase ? DocumentSide::Purchase : DocumentSide::Sales;
    QCOMPARE(document_kind_name(number, side, false), document);
    QCOMPARE(document_kind_name(number, side, true), finance);
}

// The false argument asks for the customer's version, in which the xsdj and xsje fields of the
// template carry the billed price kddj: 2 x 60 = 120.00 and 4 x 220 = 880.00. The time 09:05:07
// prints without its leading zero, and the quantities 2 + 4 + 10 give 16.
void TestPrinting::salesDocumentPrintsEverything()
{
    RecordingMessageHook hook;
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Printed);
    QVERIFY(hook.boxes().isEmpty());
    const QString out = printed();
    // 1300 billed + 10 freight - 2 discount
    for (const QString &expected :
         {QStringLiteral("华北汽配商行"), QStringLiteral("销售单"),
          QStringLiteral("客户名称:张三汽修厂"), QStringLiteral("业务单号:XS20261215001"),
          QStringLiteral("业务日期:2026.12.05 9:05:07"), QStringLiteral("PJ-001"),
          QStringLiteral("机油滤清器"), QStringLiteral("120.00"), QStringLiteral("PJ-002"),
          QStringLiteral("刹车片"), QStringLiteral("880.00"), QStringLiteral("PJ-003"),
          QStringLiteral("火花塞"), QStringLiteral("12.00"), QStringLiteral("壹仟叁佰零捌圆整"),
          QStringLiteral("总数:16"), QStringLiteral("1308.00")})
        QVERIFY2(out.contains(expected),
                 qPrintable(expected + QStringLiteral(" missing in:\n") + out));
    // The finance title must not slip into the customer's version.
    QVERIFY(!out.contains(QStringLiteral("销售财务单")));
    QVERIFY(!QFileInfo::exists(m_port)); // no paper-back commands unless asked for
}

// The first print checks the heading that the XT prefix produces; the second repeats the sale with
// the finance flag, which switches lines and total to the actual prices.
void TestPrinting::returnAndFinancePrints()
{
    RecordingMessageHook hook;
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XT20261215001"),
                            false),
             PrintOutcome::Printed);
    QVERIFY(printed().contains(QStringLiteral("销售退货单")));

    // Both prints go to the same path, so the first PDF is removed to make sure the text read next
    // comes from the second print.
    QFile::remove(m_pdf);
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            true),
             PrintOutcome::Printed);
    const QString out = printed();
    // Actual prices 50, 200, 10; settled total 1140 + 10 - 2.
    for (const QString &expected :
         {QStringLiteral("销售财务单"), QStringLiteral("100.00"), QStringLiteral("800.00"),
          QStringLiteral("1148.00"), QStringLiteral("壹仟壹佰肆拾捌圆整")})
        QVERIFY2(out.contains(expected),
                 qPrintable(expected + QStringLiteral(" missing in:\n") + out));
    // 880.00 and 1308.00 are the billed line amount and total for the same document; finding
    // either would mean that the two price sets were mixed.
    QVERIFY(!out.contains(QStringLiteral("880.00")));
    QVERIFY(!out.contains(QStringLiteral("1308.00")));
    QVERIFY(hook.boxes().isEmpty());
}

// Checks the print input directly, without producing a PDF. The total is 300 + 5 - 1 = 304, and
// the line amount jhje is worked out from 3 x 100.
void TestPrinting::purchaseDocumentPrints()
{
    const QString shop = m_kit->globals().ShopCode;
    SHOP_VERIFY_OK(sql::exec(m_kit->db(),
                             QStringLiteral("INSERT INTO Storage (zvcode, zvdate, zvtime, gysmc, "
                                            "dh, pjje, yf_je, yh_je, bcfk, oper_zv) "
                                            "VALUES ('RT20261215009', '2026-12-06', '14:00:00', "
                                            "'广州配件厂', '020-888', 300, 5, 1, 0, ?)"),
                             {shop}));
    SHOP_VERIFY_OK(
        sql::exec(m_kit->db(),
                  QStringLiteral("INSERT INTO StorageList (zvcode, pjbm, pjmc, sl, jhdj, oper_zv) "
                                 "VALUES ('RT20261215009', 'PJ-009', '水泵', 3, 100, ?)"),
                  {shop}));
    auto in = document_print_input(m_kit->session(), DocumentSide::Purchase,
                                   QStringLiteral("RT20261215009"), false);
    SHOP_VERIFY_OK(in);
    // The name is asked for in capitals while templates write it in small letters, so variable
    // lookup has to ignore case.
    QCOMPARE(in->variable(QStringLiteral("ZV_CODENAME")).toString(), QStringLiteral("入库退货单"));
    // Purchase documents reuse the sales variable names: the supplier's name and phone arrive in
    // zv_khmc and zv_lxdh, so one set of placeholders serves both sides.
    QCOMPARE(in->variable(QStringLiteral("zv_khmc")).toString(), QStringLiteral("广州配件厂"));
    QCOMPARE(in->variable(QStringLiteral("zv_lxdh")).toString(), QStringLiteral("020-888"));
    QCOMPARE(in->variable(QStringLiteral("zv_ssje")).toDouble(), 304.0);
    QCOMPARE(in->variable(QStringLiteral("zv_ssje_dx")).toString(), QStringLiteral("叁佰零肆圆整"));
    QCOMPARE(in->variable(QStringLiteral("zv_gsdz")).toString(), QStringLiteral("北京市丰台区"));
    const Dataset *lines = in->dataset(QStringLiteral("FR_DataSet"));
    QVERIFY(lines);
    QCOMPARE(lines->rows.size(), 1);
    QCOMPARE(lines->value(0, QStringLiteral("jhje")).toDouble(), 300.0);
    QCOMPARE(lines->value(0, QStringLiteral("pjmc")).toString(), QStringLiteral("水泵"));
}

// The port is a plain file here, so the bytes sent can be read back. The middle sequence appears
// three times because init() sets print_tzhs to 3.
void TestPrinting::paperBackCommandsGoToThePort()
{
    RecordingMessageHook hook;
    setParam(QStringLiteral("xs_print_tz"), QStringLiteral("1"));
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Printed);
    QFile port(m_port);
    QVERIFY(port.open(QIODevice::ReadOnly));
    QCOMPARE(port.readAll(), QByteArray("\x1b\x40\r\n"
                                        "\x1b\x6a\x32\r\n\x1b\x6a\x32\r\n\x1b\x6a\x32\r\n"
                                        " \r\n"));
    port.close();
    QVERIFY(printed().contains(QStringLiteral("XS20261215001")));

    // A list print sends nothing to the port.
    FooterGrid grid;
    SHOP_VERIFY_OK(
        grid.load(m_kit->db(), QStringLiteral("SELECT zvcode, khmc FROM Sales ORDER BY zvcode")));
    QCOMPARE(print_list(m_kit->session(), QStringLiteral("xsqd"), grid, QStringLiteral("销售清单")),
             PrintOutcome::Printed);
    // The document print left 4 bytes, then 3 times 5, then 3, which makes 22. Anything the list
    // print appended would make the file longer.
    QCOMPARE(QFileInfo(m_port).size(), 4 + 3 * 5 + 3); // unchanged
    QVERIFY(hook.boxes().isEmpty());
}

// The folder in the path is never created, so opening the port fails. The commands are sent before
// the report is rendered, and the failure ends the print: one error box naming the port, and no
// PDF.
void TestPrinting::unopenablePortStopsThePrint()
{
    RecordingMessageHook hook;
    setParam(QStringLiteral("xs_print_tz"), QStringLiteral("1"));
    setParam(QStringLiteral("print_dydk"), m_out.filePath(QStringLiteral("no-such-folder/lp0")));
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Failed);
    QCOMPARE(hook.boxes().size(), 1);
    QVERIFY2(hook.boxes().first().text.contains(QStringLiteral("no-such-folder/lp0")),
             qPrintable(hook.boxes().first().text));
    QCOMPARE(hook.boxes().first().icon, MessageIcon::Error);
    QVERIFY(!QFileInfo::exists(m_pdf));
}

void TestPrinting::printingOffDoesNothing()
{
    RecordingMessageHook hook;
    setParam(QStringLiteral("print_dyys"), QStringLiteral("0"));
    // Paper-back commands are switched on as well, to show that the main print setting wins and
    // the port isn't touched either.
    setParam(QStringLiteral("xs_print_tz"), QStringLiteral("1"));
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Nothing);
    FooterGrid grid;
    // The grid is loaded with rows, so the result Nothing comes from the setting and not from an
    // empty list.
    SHOP_VERIFY_OK(grid.load(m_kit->db(), QStringLiteral("SELECT zvcode FROM Sales")));
    QCOMPARE(print_list(m_kit->session(), QStringLiteral("xsqd"), grid, QString()),
             PrintOutcome::Nothing);
    // And without a current document nothing happens either.
    setParam(QStringLiteral("print_dyys"), QStringLiteral("1"));
    // Printing is on again and the empty number alone stops the print. The checks below cover all
    // three calls, since any of them could have left a file or a message.
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QString(), false),
             PrintOutcome::Nothing);
    QVERIFY(!QFileInfo::exists(m_pdf));
    QVERIFY(!QFileInfo::exists(m_port));
    QVERIFY(hook.boxes().isEmpty());
}

// The call returns while the preview is still open, so the window can be examined here; cleanup()
// closes it.
void TestPrinting::previewOpensInsteadOfPrinting()
{
    RecordingMessageHook hook;
    setParam(QStringLiteral("print_dybgyl"), QStringLiteral("1"));
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Previewed);
    ReportPreview *preview = openPreview();
    QVERIFY(preview);
    QVERIFY(preview->isModal());
    // pageTexts() gives a list, so this compares one complete text item, with the placeholder
    // already filled in, and not a part of the page.
    QVERIFY(preview->layout().pageTexts(0).contains(QStringLiteral("客户名称:张三汽修厂")));
    QVERIFY(!QFileInfo::exists(m_pdf));
    QVERIFY(hook.boxes().isEmpty());
}

void TestPrinting::noPrinterShowsTheFailure()
{
    RecordingMessageHook hook;
    // The factory yields a null printer, which stands for a machine without one. The print has to
    // report this with a single message instead of using the pointer.
    setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Failed);
    QCOMPARE(hook.texts(), QStringList{printer_failure_message()});
    QCOMPARE(printer_failure_message(), QStringLiteral("没有安装打印机或安装打印机驱动错误！"));
}

// A missing template counts as an empty layout, so the print succeeds and shows no message.
void TestPrinting::missingTemplatePrintsAnEmptyReport()
{
    RecordingMessageHook hook;
    QVERIFY(QFile::remove(template_path(m_kit->session(), QStringLiteral("xsd"))));
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Printed);
    // A blank page comes back as a lone form feed, which splits into two empty parts, and the last
    // is dropped: one page. Without a PDF the count would be 0, so this also proves that a file
    // was written.
    QCOMPARE(pdfPages(m_pdf).size(), 1);
    QVERIFY(printed().trimmed().isEmpty());
    QVERIFY(hook.boxes().isEmpty());
}

// Unlike a missing template, one that can't be parsed fails the print. The user sees the general
// printer message, and no PDF is started.
void TestPrinting::brokenTemplateShowsTheFailure()
{
    RecordingMessageHook hook;
    QFile f(template_path(m_kit->session(), QStringLiteral("xsd")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\n  \"bands\": [\n");
    f.close();
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Failed);
    QCOMPARE(hook.texts(), QStringList{printer_failure_message()});
    QVERIFY(!QFileInfo::exists(m_pdf));
}

// Prints, edits the template on disk and prints again within one session, so a template kept in
// memory after the first print would make the last check fail.
void TestPrinting::changedTemplateIsUsedByTheNextPrint()
{
    RecordingMessageHook hook;
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Printed);
    QVERIFY(!printed().contains(QStringLiteral("发货:")));

    auto t = Template::load(template_path(m_kit->session(), QStringLiteral("xsd")));
    SHOP_VERIFY_OK(t);
    t->bands.last().items.append(textItem(QStringLiteral("发货: {{zv_zdy}}"), 0, 60));
    // Places the new text on the second line of the 14 mm summary band, below the items that are
    // already there.
    t->bands.last().items.last().y = 7;
    SHOP_VERIFY_OK(t->save(template_path(m_kit->session(), QStringLiteral("xsd"))));

    QFile::remove(m_pdf);
    QCOMPARE(print_document(m_kit->session(), DocumentSide::Sales, QStringLiteral("XS20261215001"),
                            false),
             PrintOutcome::Printed);
    QVERIFY2(printed().contains(QStringLiteral("发货: 李四")), qPrintable(printed()));
}

// Covers what repeats on each page and what doesn't: the title band comes once, the page header on
// all pages and the summary at the end. Columns are taken from the grid, so the template names no
// list fields except in its totals.
void TestPrinting::listOverSeveralPages()
{
    RecordingMessageHook hook;
    Template t;
    t.name = QStringLiteral("xsqd_qk");
    t.bands = {
        makeBand(Band::Kind::Title, 8, {textItem(QStringLiteral("{{zv_codename}}"), 0, 190)}),
        makeBand(Band::Kind::PageHeader, 14,
                 {textItem(QStringLiteral("{{zv_title}} 第{{Page}}页/共{{Pages}}页"), 0, 190)}),
        makeBand(Band::Kind::Detail, 6, {textItem(QStringLiteral("{{Line}}"), 0, 12)}, true),
        makeBand(Band::Kind::Summary, 8,
                 {textItem(QStringLiteral("合计"), 0, 20),
                  textItem(QStringLiteral("{{#SUM}}FR_DataSet_qd.C_sq{{/SUM}}"), 20, 40,
                           QStringLiteral(",0.00")),
                  textItem(QStringLiteral("笔数:{{#COUNT}}FR_DataSet_qd{{/COUNT}}"), 60, 40)}),
    };
    // The column titles go 8 mm down, under the heading line; 8 + 6 fills the 14 mm band exactly.
    // This item and the Line cell of the detail band are both 12 mm wide, so titles and values
    // start at the same x.
    t.bands[1].items.append(textItem(QStringLiteral("序号"), 0, 12));
    t.bands[1].items.last().y = 8;
    t.bands[1].autoColumns = true; // the column titles after "序号", below the heading
    writeTemplate(QStringLiteral("xsqd_qk"), t);

    FooterGrid grid;
    // The third column is loaded with data but hidden below, to show that the print follows the
    // grid's visible columns. The money format of the last one is expected to carry over to the
    // paper.
    grid.setColumns({GridColumn("zvcode", "业务单号"), GridColumn("khmc", "客户名称"),
                     GridColumn("hidden", "不打印的列"), GridColumn("C_sq", "尚欠金额").money()});
    // The recursive query produces 120 rows without touching a table: XS1001 to XS1120, with
    // amounts from 2.5 to 300.
    SHOP_VERIFY_OK(grid.load(
        m_kit->db(),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
            "SELECT 'XS' || CAST(1000 + i AS VARCHAR(10)) AS zvcode, '客户' || CAST(i AS "
            "VARCHAR(10)) AS khmc, "
            "'x' AS hidden, i * 2.5 AS C_sq FROM n ORDER BY i")));
    grid.setColumnHidden(QStringLiteral("hidden"), true);
    QCOMPARE(grid.rowCount(), 120);

    QCOMPARE(print_list(m_kit->session(), QStringLiteral("xsqd_qk"), grid,
                        QStringLiteral("应收款(欠款)清单")),
             PrintOutcome::Printed);
    const QStringList pages = pdfPages(m_pdf);
    // 120 rows of 6 mm need 720 mm, so the list has to break across pages; at least three are
    // needed to have a middle page as well.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    for (int p = 0; p < pages.size(); ++p) {
        // The total page count is already in the heading of page 1, so the layout has to be
        // complete before the first page is drawn.
        const QString head =
            QStringLiteral("华北汽配商行 第%1页/共%2页").arg(p + 1).arg(pages.size());
        QVERIFY2(pages.at(p).contains(head), qPrintable(pages.at(p)));
        QVERIFY(pages.at(p).contains(QStringLiteral("尚欠金额")));
        QVERIFY(!pages.at(p).contains(QStringLiteral("不打印的列")));
    }
    QVERIFY(pages.first().contains(QStringLiteral("应收款(欠款)清单")));
    QVERIFY(!pages.at(1).contains(QStringLiteral("应收款(欠款)清单")));
    const QString all = pages.join(QString());
    // Looks for the first, a middle and the last row in the joined text, because the page a row
    // falls on depends on the layout.
    for (int i : {1, 57, 120})
        QVERIFY2(all.contains(QStringLiteral("XS%1").arg(1000 + i)),
                 qPrintable(QString::number(i)));
    QVERIFY(all.contains(QStringLiteral("300.00"))); // the last row, in the column's format
    // 2.5 * (1 + ... + 120)
    QVERIFY2(pages.last().contains(QStringLiteral("18,150.00")), qPrintable(pages.last()));
    QVERIFY(pages.last().contains(QStringLiteral("笔数:120")));
    QVERIFY(hook.boxes().isEmpty());
}

// Two different cases give the same result: a grid that was never loaded, and one whose query ran
// but found no rows. Neither shows a message.
void TestPrinting::emptyOrClosedListPrintsNothing()
{
    RecordingMessageHook hook;
    FooterGrid grid;
    QCOMPARE(print_list(m_kit->session(), QStringLiteral("xsqd"), grid, QString()),
             PrintOutcome::Nothing);
    SHOP_VERIFY_OK(grid.load(m_kit->db(), QStringLiteral("SELECT zvcode FROM Sales WHERE 1 = 0")));
    QCOMPARE(print_list(m_kit->session(), QStringLiteral("xsqd"), grid, QString()),
             PrintOutcome::Nothing);
    QVERIFY(!QFileInfo::exists(m_pdf));
    QVERIFY(hook.boxes().isEmpty());
}

// Checks the variables of a stocktake without printing. The time 08:30:00 loses its leading zero,
// as on sales documents.
void TestPrinting::stocktakeVariables()
{
    const QString shop = m_kit->globals().ShopCode;
    SHOP_VERIFY_OK(sql::exec(
        m_kit->db(),
        QStringLiteral(
            "INSERT INTO Stocktaking (zvcode, zvdate, zvtime, pdy, zdy, zg, bz, oper_zv) "
            "VALUES ('PD001', '2026-12-07', '08:30:00', '王五', '李四', '赵六', '年终盘点', ?)"),
        {shop}));
    auto in = stocktake_print_input(m_kit->session(), QStringLiteral("PD001"));
    SHOP_VERIFY_OK(in);
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("zv_title"), QStringLiteral("华北汽配商行")},
        {QStringLiteral("zv_date"), QStringLiteral("2026.12.07")},
        {QStringLiteral("zv_time"), QStringLiteral("8:30:00")},
        {QStringLiteral("zv_code"), QStringLiteral("PD001")},
        {QStringLiteral("zv_pdy"), QStringLiteral("王五")},
        {QStringLiteral("zv_zdy"), QStringLiteral("李四")},
        {QStringLiteral("zv_zg"), QStringLiteral("赵六")},
        {QStringLiteral("zv_bz"), QStringLiteral("年终盘点")}};
    for (const auto &[name, value] : expected)
        QCOMPARE(in->variable(name).toString(), value);
    // No lines were inserted for this stocktake, yet the dataset has to be present so that the
    // template's detail band can refer to it.
    QVERIFY(in->dataset(QStringLiteral("FR_DataSet")));
}

void TestPrinting::shippedTemplatesAreInstalledWithoutOverwriting()
{
    const QStringList shipped =
        QDir(QStringLiteral(":/templates")).entryList({QStringLiteral("*.json")});
    if (shipped.isEmpty())
        QSKIP("no templates are shipped in this build");
    // The installation copied them on first start; every one of them loads.
    for (const QString &file : shipped) {
        const QString path = QDir(m_kit->workFolder()).filePath(QStringLiteral("Print/") + file);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // Files copied out of Qt resources are read-only by default, and the designer could not
        // save to them, so the installation has to make them writable.
        QVERIFY2(QFileInfo(path).isWritable(), qPrintable(path));
    }
    QTemporaryDir folder;
    // Takes the name of a shipped template for a file with other content, to stand for a layout
    // the user has changed.
    const QString mine = folder.filePath(shipped.first());
    QFile f(mine);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("my own layout");
    f.close();
    auto copied = install_shipped_templates(folder.path());
    SHOP_VERIFY_OK(copied);
    // The return value counts the files actually copied, so the one already present is left out. A
    // second run finds them all in place and gives 0.
    QCOMPARE(*copied, shipped.size() - 1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("my own layout"));
    QCOMPARE(*install_shipped_templates(folder.path()), 0);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
SHOP_DB_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
