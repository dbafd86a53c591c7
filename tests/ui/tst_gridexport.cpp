/*
 * Fills a small table, shows it through a single FooterGrid and exports that grid in the different
 * formats, then reads the files back and compares them with one shared set of expected cells. The
 * grid, the database handle and a temporary folder are set up once and shared by the tests, so a
 * test must leave the grid as it found it. Content tests write through exported(), which calls
 * export_grid directly; the dialog tests call grid_export, with RecordingMessageHook standing in
 * for the file chooser and the message box. Readers that don't depend on the exporter (a small CSV
 * parser, FreeXL, unzip, LibreOffice) check the results, and tests that need a missing external
 * program are skipped.
 */
#include "CompoundFile.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "RecordingMessageHook.h"
#include "Sql.h"
#include "TestDb.h"
#include "XlsWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <freexl.h>

// Grid export: every format written and read back, the file-name rule and the dialog flow.
class TestGridExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs initTestCase before the first test and cleanupTestCase after the last one. A
    // slot ending in _data supplies the rows for the test of the same name, which then runs once
    // per row.
    void initTestCase();
    void cleanupTestCase();
    void txtIsTabSeparated();
    void csvQuotesAndMarksUtf8();
    void htmIsEscapedTable();
    void rtfEscapesChinese();
    void xlsReadsBackCellByCell();
    void xlsManyRowsAndLongStringTable();
    void xlsxHoldsNumbersAndTexts();
    void workbooksOpenInSpreadsheetProgram_data();
    void workbooksOpenInSpreadsheetProgram();
    void fileNameRule_data();
    void fileNameRule();
    void exportAsksForFileAndTellsSuccess();
    void cancelDoesNothing();
    void closedOrEmptyGridExportsNothing();
    void failureMessageOnUnwritablePath_data();
    void failureMessageOnUnwritablePath();

private:
    // Writes the shared grid in the given format and returns the file's path, or an empty string
    // if the export failed. Callers check for the empty string before they read.
    QString exported(ExportFormat format);
    QSqlDatabase m_db;
    // Owned by this class: created in initTestCase and deleted in cleanupTestCase.
    FooterGrid *m_grid = nullptr;
    // Removed with its files when the test object goes away. Tests share it, so file names chosen
    // in one test must not collide with names that another test expects to be absent.
    QTemporaryDir m_dir;
};

// The cells a reader should find: the shown columns in the order shown, titles first.
static const QList<QStringList> kExpectedCells = {
    {"业务日期", "客户名称", "尚欠金额", "说明", "数量"},
    {"2024-03-01", "张三汽配", "1200.50", "a,b \"q\"", "2"},
    {"2024-03-02", "Wang & <Co>", "34.08", "line1\nline2", "3"},
    {"2024-03-03", "李四", "", "50%", "5"},
};

// Builds the table and grid that the other tests rely on. A change to the data or to the column
// order here has to be matched in kExpectedCells and in the literal texts of the format tests.
void TestGridExport::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("export"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    SHOP_VERIFY_OK(
        sql::execAll(m_db, {QStringLiteral("CREATE TABLE kit_export (id integer PRIMARY KEY, "
                                           "zvdate text, khmc text, C_sq double precision, "
                                           "sl integer, note text, memo text)")}));
    // Each record carries special cases: quotes and a comma, markup characters and a line break, a
    // null amount, and Chinese text. The amount 34.075 has three decimals, so finding 34.08 in a
    // file shows that the grid's rounded value was exported. The values starting with 隐藏 belong to
    // the hidden column and must not turn up in any file.
    const QList<QVariantList> rows = {
        {1, "2024-03-01", "张三汽配", 1200.5, 2, "隐藏1", "a,b \"q\""},
        {2, "2024-03-02", "Wang & <Co>", 34.075, 3, "隐藏2", "line1\nline2"},
        {3, "2024-03-03", "李四", QVariant(), 5, "隐藏3", "50%"},
    };
    for (const QVariantList &r : rows)
        SHOP_VERIFY_OK(
            sql::exec(m_db, QStringLiteral("INSERT INTO kit_export VALUES (?,?,?,?,?,?,?)"), r));
    m_grid = new FooterGrid;
    // The footer settings (total, count, sum) add no line to the expected output, which holds the
    // titles and three records only.
    m_grid->setColumns({
        GridColumn("zvdate", "业务日期").total(),
        GridColumn("khmc", "客户名称", 20).count(),
        GridColumn("C_sq", "尚欠金额").money().sum(),
        GridColumn("sl", "数量", 6).sum(),
        GridColumn("note", "备注").hidden(),
        GridColumn("memo", "说明", 12),
    });
    // Positions count from zero and include the hidden column, so memo goes from 5 to 3 and the
    // shown order becomes date, customer, amount, memo, quantity. This makes the export follow the
    // moved order and not the order of the query.
    m_grid->moveColumn(5, 3); // "说明" before "数量"
    SHOP_VERIFY_OK(m_grid->load(m_db, QStringLiteral("SELECT * FROM kit_export ORDER BY id")));
}

void TestGridExport::cleanupTestCase()
{
    delete m_grid;
    // QSqlDatabase is a shared handle to a connection. Assigning an empty one gives up this copy,
    // which would otherwise still count as a user of the connection when it is removed.
    m_db = QSqlDatabase();
}

QString TestGridExport::exported(ExportFormat format)
{
    // The extension comes without a dot, giving for example grid.csv. Tests that export the same
    // format use the same path.
    const QString path = m_dir.filePath(QStringLiteral("grid.") + export_extension(format));
    const Status s = export_grid(*m_grid, path, format);
    if (!s.ok())
        qWarning("%s", qPrintable(s.error()));
    return s.ok() ? path : QString();
}

// A file that can't be opened reads as empty, so the caller's comparison fails and reports it.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small CSV reader (quotes, doubled quotes, line breaks inside quotes).
static QList<QStringList> parseCsv(QString text)
{
    // A byte order mark left in place would become part of the first title and spoil the
    // comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing quote. For "a,b ""q""" the
            // first quote opens the field, the comma is kept as text, each pair adds one quote and
            // the last single quote closes it, which gives a,b "q".
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r') {
            // Outside quotes a carriage return is dropped and the line feed ends the row, so both
            // CRLF and LF files parse. Inside quotes both characters are kept as data.
            continue;
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Takes a last row that has no line break after it. After a final line break both field and
    // row are empty, so no extra empty row is added.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// This format has no quoting, so a line break inside a cell would split the record; the expected
// text has a space in its place. Quotes and commas stay as they are, and the null amount leaves
// two tabs in a row.
void TestGridExport::txtIsTabSeparated()
{
    const QString path = exported(ExportFormat::Txt);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QString::fromUtf8(readAll(path)),
             QStringLiteral("业务日期\t客户名称\t尚欠金额\t说明\t数量\r\n"
                            "2024-03-01\t张三汽配\t1200.50\ta,b \"q\"\t2\r\n"
                            "2024-03-02\tWang & <Co>\t34.08\tline1 line2\t3\r\n"
                            "2024-03-03\t李四\t\t50%\t5\r\n"));
}

void TestGridExport::csvQuotesAndMarksUtf8()
{
    const QString path = exported(ExportFormat::Csv);
    QVERIFY(!path.isEmpty());
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The mark's three bytes are skipped before the exact comparison. Rows end in CRLF, while the
    // line feed inside the quoted memo stays a single line feed.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             QStringLiteral("业务日期,客户名称,尚欠金额,说明,数量\r\n"
                            "2024-03-01,张三汽配,1200.50,\"a,b \"\"q\"\"\",2\r\n"
                            "2024-03-02,Wang & <Co>,34.08,\"line1\nline2\",3\r\n"
                            "2024-03-03,李四,,50%,5\r\n"));
    QCOMPARE(parseCsv(QString::fromUtf8(bytes)), kExpectedCells);
}

void TestGridExport::htmIsEscapedTable()
{
    const QString path = exported(ExportFormat::Htm);
    QVERIFY(!path.isEmpty());
    const QString html = QString::fromUtf8(readAll(path));
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(html.contains(QStringLiteral(
        "<tr><th>业务日期</th><th>客户名称</th><th>尚欠金额</th><th>说明</th><th>数量</th></tr>")));
    QVERIFY(html.contains(
        QStringLiteral("<td>Wang &amp; &lt;Co&gt;</td><td align=\"right\">34.08</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>a,b &quot;q&quot;</td>")));
    // One title row and three records.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
    QVERIFY(!html.contains(QStringLiteral("隐藏")));
}

void TestGridExport::rtfEscapesChinese()
{
    const QString path = exported(ExportFormat::Rtf);
    QVERIFY(!path.isEmpty());
    const QByteArray rtf = readAll(path);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    // The cast matters where char is signed: byte 0xE5 would be -27 there and would pass the
    // comparison with 0x80.
    for (const char c : rtf)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "RTF must be plain ASCII");
    // 张 U+5F20 and 配 U+914D (above 0x7FFF: written as a negative number).
    QVERIFY(rtf.contains("\\u24352?\\u19977?\\u27773?\\u-28339?"));
    QVERIFY(rtf.contains("1200.50\\cell"));
    QVERIFY(rtf.contains("line1\\line line2"));
    QCOMPARE(rtf.count("\\row"), 4);
    // Escaped braces are text and don't open or close a group, so they are subtracted before the
    // two counts are compared.
    QCOMPARE(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    // The hidden column is not written (隐 U+9690).
    QVERIFY(!rtf.contains("\\u-26992?"));
}

// The cells of the first sheet as FreeXL reads them, as text ("" for empty cells).
static QList<QStringList> readXls(const QString &path, QString *error,
                                  QList<QList<int>> *types = nullptr)
{
    const void *handle = nullptr;
    int rc = freexl_open(path.toLocal8Bit().constData(), &handle);
    if (rc != FREEXL_OK) {
        *error = QStringLiteral("freexl_open %1").arg(rc);
        return {};
    }
    QList<QStringList> out;
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_select_active_worksheet(handle, 0);
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    // A failed call leaves its code in rc, which ends both loops and is reported below. The rows
    // read so far are still returned, so callers must check error before they use the cells.
    for (unsigned int r = 0; rc == FREEXL_OK && r < rows; ++r) {
        QStringList line;
        QList<int> lineTypes;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle, r, c, &cell);
            if (rc != FREEXL_OK)
                break;
            lineTypes << cell.type;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                line << QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                // Fifteen significant digits hide binary noise and drop trailing zeros: 1200.5
                // comes out as 1200.5, not 1200.50.
                line << QString::number(cell.value.double_value, 'g', 15);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                line << QString::fromUtf8(cell.value.text_value);
                break;
            default:
                line << QString();
            }
        }
        out << line;
        if (types)
            *types << lineTypes;
    }
    if (rc != FREEXL_OK)
        *error = QStringLiteral("freexl %1").arg(rc);
    // The texts read from FreeXL were copied into QStrings above, so the result stays valid once
    // the handle is closed.
    freexl_close(handle);
    return out;
}

void TestGridExport::xlsReadsBackCellByCell()
{
    const QString path = exported(ExportFormat::Xls);
    QVERIFY(!path.isEmpty());
    QString error;
    QList<QList<int>> types;
    const QList<QStringList> cells = readXls(path, &error, &types);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Numbers are numbers, rounded as the grid shows them.
    QList<QStringList> expected = kExpectedCells;
    // FreeXL returns the stored number and not its formatted text, so the trailing zero of 1200.50
    // is gone. The 34.08 shows that the rounded value was stored, not 34.075.
    expected[1][2] = QStringLiteral("1200.5");
    expected[2][2] = QStringLiteral("34.08");
    QCOMPARE(cells, expected);
    QCOMPARE(types.at(0).at(0), FREEXL_CELL_SST_TEXT);
    QVERIFY(types.at(1).at(2) == FREEXL_CELL_DOUBLE || types.at(1).at(2) == FREEXL_CELL_INT);
    QVERIFY(types.at(1).at(4) == FREEXL_CELL_DOUBLE || types.at(1).at(4) == FREEXL_CELL_INT);
    // readXls turns an empty cell and an empty text into the same string, so only the type proves
    // that the null amount was written without a value.
    QCOMPARE(types.at(3).at(2), FREEXL_CELL_NULL);
    QCOMPARE(types.at(1).at(1), FREEXL_CELL_SST_TEXT);
}

void TestGridExport::xlsManyRowsAndLongStringTable()
{
    // Enough cells for more FAT sectors than the header can list (DIFAT sectors) and a shared
    // string table spread over many CONTINUE records, with strings cut between records.
    const int rows = 40000;
    XlsWriter xls;
    for (int r = 0; r < rows; ++r) {
        // The row number makes each text different, so the shared string table can't shrink by
        // reusing entries.
        xls.setText(r, 0, QStringLiteral("配件%1号").arg(r));
        for (int c = 1; c <= 10; ++c)
            xls.setNumber(r, c, r * 10 + c + 0.25, XlsWriter::NumberFormat::Fixed2);
    }
    const QString path = m_dir.filePath(QStringLiteral("big.xls"));
    SHOP_VERIFY_OK(xls.save(path));
    const QByteArray bytes = readAll(path);
    // The header has room for 109 FAT sectors. With 512-byte sectors each of them maps 128
    // sectors, so the header alone covers 109 * 128 * 512 = 7143424 bytes, and a larger file needs
    // DIFAT sectors. A zero here would mean the test no longer reaches that case.
    QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 72) > 0); // DIFAT sectors in use
    QString error;
    const QList<QStringList> cells = readXls(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cells.size(), rows);
    // Sample rows for the number in the last column; row 12345 must read 123460.25. The first
    // column is checked for all rows further down.
    for (int r : {0, 1, 547, 548, 549, 12345, 30001, rows - 1}) {
        QCOMPARE(cells.at(r).at(0), QStringLiteral("配件%1号").arg(r));
        QCOMPARE(cells.at(r).at(10), QString::number(r * 10 + 10 + 0.25, 'g', 15));
    }
    // Every string survived the cuts between records.
    for (int r = 0; r < rows; ++r) {
        // A plain comparison with QFAIL names the row that differs.
        if (cells.at(r).at(0) != QStringLiteral("配件%1号").arg(r))
            QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(r).arg(cells.at(r).at(0))));
    }
    // Beyond the sheet's size the writer refuses instead of writing a damaged file.
    XlsWriter tooBig;
    // Rows count from zero, so maxRows is the first index outside the sheet. The refusal is
    // expected from save(), not from setText().
    tooBig.setText(XlsWriter::maxRows, 0, QStringLiteral("x"));
    QVERIFY(!tooBig.save(m_dir.filePath(QStringLiteral("toobig.xls"))).ok());
}

// Prints one entry of the archive through unzip. A missing entry, a program that doesn't start and
// a timeout after 30 seconds all give an empty string, so a caller that needs the entry must check
// for that.
static QString unzipEntry(const QString &zip, const QString &entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestGridExport::xlsxHoldsNumbersAndTexts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    const QString path = exported(ExportFormat::Xlsx);
    QVERIFY(!path.isEmpty());
    const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The checks below for absent text would also pass on an empty string, so the sheet must be
    // known to have content first.
    QVERIFY(!sheet.isEmpty());
    // Texts are written into the sheet itself (constant-memory mode) or as shared strings.
    const QString texts = strings + sheet;
    for (const QString &text : {QStringLiteral("业务日期"), QStringLiteral("张三汽配"),
                                QStringLiteral("Wang &amp; &lt;Co&gt;"), QStringLiteral("50%")})
        QVERIFY2(texts.contains(text), qPrintable(text));
    QVERIFY(!texts.contains(QStringLiteral("隐藏")));
    // Numbers as numbers: C2 = 1200.5, C3 = 34.08, E2 = 2; C4 (no amount) is absent.
    QVERIFY(
        sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"[^>]*><v>1200.5</v></c>"))));
    QVERIFY(
        sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C3\"[^>]*><v>34.08</v></c>"))));
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"E2\"[^>]*><v>2</v></c>"))));
    QVERIFY(!sheet.contains(QStringLiteral("r=\"C4\"")));
    const QString styles = unzipEntry(path, QStringLiteral("xl/styles.xml"));
    // The two-decimal format can be written out as 0.00 or given as built-in format 2, which means
    // the same.
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.00\"")) ||
            styles.contains(QStringLiteral("numFmtId=\"2\"")));
}

void TestGridExport::workbooksOpenInSpreadsheetProgram_data()
{
    // The format travels as int and is cast back in the test, so the enum needs no meta type
    // declaration.
    QTest::addColumn<int>("format");
    QTest::newRow("xls") << int(ExportFormat::Xls);
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx);
}

void TestGridExport::workbooksOpenInSpreadsheetProgram()
{
    QFETCH(int, format);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString path = exported(static_cast<ExportFormat>(format));
    QVERIFY(!path.isEmpty());
    // Holds both the LibreOffice profile and the converted file. The separate profile keeps the
    // run apart from the user's settings and from an instance that is already open, and the
    // separate folder keeps the result away from the grid.csv that exported() writes.
    QTemporaryDir out;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // In the filter options 44 and 34 are the character codes of the comma and the double quote,
    // which parseCsv expects, and 76 selects UTF-8, matching the decoding below.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                          out.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                      QStringLiteral("--outdir"), out.path(), path});
    QVERIFY(p.waitForFinished(180000));
    const QString csv = out.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    // The existence of the output file is what proves the conversion; the merged program output is
    // shown when it is missing.
    QVERIFY2(QFile::exists(csv), p.readAll().constData());
    // The spreadsheet shows the cells as the grid did (numbers in the column's format).
    QCOMPARE(parseCsv(QString::fromUtf8(readAll(csv))), kExpectedCells);
}

// A name that already ends in the format's letters, in whatever case, is kept; otherwise the
// extension is appended and an existing one stays, so r.txt becomes r.txt.xls.
void TestGridExport::fileNameRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("no extension") << "/d/out" << int(ExportFormat::Xls) << "/d/out.xls";
    QTest::newRow("same, other case") << "/d/OUT.XLS" << int(ExportFormat::Xls) << "/d/OUT.XLS";
    QTest::newRow("other extension") << "/d/r.txt" << int(ExportFormat::Xls) << "/d/r.txt.xls";
    // No dot is needed for a match: the last three letters are enough for a three-letter
    // extension.
    QTest::newRow("last three letters") << "/d/bookxls" << int(ExportFormat::Xls) << "/d/bookxls";
    QTest::newRow("htm") << "/d/a.htm" << int(ExportFormat::Htm) << "/d/a.htm";
    QTest::newRow("html is not htm") << "/d/a.html" << int(ExportFormat::Htm) << "/d/a.html.htm";
    QTest::newRow("csv") << "/d/a.Csv" << int(ExportFormat::Csv) << "/d/a.Csv";
    QTest::newRow("rtf") << "/d/a" << int(ExportFormat::Rtf) << "/d/a.rtf";
    QTest::newRow("txt") << "/d/a.txt" << int(ExportFormat::Txt) << "/d/a.txt";
    QTest::newRow("xlsx") << "/d/a.xlsx" << int(ExportFormat::Xlsx) << "/d/a.xlsx";
    QTest::newRow("xlsx other case") << "/d/a.XLSX" << int(ExportFormat::Xlsx) << "/d/a.XLSX";
    QTest::newRow("xls is not xlsx") << "/d/a.xls" << int(ExportFormat::Xlsx) << "/d/a.xls.xlsx";
    // For xlsx the last three letters are not enough: alsx ends in lsx and still gets the
    // extension.
    QTest::newRow("lsx is not xlsx") << "/d/alsx" << int(ExportFormat::Xlsx) << "/d/alsx.xlsx";
}

void TestGridExport::fileNameRule()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, name);
    QCOMPARE(export_file_name(chosen, static_cast<ExportFormat>(format)), name);
}

void TestGridExport::exportAsksForFileAndTellsSuccess()
{
    QCOMPARE(export_filters().size(), 6);
    QCOMPARE(export_filters().at(0), QStringLiteral("Microsoft Office Excel 工作簿(*.xls)|*.xls"));
    QCOMPARE(export_filters().at(4), QStringLiteral("CSV (逗号分隔)(*.csv)|*.csv"));
    RecordingMessageHook hook;
    const QString chosen = m_dir.filePath(QStringLiteral("chosen"));
    // The filter index counts from one, so 5 picks the CSV entry found at position 4 above. The
    // chosen name has no extension, which the export must add.
    hook.prepareSaveFile(chosen, 5);
    QVERIFY(grid_export(*m_grid));
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("数据导出成功！")});
    QVERIFY(!QFile::exists(chosen));
    QCOMPARE(parseCsv(QString::fromUtf8(readAll(chosen + QStringLiteral(".csv")))), kExpectedCells);
    // Drops the first export's recorded message before the second run.
    hook.clear();
    // The upper-case extension already matches the xls filter, so the name must be used unchanged.
    hook.prepareSaveFile(chosen + QStringLiteral(".XLS"), 1);
    QVERIFY(grid_export(*m_grid));
    QVERIFY(QFile::exists(chosen + QStringLiteral(".XLS")));
    QVERIFY(!QFile::exists(chosen + QStringLiteral(".XLS.xls")));
}

void TestGridExport::cancelDoesNothing()
{
    RecordingMessageHook hook; // no prepared answer: the chooser is cancelled
    // The folder holds files from earlier tests, so the check compares listings from before and
    // after instead of expecting it to be empty.
    const QStringList before =
        m_dir.isValid() ? QDir(m_dir.path()).entryList(QDir::Files) : QStringList();
    QVERIFY(!grid_export(*m_grid));
    QVERIFY(hook.boxes().isEmpty());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
}

// Covers a grid that was never loaded and one whose query found no records. Both must be turned
// down before the file chooser is asked, with no message shown.
void TestGridExport::closedOrEmptyGridExportsNothing()
{
    RecordingMessageHook hook;
    const QString target = m_dir.filePath(QStringLiteral("never"));
    // Left unused by the two refused exports. The last export takes it, and the .txt file it
    // creates proves that the answer was still waiting.
    hook.prepareSaveFile(target, 2);
    FooterGrid closed;
    QVERIFY(!grid_export(closed));
    FooterGrid empty;
    SHOP_VERIFY_OK(empty.load(m_db, QStringLiteral("SELECT * FROM kit_export WHERE id < 0")));
    QVERIFY(!grid_export(empty));
    QVERIFY(hook.boxes().isEmpty());
    QVERIFY(!QFile::exists(target + QStringLiteral(".txt")));
    // The prepared answer was never asked for: the next export uses it.
    QVERIFY(grid_export(*m_grid));
    QVERIFY(QFile::exists(target + QStringLiteral(".txt")));
}

void TestGridExport::failureMessageOnUnwritablePath_data()
{
    QTest::addColumn<int>("filterIndex");
    // The filter index doubles as the ExportFormat value, from 1 to 6. Reordering the enum or the
    // filter list would break this link.
    for (int i = 1; i <= 6; ++i)
        QTest::newRow(qPrintable(export_extension(static_cast<ExportFormat>(i)))) << i;
}

void TestGridExport::failureMessageOnUnwritablePath()
{
    QFETCH(int, filterIndex);
    RecordingMessageHook hook;
    // The parent folders don't exist, so opening the file fails even for a user whose rights would
    // override a read-only folder.
    hook.prepareSaveFile(m_dir.filePath(QStringLiteral("no/such/folder/file")), filterIndex);
    QVERIFY(!grid_export(*m_grid));
    // The message keeps its first line and tells the reason after it.
    QCOMPARE(hook.texts().size(), 1);
    QVERIFY(hook.texts().first().startsWith(
        QStringLiteral("数据导出失败,您的机器未安装Microsoft Excel！\n")));
    QVERIFY(hook.texts().first().size() > 30);
}

SHOP_DB_TEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
