#include "GridExport.h"

#include "Dialect.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "XlsWriter.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

#include <xlsxwriter.h>

namespace {

// What is written: the shown columns in the order shown, every row.
struct ExportTable
{
    QList<int> columns; // design positions
    QStringList titles;
    QList<int> widths; // characters
    QStringList formats;
};

ExportTable exportTable(const FooterGrid &grid)
{
    ExportTable t;
    for (int column : grid.visualOrder()) {
        if (grid.isColumnHidden(column))
            continue;
        const GridColumn &c = grid.columns().at(column);
        t.columns << column;
        t.titles << c.title;
        t.widths << c.width;
        t.formats << c.format;
    }
    return t;
}

// A cell's number for the workbooks: numbers, and texts of columns with a number format that
// read as numbers; rounded as the grid shows them.
std::optional<double> cellNumber(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    std::optional<double> n;
    if (is_number_value(value))
        n = value.toDouble();
    else if (!format.isEmpty())
        n = dialect::parseNumber(value.toString());
    if (!n)
        return std::nullopt;
    const int decimals = format_decimals(format);
    if (decimals >= 0) {
        const auto shown = dialect::parseNumber(format_grid_value(*n, format));
        if (shown)
            return *shown;
    }
    return n;
}

Status writeText(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Status::failure(file.errorString());
    return {};
}

QString oneLine(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    return s;
}

QString csvField(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r') &&
        !s.startsWith(u' ') && !s.endsWith(u' '))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString rtfText(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (c == u'\r') {
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            // \uN with N as a signed 16-bit number, then one replacement character for readers
            // that do not know \u (surrogate pairs are written as two escapes).
            out += QStringLiteral("\\u") + QString::number(static_cast<qint16>(u)) + u'?';
        }
    }
    return out;
}

// One line per row, the titles first, fields joined by the separator and written by `field`.
Status exportDelimited(const FooterGrid &grid, const ExportTable &t, const QString &path,
                       QChar separator, QString (*field)(const QString &), QString out = {})
{
    QStringList line;
    for (const QString &title : t.titles)
        line << field(title);
    out += line.join(separator) + QStringLiteral("\r\n");
    for (int r = 0; r < grid.rowCount(); ++r) {
        line.clear();
        for (int c : t.columns)
            line << field(grid.displayText(r, c));
        out += line.join(separator) + QStringLiteral("\r\n");
    }
    return writeText(path, out.toUtf8());
}

Status exportTxt(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    return exportDelimited(grid, t, path, u'\t', oneLine);
}

Status exportCsv(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    // UTF-8 with a byte-order mark, by which spreadsheet programs recognise the encoding.
    return exportDelimited(grid, t, path, u',', csvField, QString(QChar(0xFEFF)));
}

Status exportHtm(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta "
                                 "charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n")
                      .arg(QFileInfo(path).completeBaseName().toHtmlEscaped());
    out += QStringLiteral("<tr>");
    for (const QString &title : t.titles)
        out += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (int r = 0; r < grid.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        for (int i = 0; i < t.columns.size(); ++i) {
            const int c = t.columns.at(i);
            const bool right =
                !t.formats.at(i).isEmpty() || is_number_value(grid.columnValue(r, c));
            out += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += grid.displayText(r, c).toHtmlEscaped() + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return writeText(path, out.toUtf8());
}

Status exportRtf(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    QString rowDef = QStringLiteral("\\trowd\\trgaph60");
    int right = 0;
    for (int w : t.widths) {
        right += qMax(4, w) * 120 + 120; // twips: about one character in 120
        rowDef += QStringLiteral(
                      "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx") +
                  QString::number(right);
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
                                 "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n\\f0\\fs20\n");
    out += rowDef + u'\n';
    for (const QString &title : t.titles)
        out += QStringLiteral("\\pard\\intbl\\b ") + rtfText(title) + QStringLiteral("\\b0\\cell ");
    out += QStringLiteral("\\row\n");
    for (int r = 0; r < grid.rowCount(); ++r) {
        out += rowDef + u'\n';
        for (int i = 0; i < t.columns.size(); ++i) {
            const bool alignRight = !t.formats.at(i).isEmpty();
            out += QStringLiteral("\\pard\\intbl") +
                   (alignRight ? QStringLiteral("\\qr ") : QStringLiteral(" ")) +
                   rtfText(grid.displayText(r, t.columns.at(i))) + QStringLiteral("\\cell ");
        }
        out += QStringLiteral("\\row\n");
    }
    out += QStringLiteral("\\pard\\par\n}\n");
    return writeText(path, out.toLatin1());
}

XlsWriter::NumberFormat xlsFormat(const QString &format)
{
    if (format == u"0.00")
        return XlsWriter::NumberFormat::Fixed2;
    if (format == u",0.00")
        return XlsWriter::NumberFormat::Thousands2;
    if (format == u"0")
        return XlsWriter::NumberFormat::Integer;
    if (format == u",0")
        return XlsWriter::NumberFormat::ThousandsInteger;
    return XlsWriter::NumberFormat::General;
}

Status exportXls(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    if (grid.rowCount() + 1 > XlsWriter::maxRows || t.columns.size() > XlsWriter::maxColumns)
        return Status::failure(QStringLiteral("数据超出了 Excel 97-2003 工作表的大小"));
    XlsWriter xls;
    for (int i = 0; i < t.columns.size(); ++i) {
        xls.setColumnWidth(i, t.widths.at(i));
        xls.setText(0, i, t.titles.at(i), true);
    }
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int i = 0; i < t.columns.size(); ++i) {
            const QVariant v = grid.columnValue(r, t.columns.at(i));
            if (const auto n = cellNumber(v, t.formats.at(i))) {
                xls.setNumber(r + 1, i, *n, xlsFormat(t.formats.at(i)));
                continue;
            }
            const QString text = grid.displayText(r, t.columns.at(i));
            if (!text.isEmpty())
                xls.setText(r + 1, i, text);
        }
    }
    return xls.save(path);
}

// Excel's spelling of a column format.
QByteArray xlsxFormat(const QString &format)
{
    if (format.isEmpty())
        return {};
    const int decimals = format_decimals(format);
    QByteArray f = format.startsWith(u',') ? QByteArrayLiteral("#,##0") : QByteArrayLiteral("0");
    if (decimals > 0)
        f += '.' + QByteArray(decimals, '0');
    return f;
}

Status exportXlsx(const FooterGrid &grid, const ExportTable &t, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return Status::failure(QStringLiteral("无法创建工作簿"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    QList<lxw_format *> formats;
    for (int i = 0; i < t.columns.size(); ++i) {
        const QByteArray f = xlsxFormat(t.formats.at(i));
        lxw_format *fmt = nullptr;
        if (!f.isEmpty()) {
            fmt = workbook_add_format(book);
            format_set_num_format(fmt, f.constData());
        }
        formats << fmt;
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             qMax(4, t.widths.at(i)) + 1, nullptr);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i),
                               t.titles.at(i).toUtf8().constData(), bold);
    }
    lxw_error error = LXW_NO_ERROR;
    for (int r = 0; r < grid.rowCount() && error == LXW_NO_ERROR; ++r) {
        for (int i = 0; i < t.columns.size() && error == LXW_NO_ERROR; ++i) {
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(i);
            const QVariant v = grid.columnValue(r, t.columns.at(i));
            if (const auto n = cellNumber(v, t.formats.at(i))) {
                error = worksheet_write_number(sheet, row, col, *n, formats.at(i));
                continue;
            }
            const QString text = grid.displayText(r, t.columns.at(i));
            if (!text.isEmpty())
                error = worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
        }
    }
    const lxw_error closed = workbook_close(book); // frees the workbook whatever happens
    if (error != LXW_NO_ERROR)
        return Status::failure(QString::fromUtf8(lxw_strerror(error)));
    if (closed != LXW_NO_ERROR)
        return Status::failure(QString::fromUtf8(lxw_strerror(closed)));
    return {};
}

} // namespace

QStringList export_filters()
{
    return {
        QStringLiteral("Microsoft Office Excel 工作簿(*.xls)|*.xls"),
        QStringLiteral("文本文件(*.txt)|*.txt"),
        QStringLiteral("网页(*.htm; *.html)|*.htm"),
        QStringLiteral("RTF 格式 (*.rtf)|*.rtf"),
        QStringLiteral("CSV (逗号分隔)(*.csv)|*.csv"),
        QStringLiteral("Excel 2007 工作簿(*.xlsx)|*.xlsx"),
    };
}

QString export_extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    case ExportFormat::Txt:
        return QStringLiteral("txt");
    case ExportFormat::Htm:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    }
    return {};
}

std::optional<ExportFormat> export_format_for_filter(int filterIndex)
{
    if (filterIndex < 1 || filterIndex > 6)
        return std::nullopt;
    return static_cast<ExportFormat>(filterIndex);
}

QString export_file_name(const QString &chosen, ExportFormat format)
{
    const QString extension = export_extension(format);
    // The three-letter formats look at the last three characters, as users of the program
    // know it; ".xlsx" is compared as a whole extension (the last three of "a.xlsx" are "lsx").
    const bool hasIt = format == ExportFormat::Xlsx
                           ? chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                           : chosen.right(3).compare(extension, Qt::CaseInsensitive) == 0;
    return hasIt ? chosen : chosen + u'.' + extension;
}

Status export_grid(const FooterGrid &grid, const QString &path, ExportFormat format)
{
    const ExportTable t = exportTable(grid);
    switch (format) {
    case ExportFormat::Xls:
        return exportXls(grid, t, path);
    case ExportFormat::Txt:
        return exportTxt(grid, t, path);
    case ExportFormat::Htm:
        return exportHtm(grid, t, path);
    case ExportFormat::Rtf:
        return exportRtf(grid, t, path);
    case ExportFormat::Csv:
        return exportCsv(grid, t, path);
    case ExportFormat::Xlsx:
        return exportXlsx(grid, t, path);
    }
    return Status::failure(QStringLiteral("未知的导出格式"));
}

bool grid_export(const FooterGrid &grid)
{
    if (!grid.isOpen() || grid.rowCount() == 0)
        return false;
    const auto choice =
        save_file_dialog(QStringLiteral("导出数据"), QStringLiteral("File"), export_filters());
    if (!choice)
        return false;
    const auto format = export_format_for_filter(choice->filterIndex);
    const Status written = format
                               ? export_grid(grid, export_file_name(choice->path, *format), *format)
                               : Status::failure(QStringLiteral("未知的导出格式"));
    if (!written) {
        msg::error(QStringLiteral("数据导出失败,您的机器未安装Microsoft Excel！"));
        return false;
    }
    msg::notice(QStringLiteral("数据导出成功！"));
    return true;
}
