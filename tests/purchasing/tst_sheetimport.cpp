/*
 * Writes its own spreadsheets, reads them back with read_sheet and passes the cells to
 * sheet_import. One table goes out through three different writers, and the reader must return the
 * same texts for each kind. Failures are tested at both stages: files that cannot be read, and
 * sheets or mappings that cannot be imported, where StorageList must stay empty. Before each case
 * init() prepares a receipt header and its lock, which the import cases use with the same client
 * m_g.
 */
#include "PurchaseFixture.h"
#include "SheetImport.h"
#include "SheetReader.h"
#include "XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace purchasefixture;

// Reading spreadsheets (.xls, .xlsx, .csv) and importing their rows as receipt lines: every
// cell checked first, then all rows at once, or nothing with a message naming row and column.
class TestSheetImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void numberTexts_data();
    void numberTexts();
    void readsEveryKind_data();
    void readsEveryKind();
    void damagedOrForeignFiles_data();
    void damagedOrForeignFiles();
    void importsAllRows();
    void refusals_data();
    void refusals();

private:
    // A sheet of `rows` (the first the headings) written as `kind`; a cell that parses as a
    // number is stored as a number.
    QString write(const QString &kind, const QList<QStringList> &rows);

    // Shared by all cases of the run and removed with the test object, so file names in it must
    // not collide.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    Globals m_g = client();
};

namespace {

const QString number = QStringLiteral("RK-20261215-001");

// Chosen for the awkward cells: a twelve-digit code that is stored as a number and must not return
// in exponent form, and empty cells, one of them at the end of a row, that must not shorten it.
const QList<QStringList> twoRows = {
    {"编码", "名称", "车型", "数量", "进价", "备注"},
    {"123456789012", "刹车片", "桑塔纳", "10", "5.5", "前轮"},
    {"BRK-02", "机油滤清器", "", "4", "12", ""},
};

// Decides how write() stores a cell: "5.5" becomes a number, "BRK-02" stays text. A code such as
// "007" would be stored as 7 and lose its zeros, so it cannot be used in a table that is compared
// afterwards.
std::optional<double> numberIn(const QString &cell)
{
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok && !cell.isEmpty() ? std::optional<double>(v) : std::nullopt;
}

} // namespace

void TestSheetImport::init()
{
    m_db = freshDb();
    QVERIFY(addHeader(m_db, number, QStringLiteral("0"), QString()));
    QVERIFY(holdLock(m_db, m_g, number));
}

// Returns the path of the new file, or an empty text if it could not be written. Empty cells are
// left out of .xls and .xlsx files altogether, so the reader has to fill those gaps itself.
QString TestSheetImport::write(const QString &kind, const QList<QStringList> &rows)
{
    // Keeps counting across calls, so a second sheet in the same test does not overwrite the
    // first.
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("sheet%1.%2").arg(++n).arg(kind));
    if (kind == u"xls") {
        XlsWriter w;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                if (const auto v = numberIn(rows[r][c]))
                    w.setNumber(r, c, *v);
                else if (!rows[r][c].isEmpty())
                    w.setText(r, c, rows[r][c]);
            }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(w.workbook()) < 0)
            return QString();
    } else if (kind == u"xlsx") {
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "配件");
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                if (const auto v = numberIn(rows[r][c]))
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *v, nullptr);
                else if (!rows[r][c].isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                           rows[r][c].toUtf8().constData(), nullptr);
            }
        // Closing is what writes the file, and it also frees the workbook; book and sheet must not
        // be used after it.
        if (workbook_close(book) != LXW_NO_ERROR)
            return QString();
    } else {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        QStringList lines;
        for (const QStringList &row : rows) {
            // A cell with a comma is put in quotes and its own quotes are doubled: a,"b" becomes
            // "a,""b""". The loop copies each cell because replace() changes it in place.
            QStringList cells;
            for (QString cell : row)
                cells << (cell.contains(u',')
                              ? u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"'
                              : cell);
            lines << cells.join(u',');
        }
        // Rows are joined by CRLF with none after the last one, in UTF-8 without a byte order
        // mark. The file is closed when f leaves this block, before the path is returned.
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    return path;
}

void TestSheetImport::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("long code") << 123456789012.0 << "123456789012";
    QTest::newRow("integral") << 10.0 << "10";
    QTest::newRow("fraction") << 5.5 << "5.5";
    // The sum is stored as 0.30000000000000004; printing every digit would show that tail to the
    // user.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("small") << 0.000125 << "0.000125";
    QTest::newRow("negative") << -2.25 << "-2.25";
    // Like the long code, a large value has to be written out in digits and not as 1e+20.
    QTest::newRow("huge") << 1e20 << "100000000000000000000";
}

void TestSheetImport::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(sheet_number_text(value), text);
}

void TestSheetImport::readsEveryKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow(".xls") << "xls";
    QTest::newRow(".xlsx") << "xlsx";
    QTest::newRow(".csv") << "csv";
}

void TestSheetImport::readsEveryKind()
{
    QFETCH(QString, kind);
    const QString path = write(kind, twoRows);
    QVERIFY(!path.isEmpty());
    auto sheet = read_sheet(path);
    SHOP_VERIFY_OK(sheet);
    // Compares texts only: 10 and 5.5 were stored as numbers in the Excel files and must return as
    // "10" and "5.5".
    QCOMPARE(*sheet, twoRows);
    // Heading only.
    auto heading = read_sheet(write(kind, {twoRows.front()}));
    SHOP_VERIFY_OK(heading);
    // A sheet with headings alone is readable; it is sheet_import that refuses it, as the first
    // row of refusals_data shows.
    QCOMPARE(heading->size(), 1);
}

void TestSheetImport::damagedOrForeignFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("text renamed .xls")
        << "notes.xls" << QByteArray("编码,名称\n1,2\n") << "文件【notes.xls】不是有效的Excel文件";
    QTest::newRow("text renamed .xlsx")
        << "notes.xlsx" << QByteArray("just text") << "文件【notes.xlsx】不是有效的Excel文件";
    // The bytes are empty here because the test builds them from a real workbook.
    QTest::newRow("cut-off .xlsx") << "cut.xlsx" << QByteArray() << "不是有效的Excel文件";
    // The explicit length keeps the zero byte; without it the array would end after "a".
    QTest::newRow("binary .csv") << "data.csv" << QByteArray("a\0b", 3) << "不是有效的CSV文件";
    QTest::newRow("unknown kind") << "data.ods" << QByteArray("x") << "不是Excel文件";
}

void TestSheetImport::damagedOrForeignFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (name == u"cut.xlsx") {
        QFile whole(write(QStringLiteral("xlsx"), twoRows));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray all = whole.readAll();
        // An .xlsx file is a ZIP archive with its directory at the end. Keeping the first half and
        // the last 200 bytes leaves the end record in place while content is missing: 6000 bytes
        // would become 3000 + 200. The reader cannot go by the archive's start and end alone.
        bytes = all.left(all.size() / 2) + all.right(200);
    }
    f.write(bytes);
    // Closing flushes the bytes, so read_sheet sees the whole file.
    f.close();
    auto sheet = read_sheet(path);
    QVERIFY(!sheet.ok());
    QVERIFY2(sheet.error().contains(message), qPrintable(sheet.error()));
}

void TestSheetImport::importsAllRows()
{
    auto sheet = read_sheet(write(QStringLiteral("xlsx"), twoRows));
    SHOP_VERIFY_OK(sheet);
    SheetImportInput in;
    in.sheet = *sheet;
    // Matched by position: the first entry names the receipt field for column A, the second for
    // column B, and so on.
    in.mapping = {"配件编码", "配件名称", "车型", "数量", "进货单价", "配件备注"};
    in.wubi = true;
    auto added = sheet_import(m_db, m_g, number, in);
    SHOP_VERIFY_OK(added);
    // Counts data rows; the heading row is not included.
    QCOMPARE(*added, 2);
    // Warehouse and stock limits are not in the sheet, so the import must fill them in, along with
    // the initials in pjmc_jm and cx_jm. An empty model gives empty initials, and kd_bs=0 leaves
    // the lines unposted.
    QCOMPARE(rowsOf(m_db,
                    QStringLiteral("SELECT pjbm, pjmc, pjmc_jm, cx, cx_jm, sl, jhdj, ck, kcsx, "
                                   "kcxx, pjbz, kd_bs FROM StorageList WHERE zvcode = ? ORDER BY "
                                   "id"),
                    {number}),
             (QStringList{"pjbm=123456789012|pjmc=刹车片|pjmc_jm=SCP|cx=桑塔纳|cx_jm=STN|sl=10|"
                          "jhdj=5.5|ck=配件库|kcsx=50|kcxx=1|pjbz=前轮|kd_bs=0",
                          "pjbm=BRK-02|pjmc=机油滤清器|pjmc_jm=JYLQQ|cx=|cx_jm=|sl=4|jhdj=12|"
                          "ck=配件库|kcsx=50|kcxx=1|pjbz=|kd_bs=0"}));
    QVERIFY(!value(m_db, QStringLiteral("SELECT pjmc_wbjm FROM StorageList ORDER BY id"))
                 .toString()
                 .isEmpty());
}

void TestSheetImport::refusals_data()
{
    QTest::addColumn<QList<QStringList>>("sheet");
    QTest::addColumn<QStringList>("mapping");
    QTest::addColumn<QString>("message");
    QTest::newRow("heading only") << QList<QStringList>{twoRows.front()} << QStringList{"配件编码"}
                                  << sheetnotice::nothingToRead();
    QTest::newRow("nothing mapped")
        << twoRows << QStringList{"", "", ""} << sheetnotice::noMapping();
    QList<QStringList> bad = twoRows;
    bad.append({"BRK-03", "火花塞", "", "abc", "3", ""});
    // The bad row is the fourth counting the heading, and the quantity is in column D. Two good
    // rows precede it, so storing rows while checking would leave two behind. The empty third
    // entry skips the model column.
    QTest::newRow("letters in a quantity") << bad << QStringList{"配件编码", "配件名称", "", "数量"}
                                           << "第4行第D(数量)列【数量】的值“abc”不是有效的数字";
    QTest::newRow("a field mapped twice")
        << twoRows << QStringList{"配件名称", "配件名称"} << "同时对应了第A(编码)列和第B(名称)列";
    QTest::newRow("a mapping that is no field") << twoRows << QStringList{"配件颜色"} << "不存在";
}

void TestSheetImport::refusals()
{
    QFETCH(QList<QStringList>, sheet);
    QFETCH(QStringList, mapping);
    QFETCH(QString, message);
    auto added = sheet_import(m_db, m_g, number, {sheet, mapping, false});
    QVERIFY(!added.ok());
    QVERIFY2(added.error().contains(message), qPrintable(added.error()));
    // Checked for each refusal, whether the sheet, the mapping or a single cell was at fault.
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StorageList")).toInt(), 0);
}

SHOP_DB_TEST_MAIN(TestSheetImport)
#include "tst_sheetimport.moc"
