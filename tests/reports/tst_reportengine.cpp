/*
 * Builds templates and datasets in memory and checks them at four stages: JSON read and written,
 * placeholder and number formatting, page layout, and finished PDF output. The small builders
 * below feed several tests, so a change to their values shifts expected texts and sums elsewhere.
 * Layout tests compare the texts placed on each page, while PDF tests render to a temporary folder
 * and read the text back. The last test drives the preview widget through its buttons, so it
 * covers paging and export together.
 */
#include "PdfText.h"
#include "RecordingMessageHook.h"
#include "ReportData.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "TemplateParts.h"
#include "TestDb.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using report::test::makeBand;
using report::test::textItem;

// The template file format, the text evaluator and the page layout, without a database.
class TestReportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripIsIdentical();
    void fileIsSortedAndIndentedByTwo();
    void unknownKeysAreIgnored();
    // QtTest calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added, so the two names must stay matched.
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
    void formats_data();
    void formats();
    void textsEvaluate_data();
    void textsEvaluate();
    void detailFlowsOverPagesWithHeaderFooterAndSummary();
    void summaryMovesToANewPageWhenItDoesNotFit();
    void autoColumnsPrintVisibleColumnsInOrder();
    void emptyTemplateIsOneBlankPage();
    void previewShowsPagesAndExportsPdf();

private:
    // Shared by the tests that write files and deleted with its contents when the test object is
    // destroyed. Tests use different file names in it, except that the rows of
    // brokenFilesAreRefused overwrite one file.
    QTemporaryDir m_dir;
};

namespace {

// Gives the template tests two bands that between them set a text item, a line item, a font, a
// format, a frame and automatic columns. roundTripIsIdentical repeats several of these values,
// such as the font size 16 and the left margin 12.5, so change both places together.
Template sample()
{
    Template t;
    t.name = QStringLiteral("sample");
    t.title = QStringLiteral("样例");
    t.pageSize = QStringLiteral("A5");
    t.landscape = true;
    t.marginLeft = 12.5;
    t.font.size = 9;
    Band title;
    title.kind = Band::Kind::Title;
    title.height = 15;
    Item text;
    text.text = QStringLiteral("{{zv_title}}");
    text.w = 100;
    text.h = 8;
    text.align = Align::Center;
    text.font = Font{QStringLiteral("Noto Sans CJK SC"), 16, true, false};
    title.items.append(text);
    Item line;
    line.kind = Item::Kind::Line;
    line.y = 10;
    line.w = 100;
    title.items.append(line);
    t.bands.append(title);
    Band detail;
    detail.kind = Band::Kind::Detail;
    detail.dataset = QStringLiteral("FR_DataSet");
    detail.height = 6;
    detail.autoColumns = true;
    Item amount;
    amount.text = QStringLiteral("{{FR_DataSet.xsje}}");
    amount.format = QStringLiteral(",0.00");
    amount.frame = true;
    amount.w = 20;
    amount.h = 6;
    detail.items.append(amount);
    t.bands.append(detail);
    return t;
}

// Row i, counted from 1, holds a padded code, i itself and i * 1.25: row 2 is P002, 2, 2.5. Sums
// are therefore easy to predict, and multiples of 1.25 are exact in binary, so no rounding noise
// reaches the expected texts. The field SL is upper case while templates ask for sl, which makes
// lookups depend on ignoring case.
Dataset numbers(const QString &name, int rows)
{
    Dataset d;
    d.name = name;
    d.fields = {QStringLiteral("pjbm"), QStringLiteral("SL"), QStringLiteral("xsje")};
    for (int i = 1; i <= rows; ++i)
        d.rows.append({QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), double(i), i * 1.25});
    return d;
}

} // namespace

void TestReportEngine::roundTripIsIdentical()
{
    const Template t = sample();
    const QByteArray json = t.toJson();
    auto back = Template::fromJson(json);
    SHOP_VERIFY_OK(back);
    // Equal text alone would not notice a property that toJson leaves out, because both sides
    // would lack it. The checks that follow compare single values with what sample() set, to close
    // that gap.
    QCOMPARE(back->toJson(), json);
    QCOMPARE(back->bands.size(), 2);
    QCOMPARE(back->bands.at(0).items.at(0).font.size, 16.0);
    QCOMPARE(back->bands.at(1).items.at(0).format, QStringLiteral(",0.00"));
    QVERIFY(back->bands.at(1).autoColumns);
    QCOMPARE(back->landscape, true);
    QCOMPARE(back->marginLeft, 12.5);

    // The same comparison through a real file, so save and load must not alter the content either.
    const QString path = m_dir.filePath(QStringLiteral("sample.json"));
    SHOP_VERIFY_OK(t.save(path));
    auto loaded = Template::load(path);
    SHOP_VERIFY_OK(loaded);
    QCOMPARE(loaded->toJson(), json);
}

void TestReportEngine::fileIsSortedAndIndentedByTwo()
{
    const QString json = QString::fromUtf8(sample().toJson());
    // Keys come out alphabetically, which puts bands first. QJsonDocument's own indented output
    // uses four spaces per level, so this exact prefix would fail with it.
    QVERIFY(json.startsWith(QLatin1String("{\n  \"bands\": [\n    {\n")));
    // sample() sets no version, so the writer has to add it by itself.
    QVERIFY(json.contains(QLatin1String("\n  \"formatVersion\": 1,\n")));
    QVERIFY(json.indexOf(QLatin1String("\"landscape\"")) <
            json.indexOf(QLatin1String("\"margins\"")));
    QVERIFY(json.contains(QStringLiteral("\"title\": \"样例\""))); // readable, not escaped
}

void TestReportEngine::unknownKeysAreIgnored()
{
    // The unknown keys colour, extra and z sit at template, band and item level, so each level has
    // to skip what it does not know.
    auto t = Template::fromJson(R"({"formatVersion": 1, "name": "x", "colour": "red",
        "bands": [{"kind": "summary", "height": 5, "extra": 1, "items": [{"text": "a", "z": 3}]}]})");
    SHOP_VERIFY_OK(t);
    QCOMPARE(t->bands.size(), 1);
    QCOMPARE(t->bands.at(0).kind, Band::Kind::Summary);
    QCOMPARE(t->bands.at(0).items.at(0).text, QStringLiteral("a"));
    // The JSON has no page size, so the value comes from the default.
    QCOMPARE(t->pageSize, QStringLiteral("A4"));
}

void TestReportEngine::brokenFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // The colon is missing in the third line of the text, and the message must name that line.
    QTest::newRow("syntax error on line 3")
        << QByteArray("{\n  \"name\": \"x\",\n  \"title\" \"y\"\n}") << QStringLiteral("第 3 行");
    // This is valid JSON, so it passes the parser and must be refused because its top level is an
    // array.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("不是一个模板对象");
    QTest::newRow("newer format") << QByteArray("{\"formatVersion\": 99}")
                                  << QStringLiteral("较新版本");
    QTest::newRow("unknown band kind")
        << QByteArray(R"({"bands": [{"kind": "middle"}]})") << QStringLiteral("【middle】");
    // The message counts items from 1: the bad item has index 0 and is reported as number 1.
    QTest::newRow("unknown alignment")
        << QByteArray(R"({"bands": [{"kind": "title", "items": [{"align": "up"}]}]})")
        << QStringLiteral("第 1 项无效");
}

void TestReportEngine::brokenFilesAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("broken.json"));
    // Each data row reuses this path. Truncating keeps the tail of a longer earlier text out, and
    // closing before the load makes sure the bytes have been flushed.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    f.close();
    auto t = Template::load(path);
    QVERIFY(!t);
    QVERIFY2(t.error().contains(expected), qPrintable(t.error()));
    // Besides the cause, the message must carry the path, so a user can tell which template is
    // broken.
    QVERIFY2(t.error().contains(path), qPrintable(t.error()));
}

void TestReportEngine::formats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << "12.345"
                                  << "0.00"
                                  << "12.35";
    // Rounding to the nearest even digit would give -2 here.
    QTest::newRow("half away from zero") << "-2.5"
                                         << "0"
                                         << "-3";
    QTest::newRow("thousands") << "1234567.891"
                               << ",0.00"
                               << "1,234,567.89";
    // The value rounds to zero, and the sign has to go with it instead of printing -0.00.
    QTest::newRow("no minus zero") << "-0.001"
                                   << "0.00"
                                   << "0.00";
    // Text that is not a number as a whole passes through untouched, even though it contains
    // digits.
    QTest::newRow("text unchanged") << "总数:12"
                                    << "0.00"
                                    << "总数:12";
    QTest::newRow("empty unchanged") << ""
                                     << "0.00"
                                     << "";
    QTest::newRow("no format") << "7.50"
                               << ""
                               << "7.50";
}

void TestReportEngine::formats()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(applyFormat(text, format), expected);
}

void TestReportEngine::textsEvaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The value holds & and <, which have to come out as they are. Mustache-style double braces
    // often escape HTML, and that would spoil printed text.
    QTest::newRow("variable ignores case") << "{{ZV_Title}}-{{zv_title}}"
                                           << "A&B<汽配>-A&B<汽配>";
    QTest::newRow("number without needless decimals") << "{{zv_ssje}}"
                                                      << "1250.5";
    QTest::newRow("current row field, any case") << "{{fr_dataset.PJBM}}/{{FR_DataSet.sl}}"
                                                 << "P002/2";
    QTest::newRow("line and pages") << "{{Line}}|{{Page}}/{{Pages}}"
                                    << "2|3/7";
    QTest::newRow("sum of a field") << "{{#SUM}}FR_DataSet.sl{{/SUM}}"
                                    << "10";
    // A bare field name refers to the dataset in the context: 1.25 + 2.5 + 3.75 + 5 = 12.5. The
    // sum covers all four rows, not just the current one.
    QTest::newRow("sum of the current dataset") << "{{#sum}}xsje{{/sum}}"
                                                << "12.5";
    QTest::newRow("sum of another dataset") << "{{#SUM}}other.SL{{/SUM}}"
                                            << "3";
    QTest::newRow("count") << "{{#COUNT}}FR_DataSet{{/COUNT}}+{{#COUNT}}other{{/COUNT}}"
                           << "4+2";
    // The square brackets are literal text that makes the empty result visible.
    QTest::newRow("unknown names are empty") << "[{{zv_none}}{{nothing.x}}]"
                                             << "[]";
    // The # section prints when the variable has a value, the ^ section when it has none.
    QTest::newRow("section over a variable")
        << "{{#zv_title}}有{{/zv_title}}{{^zv_none}}无{{/zv_none}}"
        << "有无";
    QTest::newRow("plain text") << "客户签字:"
                                << "客户签字:";
    // The section is never closed. The lone [ is a marker for textsEvaluate, which then checks
    // only how the result starts and that more follows, so the wording of the error may change
    // freely.
    QTest::newRow("broken text shows why") << "{{#SUM}}x"
                                           << "[";
}

void TestReportEngine::textsEvaluate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Input in;
    in.setVariable(QStringLiteral("zv_TITLE"), QStringLiteral("A&B<汽配>"));
    in.setVariable(QStringLiteral("zv_ssje"), 1250.5);
    in.addDataset(numbers(QStringLiteral("FR_DataSet"), 4));
    in.addDataset(numbers(QStringLiteral("other"), 2));
    TextContext c;
    c.dataset = in.dataset(QStringLiteral("fr_dataset"));
    // Rows count from 0, so this is the second row, P002. The line number is a separate value that
    // the caller supplies.
    c.row = 1;
    c.line = 2;
    c.page = 3;
    c.pages = 7;
    const QString result = evaluate(text, in, c);
    if (expected == QLatin1String("["))
        QVERIFY2(result.startsWith(expected) && result.size() > 2, qPrintable(result));
    else
        QCOMPARE(result, expected);
}

// Pages are checked by the order of their texts: title, header, rows, summary, footer. After 23
// and 25 rows, 12 are left for page 3, which take 120 mm and leave room for the summary.
void TestReportEngine::detailFlowsOverPagesWithHeaderFooterAndSummary()
{
    Template t;
    t.bands = {makeBand(Band::Kind::Title, 20, {textItem(QStringLiteral("TITLE"), 0, 50)}),
               makeBand(Band::Kind::PageHeader, 10,
                        {textItem(QStringLiteral("HEAD {{Page}}/{{Pages}}"), 0, 50)}),
               makeBand(Band::Kind::Detail, 10,
                        {textItem(QStringLiteral("{{Line}} {{FR_DataSet.pjbm}}"), 0, 50)}),
               makeBand(Band::Kind::PageFooter, 10, {textItem(QStringLiteral("FOOT"), 0, 50)}),
               makeBand(Band::Kind::Summary, 10,
                        {textItem(QStringLiteral("{{#SUM}}FR_DataSet.sl{{/SUM}}"), 0, 50)})};
    Input in;
    in.addDataset(numbers(QStringLiteral("FR_DataSet"), 60));
    // A4: 297 mm high, 10 mm margins and a 10 mm footer leave 267 mm. Page 1 has 237 mm for
    // rows after title and header (23 rows), the others 257 mm (25 rows).
    ReportLayout layout(t, in);
    QCOMPARE(layout.pageCount(), 3);
    const QStringList first = layout.pageTexts(0);
    QCOMPARE(first.first(), QStringLiteral("TITLE"));
    // The first page already shows the total, so {{Pages}} must be resolved with the page count of
    // the finished layout.
    QCOMPARE(first.at(1), QStringLiteral("HEAD 1/3"));
    QCOMPARE(first.at(2), QStringLiteral("1 P001"));
    // Title and header take indexes 0 and 1, so row 23 is at index 24 and is the last that fits:
    // 23 rows use 230 of 237 mm.
    QCOMPARE(first.at(24), QStringLiteral("23 P023"));
    QCOMPARE(first.last(), QStringLiteral("FOOT"));
    const QStringList second = layout.pageTexts(1);
    // The title band belongs to the first page only, while the header repeats.
    QCOMPARE(second.first(), QStringLiteral("HEAD 2/3"));
    QCOMPARE(second.at(1), QStringLiteral("24 P024"));
    QCOMPARE(second.size(), 1 + 25 + 1);
    const QStringList third = layout.pageTexts(2);
    QCOMPARE(third.first(), QStringLiteral("HEAD 3/3"));
    QCOMPARE(third.at(third.size() - 3), QStringLiteral("60 P060"));
    QCOMPARE(third.at(third.size() - 2), QStringLiteral("1830")); // 1 + 2 + ... + 60
    QCOMPARE(third.last(), QStringLiteral("FOOT"));
    // The footer sits at the bottom of every page.
    for (int p = 0; p < layout.pageCount(); ++p)
        QCOMPARE(layout.page(p).last().y, 297.0 - 10 - 10);
}

void TestReportEngine::summaryMovesToANewPageWhenItDoesNotFit()
{
    Template t;
    t.bands = {makeBand(Band::Kind::PageHeader, 10, {textItem(QStringLiteral("HEAD"), 0, 50)}),
               makeBand(Band::Kind::Detail, 10, {textItem(QStringLiteral("{{Line}}"), 0, 50)}),
               makeBand(Band::Kind::Summary, 30, {textItem(QStringLiteral("SUMMARY"), 0, 50)})};
    Input in;
    in.addDataset(
        numbers(QStringLiteral("rows"), 26)); // 267 mm after the header: 26 rows, 7 mm left
    ReportLayout layout(t, in);
    QCOMPARE(layout.pageCount(), 2);
    // The moved summary gets a full page of its own, including the repeated header, although no
    // detail rows are left.
    QCOMPARE(layout.pageTexts(1), (QStringList{QStringLiteral("HEAD"), QStringLiteral("SUMMARY")}));
}

void TestReportEngine::autoColumnsPrintVisibleColumnsInOrder()
{
    Template t;
    Band header = makeBand(Band::Kind::PageHeader, 8, {textItem(QStringLiteral("序号"), 0, 10)});
    header.autoColumns = true;
    Band detail = makeBand(Band::Kind::Detail, 8, {textItem(QStringLiteral("{{Line}}"), 0, 10)});
    detail.autoColumns = true;
    t.bands = {header, detail};
    Dataset d = numbers(QStringLiteral("FR_DataSet_qd"), 2);
    // Titles, formats and widths follow the order of the fields, while columns selects and orders
    // by name. So xsje, the third field, prints first with the third title and the format 0.00,
    // turning 2.5 into 2.50.
    d.titles = {QStringLiteral("配件编码"), QStringLiteral("数量"), QStringLiteral("金额")};
    d.formats = {QString(), QString(), QStringLiteral("0.00")};
    d.widths = {30, 10, 20};
    d.columns = {QStringLiteral("xsje"), QStringLiteral("pjbm")}; // sl hidden, order changed
    Input in;
    in.addDataset(d);
    ReportLayout layout(t, in);
    QCOMPARE(
        layout.pageTexts(0),
        (QStringList{QStringLiteral("序号"), QStringLiteral("金额"), QStringLiteral("配件编码"),
                     QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("P001"),
                     QStringLiteral("2"), QStringLiteral("2.50"), QStringLiteral("P002")}));
    // The cells fill the width after the band's own items, in proportion to the widths.
    const QString path = m_dir.filePath(QStringLiteral("columns.pdf"));
    SHOP_VERIFY_OK(render_pdf(t, in, path));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("金额")) && text.contains(QStringLiteral("P002")),
             qPrintable(text));
    // The title of the hidden column must be missing from the PDF as well, not just from the
    // layout.
    QVERIFY(!text.contains(QStringLiteral("数量")));
}

// With no bands and no data the page count must still be 1, in the layout and in the PDF alike.
void TestReportEngine::emptyTemplateIsOneBlankPage()
{
    ReportLayout layout(Template{}, Input{});
    QCOMPARE(layout.pageCount(), 1);
    QVERIFY(layout.pageTexts(0).isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
    SHOP_VERIFY_OK(render_pdf(Template{}, Input{}, path));
    QCOMPARE(pdfPages(path).size(), 1);
}

void TestReportEngine::previewShowsPagesAndExportsPdf()
{
    Template t;
    t.name = QStringLiteral("xsqd");
    t.bands = {
        makeBand(Band::Kind::PageHeader, 10, {textItem(QStringLiteral("第{{Page}}页"), 0, 50)}),
        makeBand(Band::Kind::Detail, 10, {textItem(QStringLiteral("{{FR_DataSet.pjbm}}"), 0, 50)})};
    Input in;
    in.addDataset(numbers(QStringLiteral("FR_DataSet"), 60));
    ReportPreview preview(t, in);
    // Without a footer, 267 mm remain under the header, which holds 26 rows. The 60 rows split
    // into 26, 26 and 8.
    QCOMPARE(preview.layout().pageCount(), 3);
    auto *pageLabel = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
    QCOMPARE(pageLabel->text(), QStringLiteral("第 1/3 页"));
    preview.findChild<QPushButton *>(QStringLiteral("But_next"))->click();
    // currentPage counts from 0, while the label counts from 1.
    QCOMPARE(preview.currentPage(), 1);
    // A page past the end is clamped to the last one, index 2, where the next button has to be
    // disabled.
    preview.showPage(10);
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!preview.findChild<QPushButton *>(QStringLiteral("But_next"))->isEnabled());
    // The zoom is changed before the export, so the page count checked below must not depend on
    // it.
    preview.setZoom(2.0);

    const QString path = m_dir.filePath(QStringLiteral("exported"));
    RecordingMessageHook hook;
    // The file name has to be prepared before the click, because the export asks for it while the
    // click is being handled. It has no extension, and the export is expected to add .pdf.
    hook.prepareSaveFile(path, 1);
    preview.findChild<QPushButton *>(QStringLiteral("But_pdf"))->click();
    const QStringList pages = pdfPages(path + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), 3);
    QVERIFY(pages.at(2).contains(QStringLiteral("第3页")));
    QVERIFY(pages.at(2).contains(QStringLiteral("P060")));
    // A successful export must not open a message box.
    QVERIFY(hook.boxes().isEmpty());
}

// The widget test needs an application object, which this macro creates before it runs the slots.
// The moc include is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
