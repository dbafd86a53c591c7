/*
 * Writes the rows of a grid or a query to a file in one of several formats. Each format is an
 * ExportWriter driven through begin, one row call per record, and then finish or abandon; a
 * RowFeed supplies the records from the grid or from the database. writeRows joins the two: the
 * feed runs on the calling thread, the writer's rows on a second one, and a RowPipe carries
 * batches between them. The interactive functions at the end ask for a path and report the
 * outcome, and a paged grid is normally exported in a worker thread behind a progress dialog.
 */
#include "GridExport.h"

#include "BusyCursor.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PagedQuery.h"
#include "XlsWriter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <xlsxwriter.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Rows read at a time by an export.
constexpr int kExportPage = 5000;
// How often (in rows) an export reports its progress and looks for a cancel.
constexpr int kProgressStep = 500;

// A cell's number for the workbooks: numbers, and texts of columns with a number format that
// read as numbers; rounded as the grid shows them.
std::optional<double> cellNumber(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    std::optional<double> n;
    // Text is parsed only in a column with a number format, so a code such as "00123" in an
    // unformatted column stays text and keeps its zeros.
    if (is_number_value(value))
        n = value.toDouble();
    else if (!format.isEmpty())
        n = dialect::parseNumber(value.toString());
    if (!n)
        return std::nullopt;
    const int decimals = format_decimals(format);
    if (decimals == 2)
        return dialect::round2(*n); // as the grid shows money, without text in between
    if (decimals >= 0) {
        // Rounding goes through the display text so that the workbook and the grid agree: 1.23456
        // under "0.000" is formatted as "1.235" and read back. If the text cannot be read back,
        // the unrounded number is used.
        const auto shown = dialect::parseNumber(format_grid_value(*n, format));
        if (shown)
            return *shown;
    }
    return n;
}

// Keeps a value inside one field of a tab-separated line, where a tab or a line break would start
// a new field or record. The pair "\r\n" is replaced first so that it becomes one space and not
// two.
QString oneLine(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    return s;
}

// Quotes a field only when a comma, a quote, a line break or an outer space makes it necessary,
// and doubles the quotes inside: 6" bolt becomes "6"" bolt".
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
            // Dropped so that "\r\n" gives one \line and not two.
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

// Only these four spellings have a format of their own. Others, such as "0.000", fall back to
// General; the number itself has already been rounded by cellNumber.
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

// Excel's spelling of a column format.
QByteArray xlsxFormat(const QString &format)
{
    // An empty result tells XlsxWriter::begin to create no cell format for the column.
    if (format.isEmpty())
        return {};
    const int decimals = format_decimals(format);
    // For ",0.00" this starts with "#,##0" and the next step appends ".00", giving "#,##0.00".
    QByteArray f = format.startsWith(u',') ? QByteArrayLiteral("#,##0") : QByteArrayLiteral("0");
    if (decimals > 0)
        f += '.' + QByteArray(decimals, '0');
    return f;
}

// Writes one file row by row. Nothing appears at the path until finish() succeeds; abandon()
// (or destruction without finish) leaves no file behind.
class ExportWriter
{
public:
    explicit ExportWriter(const ExportColumns &columns) : m_c(columns) {}
    virtual ~ExportWriter() = default;
    // Called once, before any row. writeRows calls abandon after a failed begin or row, so abandon
    // has to cope with a writer that is only partly set up.
    virtual Status begin(const QString &path) = 0;
    virtual Status row(const QVariantList &values) = 0;
    // A failed finish is not followed by abandon in writeRows, so an implementation has to clean
    // up after itself.
    virtual Status finish() = 0;
    virtual void abandon() = 0;

protected:
    // Expects values in the same order as the columns. A row with too few values yields an invalid
    // QVariant here, which formats as empty text.
    QString text(const QVariantList &values, int i) const
    {
        return format_grid_value(values.value(i), m_c.formats.at(i));
    }
    // Held by reference, so the ExportColumns given to the constructor must outlive the writer.
    const ExportColumns &m_c;
};

// The text formats: a header, one line per row, a trailer, through a file that replaces the
// target only when complete.
class TextWriter : public ExportWriter
{
public:
    using ExportWriter::ExportWriter;
    Status begin(const QString &path) override
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly))
            return Status::failure(m_file.errorString());
        // The title is the file name without its last extension, so "stock.june.htm" gives
        // "stock.june". HtmWriter uses it; the delimited and RTF headers ignore it.
        return put(header(QFileInfo(path).completeBaseName()));
    }
    Status row(const QVariantList &values) override { return put(line(values)); }
    Status finish() override
    {
        const Status s = put(trailer());
        if (!s)
            return s;
        // The target path changes only here. QSaveFile writes to a temporary file until then, and
        // commit also fails if an earlier write did.
        if (!m_file.commit())
            return Status::failure(m_file.errorString());
        return {};
    }
    // Discards the temporary file; a file already at the path stays as it was.
    void abandon() override { m_file.cancelWriting(); }

protected:
    virtual QString header(const QString &title) = 0;
    virtual QString line(const QVariantList &values) = 0;
    virtual QString trailer() { return {}; }
    virtual QByteArray encode(const QString &text) { return text.toUtf8(); }

private:
    Status put(const QString &text)
    {
        // Success is judged by the encoded bytes, since the number of characters differs from it
        // as soon as the text is not ASCII.
        const QByteArray bytes = encode(text);
        if (m_file.write(bytes) != bytes.size())
            return Status::failure(m_file.errorString());
        return {};
    }
    QSaveFile m_file;
};

// One line per row, the titles first, fields joined by the separator.
class DelimitedWriter : public TextWriter
{
public:
    // The field function must match the separator: oneLine removes the tabs and line breaks that
    // would split a tab-separated line, csvField quotes commas. The start text goes out unescaped
    // before the titles, so it can hold a byte-order mark or a whole extra line.
    DelimitedWriter(const ExportColumns &c, QChar separator, QString (*field)(const QString &),
                    QString start)
        : TextWriter(c), m_separator(separator), m_field(field), m_start(std::move(start))
    {
    }

protected:
    QString header(const QString &) override
    {
        QStringList line;
        for (const QString &title : m_c.titles)
            line << m_field(title);
        return m_start + line.join(m_separator) + QStringLiteral("\r\n");
    }
    QString line(const QVariantList &values) override
    {
        QStringList line;
        for (int i = 0; i < m_c.fields.size(); ++i)
            line << m_field(text(values, i));
        return line.join(m_separator) + QStringLiteral("\r\n");
    }

private:
    QChar m_separator;
    QString (*m_field)(const QString &);
    QString m_start;
};

// The list windows' tab-delimited sheet: a title line, the titles after "序号", every row after
// its record number, and the footer line.
class NumberedSheetWriter : public DelimitedWriter
{
public:
    // The base header writes the start text directly before the column titles. Ending it with the
    // heading of the number column and a tab therefore puts that heading on the same line as the
    // titles, below the sheet's own title line.
    NumberedSheetWriter(const ExportColumns &c, const QString &title, QStringList footer)
        : DelimitedWriter(c, u'\t', oneLine,
                          QString(QChar(0xFEFF)) + oneLine(title) + QStringLiteral("\r\n序号\t")),
          m_footer(std::move(footer))
    {
    }

protected:
    QString line(const QVariantList &values) override
    {
        // Incremented before use, so the first record is 1. The numbers follow the order of the
        // row calls, which writeRows makes from a single thread.
        return QString::number(++m_number) + u'\t' + DelimitedWriter::line(values);
    }
    QString trailer() override
    {
        QStringList line;
        for (const QString &text : std::as_const(m_footer))
            line << oneLine(text);
        // The leading tab leaves the number column empty, so that each footer text lands under its
        // own column.
        return u'\t' + line.join(u'\t') + QStringLiteral("\r\n");
    }

private:
    QStringList m_footer;
    qint64 m_number = 0;
};

// Writes one HTML table, with the rows between the header's opening tags and the trailer's closing
// ones. Titles and values are HTML-escaped, so characters such as < and & show up as text.
class HtmWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

protected:
    QString header(const QString &title) override
    {
        QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta "
                                     "charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n"
                                     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n")
                          .arg(title.toHtmlEscaped());
        out += QStringLiteral("<tr>");
        for (const QString &t : m_c.titles)
            out += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
        return out + QStringLiteral("</tr>\n");
    }
    QString line(const QVariantList &values) override
    {
        QString out = QStringLiteral("<tr>");
        for (int i = 0; i < m_c.fields.size(); ++i) {
            // A column with a format is right-aligned even where a cell holds text that is no
            // number. In a column without one, each cell decides by its own value.
            const bool right = !m_c.formats.at(i).isEmpty() || is_number_value(values.value(i));
            out += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += text(values, i).toHtmlEscaped() + QStringLiteral("</td>");
        }
        return out + QStringLiteral("</tr>\n");
    }
    QString trailer() override { return QStringLiteral("</table>\n</body>\n</html>\n"); }
};

// Writes an RTF table. RTF has no table object: each row repeats the full row definition before
// its cells, so the constructor builds that string once and both header and line start with it.
class RtfWriter : public TextWriter
{
public:
    explicit RtfWriter(const ExportColumns &c) : TextWriter(c)
    {
        m_rowDef = QStringLiteral("\\trowd\\trgaph60");
        int right = 0;
        for (int w : c.widths) {
            // \cellx takes the right edge of a cell measured from the start of the row, not its
            // width, hence the running sum. Widths 10 and 2 give edges at 1320 and 1920, the
            // second column being raised to the minimum of 4.
            right += qMax(4, w) * 120 + 120; // twips: about one character in 120
            m_rowDef += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr"
                                       "\\brdrs\\cellx") +
                        QString::number(right);
        }
    }

protected:
    QString header(const QString &) override
    {
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
                                     "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n\\f0\\fs20\n");
        out += m_rowDef + u'\n';
        for (const QString &title : m_c.titles)
            out += QStringLiteral("\\pard\\intbl\\b ") + rtfText(title) +
                   QStringLiteral("\\b0\\cell ");
        return out + QStringLiteral("\\row\n");
    }
    QString line(const QVariantList &values) override
    {
        QString out = m_rowDef + u'\n';
        for (int i = 0; i < m_c.fields.size(); ++i) {
            const bool alignRight = !m_c.formats.at(i).isEmpty();
            // The space that ends the control words is a delimiter and does not print; without it,
            // text starting with letters or digits would be read as part of the control word.
            out += QStringLiteral("\\pard\\intbl") +
                   (alignRight ? QStringLiteral("\\qr ") : QStringLiteral(" ")) +
                   rtfText(text(values, i)) + QStringLiteral("\\cell ");
        }
        return out + QStringLiteral("\\row\n");
    }
    QString trailer() override { return QStringLiteral("\\pard\\par\n}\n"); }
    // Loses nothing, because rtfText has already turned every character from 0x80 up into an ASCII
    // escape.
    QByteArray encode(const QString &text) override { return text.toLatin1(); }

private:
    QString m_rowDef;
};

// The Excel 97-2003 sheet is built in memory (it holds at most 65,536 rows) and saved at the
// end.
class XlsExportWriter : public ExportWriter
{
public:
    using ExportWriter::ExportWriter;
    Status begin(const QString &path) override
    {
        m_path = path;
        // Checked before any cell is set, so a grid that is too wide fails before its rows are
        // read.
        if (m_c.fields.size() > XlsWriter::maxColumns)
            return Status::failure(QStringLiteral("数据超出了 Excel 97-2003 工作表的大小"));
        for (int i = 0; i < m_c.fields.size(); ++i) {
            m_xls.setColumnWidth(i, m_c.widths.at(i));
            m_xls.setText(0, i, m_c.titles.at(i), true);
        }
        return {};
    }
    Status row(const QVariantList &values) override
    {
        // Row 0 holds the titles, so a sheet of 65,536 rows takes 65,535 records. The count in the
        // message is the record reached here, not the total of the data.
        if (m_row + 1 >= XlsWriter::maxRows)
            return Status::failure(xls_row_limit_message(m_row + 1));
        ++m_row;
        for (int i = 0; i < m_c.fields.size(); ++i) {
            const QString &format = m_c.formats.at(i);
            // A value that counts as a number is stored as one, so the sheet can calculate with
            // it; anything else is stored as its display text, and empty text leaves the cell
            // unset.
            if (const auto n = cellNumber(values.value(i), format)) {
                m_xls.setNumber(m_row, i, *n, xlsFormat(format));
                continue;
            }
            const QString t = text(values, i);
            if (!t.isEmpty())
                m_xls.setText(m_row, i, t);
        }
        return {};
    }
    Status finish() override { return m_xls.save(m_path); }
    // Nothing has reached the disk before save, so there is nothing to remove.
    void abandon() override {}

private:
    XlsWriter m_xls;
    QString m_path;
    int m_row = 0;
};

// Excel 2007 workbooks in libxlsxwriter's constant-memory mode: each row goes to a temporary
// file as it is written. The workbook is assembled beside the target and renamed into place.
class XlsxWriter : public ExportWriter
{
public:
    using ExportWriter::ExportWriter;
    // A writer destroyed between begin and finish still owns an open workbook. After finish or
    // abandon m_book is null and this does nothing.
    ~XlsxWriter() override { abandon(); }
    Status begin(const QString &path) override
    {
        m_path = path;
        m_partial = path + QStringLiteral(".part");
        // Clears a partial file that an interrupted export may have left under this name.
        QFile::remove(m_partial);
        lxw_workbook_options options = {};
        // In this mode rows have to be written in ascending order, because a row is flushed as
        // soon as a later one begins. The titles in row 0 therefore come first.
        options.constant_memory = LXW_TRUE;
        const QByteArray file = QFile::encodeName(m_partial);
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            return Status::failure(QStringLiteral("无法创建工作簿"));
        m_sheet = workbook_add_worksheet(m_book, "Sheet1");
        lxw_format *bold = workbook_add_format(m_book);
        format_set_bold(bold);
        for (int i = 0; i < m_c.fields.size(); ++i) {
            const QByteArray f = xlsxFormat(m_c.formats.at(i));
            lxw_format *fmt = nullptr;
            if (!f.isEmpty()) {
                fmt = workbook_add_format(m_book);
                format_set_num_format(fmt, f.constData());
            }
            // A null entry is added as well, so that m_formats stays lined up with the columns.
            m_formats << fmt;
            worksheet_set_column(m_sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                                 qMax(4, m_c.widths.at(i)) + 1, nullptr);
        }
        for (int i = 0; i < m_c.fields.size(); ++i) {
            const lxw_error e = worksheet_write_string(m_sheet, 0, static_cast<lxw_col_t>(i),
                                                       m_c.titles.at(i).toUtf8().constData(), bold);
            if (e != LXW_NO_ERROR)
                return Status::failure(QString::fromUtf8(lxw_strerror(e)));
        }
        return {};
    }
    Status row(const QVariantList &values) override
    {
        // Incremented before use, since row 0 holds the titles.
        const auto r = static_cast<lxw_row_t>(++m_row);
        // Row indexes start at 0, so the last usable one is LXW_ROW_MAX - 1.
        if (m_row >= LXW_ROW_MAX)
            return Status::failure(QStringLiteral("数据超出了 Excel 工作表的最大行数"));
        for (int i = 0; i < m_c.fields.size(); ++i) {
            const auto col = static_cast<lxw_col_t>(i);
            lxw_error e = LXW_NO_ERROR;
            if (const auto n = cellNumber(values.value(i), m_c.formats.at(i))) {
                e = worksheet_write_number(m_sheet, r, col, *n, m_formats.at(i));
            } else {
                const QString t = text(values, i);
                if (!t.isEmpty())
                    e = worksheet_write_string(m_sheet, r, col, t.toUtf8().constData(), nullptr);
            }
            if (e != LXW_NO_ERROR)
                return Status::failure(QString::fromUtf8(lxw_strerror(e)));
        }
        return {};
    }
    Status finish() override
    {
        const lxw_error closed = workbook_close(m_book); // frees the workbook whatever happens
        // Cleared at once so that the destructor's abandon does not close the workbook a second
        // time.
        m_book = nullptr;
        if (closed != LXW_NO_ERROR) {
            QFile::remove(m_partial);
            return Status::failure(QString::fromUtf8(lxw_strerror(closed)));
        }
        // QFile::rename does not overwrite, so an existing target has to go first. That happens
        // only after the workbook was closed without error; until then the old file is untouched.
        if (QFile::exists(m_path) && !QFile::remove(m_path)) {
            QFile::remove(m_partial);
            return Status::failure(QStringLiteral("无法替换文件 ") + m_path);
        }
        if (!QFile::rename(m_partial, m_path)) {
            QFile::remove(m_partial);
            return Status::failure(QStringLiteral("无法写入文件 ") + m_path);
        }
        return {};
    }
    void abandon() override
    {
        if (!m_book)
            return;
        // Closing is what frees the workbook, but it also writes the file, so the partial file is
        // removed afterwards and not before.
        workbook_close(m_book);
        m_book = nullptr;
        QFile::remove(m_partial);
    }

private:
    // Set from a successful creation in begin until finish or abandon; abandon uses it to tell
    // whether there is anything to release.
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    // One entry per column, owned by the workbook and valid only until it is closed.
    QList<lxw_format *> m_formats;
    QString m_path;
    QString m_partial;
    qint64 m_row = 0;
};

// The writer keeps a reference to the columns, so they must live as long as it does. A value
// outside the enumeration gives null, which writeRows reports as an unknown format.
std::unique_ptr<ExportWriter> writerFor(ExportFormat format, const ExportColumns &c)
{
    switch (format) {
    case ExportFormat::Xls:
        return std::make_unique<XlsExportWriter>(c);
    case ExportFormat::Txt:
        return std::make_unique<DelimitedWriter>(c, u'\t', oneLine, QString());
    case ExportFormat::Htm:
        return std::make_unique<HtmWriter>(c);
    case ExportFormat::Rtf:
        return std::make_unique<RtfWriter>(c);
    case ExportFormat::Csv:
        // UTF-8 with a byte-order mark, by which spreadsheet programs recognise the encoding.
        return std::make_unique<DelimitedWriter>(c, u',', csvField, QString(QChar(0xFEFF)));
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxWriter>(c);
    }
    return nullptr;
}

// Feeds rows to a writer: `feed` calls its argument once per row (values in the columns'
// order) and stops when it returns false.
using RowFeed = std::function<Status(const std::function<bool(const QVariantList &)> &)>;

// Batches of rows handed from the thread that reads them to the one that writes them, a few
// batches ahead at most, so that reading and writing overlap and memory stays bounded.
class RowPipe
{
public:
    // False once the writing side has stopped (a write failed).
    bool push(QList<QVariantList> batch)
    {
        std::unique_lock lock(m_mutex);
        // Waits while the queue is full. Checking m_stopped as well lets the reader go when the
        // writer has failed and will never take another batch.
        m_changed.wait(lock, [&] { return m_batches.size() < kAhead || m_stopped; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        // Both sides wait on the same condition variable, so all waiters are woken and each tests
        // its own condition again.
        m_changed.notify_all();
        return true;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        // Unlike stop, this lets the writer drain the batches still queued before pop returns
        // false.
        m_closed = true;
        m_changed.notify_all();
    }
    // False at the end (closed and empty) or once stopped.
    bool pop(QList<QVariantList> &batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_batches.empty() || m_closed || m_stopped; });
        // After stop, batches still in the queue are ignored, so a cancelled export ends without
        // writing them.
        if (m_batches.empty() || m_stopped)
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }
    // Either side gives up: nothing more is written or handed over.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    // With the batches of 500 rows made by writeRows, at most 2,000 rows wait here, besides the
    // batch being filled and the one being written.
    static constexpr size_t kAhead = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QList<QVariantList>> m_batches;
    bool m_closed = false;
    bool m_stopped = false;
};

// Runs one export from begin to finish or abandon, and returns only after the writing thread has
// ended. An error with an empty message means that progress asked to stop; other failures come
// from the writer or the feed.
Status writeRows(std::unique_ptr<ExportWriter> writer, const QString &path, const RowFeed &feed,
                 const std::function<bool(qint64)> &progress)
{
    if (!writer)
        return Status::failure(QStringLiteral("未知的导出格式"));
    Status s = writer->begin(path);
    if (!s) {
        writer->abandon();
        return s;
    }
    // The rows are written on a thread of their own while the feed reads the next ones on this
    // thread (which owns the feed's connection). The writer is used by one thread at a time:
    // begun here, written there, finished here after the join.
    RowPipe pipe;
    std::thread writing([&] {
        QList<QVariantList> batch;
        while (pipe.pop(batch)) {
            for (const QVariantList &values : std::as_const(batch)) {
                // While the thread runs, s belongs to it. The reading side learns of a failure
                // only through the stopped pipe and looks at s after the join.
                s = writer->row(values);
                if (!s) {
                    pipe.stop();
                    return;
                }
            }
        }
    });
    // Counts rows read from the feed, so the progress reported can be a few batches ahead of what
    // is written.
    qint64 rows = 0;
    bool cancelled = false;
    bool writeFailed = false;
    QList<QVariantList> batch;
    const auto handOver = [&] {
        if (!pipe.push(std::move(batch)))
            writeFailed = true;
        // A moved-from list has no defined content, so the batch gets a fresh value before rows
        // are added again.
        batch = {};
        return !writeFailed;
    };
    const Status fed = feed([&](const QVariantList &values) {
        batch.append(values);
        // With 1,200 rows, batches go out at 500 and 1,000, and the last 200 are handed over after
        // the feed returns.
        if (++rows % kProgressStep != 0)
            return true;
        if (!handOver())
            return false;
        // Called on the feed's thread, not the writing one. Returning false ends the feed at this
        // row.
        if (progress && !progress(rows)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (!fed || cancelled)
        pipe.stop(); // the rows handed over are not written
    else if (!writeFailed && !batch.isEmpty())
        handOver();
    // Needed on every path: without a close or stop, the writing thread would wait in pop for ever
    // and the join would never return.
    pipe.close();
    writing.join();
    // A write can still fail after the last successful push, so s is tested here even when
    // writeFailed is false.
    if (!s || !fed || cancelled) {
        writer->abandon();
        if (cancelled)
            return Status::failure(QString());
        // The write error goes first, because a feed cut short by a failed write may return a
        // failure of its own.
        return !s ? s : fed;
    }
    // The final count, and the last chance to cancel before finish puts the file in place. It is
    // also called when there were no rows, with 0.
    if (progress && !progress(rows)) {
        writer->abandon();
        return Status::failure(QString());
    }
    return writer->finish();
}

Status writeRows(const ExportColumns &columns, const QString &path, ExportFormat format,
                 const RowFeed &feed, const std::function<bool(qint64)> &progress)
{
    return writeRows(writerFor(format, columns), path, feed, progress);
}

// The rows of a grid that holds them, on the calling thread.
RowFeed gridFeed(const FooterGrid &grid, const QList<int> &columns)
{
    // The grid is captured by reference and has to outlive the feed; the column list is copied.
    return [&grid, columns](const std::function<bool(const QVariantList &)> &row) -> Status {
        QVariantList values;
        for (int r = 0; r < grid.rowCount(); ++r) {
            values.clear();
            for (int c : columns)
                values << grid.columnValue(r, c);
            // Stopping early is no error of the feed, so it returns success; writeRows already
            // knows why it refused the row.
            if (!row(values))
                break;
        }
        return {};
    };
}

// The design positions of the shown columns, in the order shown.
QList<int> shownColumns(const FooterGrid &grid)
{
    QList<int> out;
    for (int column : grid.visualOrder())
        if (!grid.isColumnHidden(column))
            out << column;
    return out;
}

// Whether every shown column is a field of the statement (not computed by the window), so that
// the rows can be read again from the database.
bool readableAgain(const FooterGrid &grid, const ExportColumns &columns)
{
    // A grid that is not paged holds its rows itself, so there is no statement to run again.
    if (!grid.isPaged())
        return false;
    QStringList fields;
    for (const QString &f : grid.fields())
        fields << f.toLower();
    // Names are compared in lower case, so a difference in case alone does not count as a missing
    // field.
    for (const QString &f : columns.fields)
        if (!fields.contains(f.toLower()))
            return false;
    return true;
}

} // namespace

ExportColumns export_columns(const FooterGrid &grid)
{
    ExportColumns t;
    // The four lists run in parallel: index i means the same column in each. Hidden columns are
    // left out, and the order is the one on screen, which gridFeed also follows through
    // shownColumns.
    for (int column : shownColumns(grid)) {
        const GridColumn &c = grid.columns().at(column);
        t.fields << c.field;
        t.titles << c.title;
        t.widths << c.width;
        t.formats << c.format;
    }
    return t;
}

QString xls_row_limit_message(qint64 rows)
{
    return QStringLiteral("数据共 %1 行，超出了 Excel 97-2003 工作表最多 65536 行的限制，"
                          "不能导出为 .xls 文件。")
        .arg(rows);
}

Status export_query(const QSqlDatabase &db, const PagedQuery &query, const SqlOrder &order,
                    const ExportColumns &columns, const QString &path, ExportFormat format,
                    const std::function<bool(qint64)> &progress)
{
    // Asks for the fields in the order of the columns, so that each row's values line up with the
    // titles and formats. The feed runs on the calling thread, which must be one allowed to use
    // db.
    RowFeed feed = [&](const std::function<bool(const QVariantList &)> &row) -> Status {
        return query.readFields(db, order, kExportPage, columns.fields, row);
    };
    const Status s = writeRows(columns, path, format, feed, progress);
    // A stop asked for by the feed's row callback comes back from readAll as an empty failure
    // too; writeRows has already told which it was.
    return s;
}

QStringList export_filters()
{
    // The order matters: the dialog's filter index, counted from 1, is cast straight to
    // ExportFormat in export_format_for_filter. A change here has to go together with the
    // enumeration's values and the range check there.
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
    // Guards the cast below, which would otherwise turn an index such as 0 into a value with no
    // enumerator.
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
    // Another extension is kept and not replaced: "sales.txt" exported as CSV becomes
    // "sales.txt.csv".
    return hasIt ? chosen : chosen + u'.' + extension;
}

Status export_grid(const FooterGrid &grid, const QString &path, ExportFormat format)
{
    const ExportColumns columns = export_columns(grid);
    // The title row takes one row of the sheet, hence the + 1. Checking here gives the full row
    // count in the message and avoids reading rows in vain.
    if (format == ExportFormat::Xls && grid.rowCount() + 1 > XlsWriter::maxRows)
        return Status::failure(xls_row_limit_message(grid.rowCount()));
    // A paged grid is read again from the database. Otherwise, for instance with columns computed
    // by the window, the values come from the grid itself.
    if (readableAgain(grid, columns)) {
        const auto &query = grid.pagedQuery();
        return export_query(grid.database(), *query, grid.pagedOrder(), columns, path, format);
    }
    return writeRows(columns, path, format, gridFeed(grid, shownColumns(grid)), {});
}

namespace {

// Runs the export of a paged grid in a worker with its own connection, showing a progress
// dialog whose "取消" stops it (and leaves no file). Grids that hold their rows, or whose
// database cannot be opened a second time (an in-memory one), are written here.
Status exportWithProgress(const FooterGrid &grid, const QString &path, ExportFormat format)
{
    const ExportColumns columns = export_columns(grid);
    const QSqlDatabase db = grid.database();
    // An in-memory database belongs to its connection, and a second connection would open a
    // different, empty one.
    const bool separate = readableAgain(grid, columns) &&
                          db.databaseName() != QLatin1String(":memory:") &&
                          !db.databaseName().isEmpty();
    if (!separate) {
        BusyCursor busy;
        return export_grid(grid, path, format);
    }
    const qint64 total = grid.rowCount();
    QProgressDialog dialog(QStringLiteral("正在导出数据……"), QStringLiteral("取消"), 0,
                           static_cast<int>(qMin<qint64>(total, INT_MAX)),
                           QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("exportProgress"));
    dialog.setWindowTitle(QStringLiteral("导出数据"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(300);
    // Rows are counted as they are read, so the bar can reach its maximum while the file is still
    // being finished. Without these two settings the dialog would reset and close at that point.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The worker writes done and reads cancel while this thread does the opposite, so both are
    // atomic. The result needs no lock because it is read only after the worker has ended.
    std::atomic<qint64> done{0};
    std::atomic<bool> cancel{false};
    Status result;
    // Copied here so that the worker uses these copies and never touches the grid, which belongs
    // to this thread.
    const PagedQuery query = *grid.pagedQuery();
    const SqlOrder order = grid.pagedOrder();
    const QString source = db.connectionName();
    // The address of a local variable differs between exports running at the same time, so their
    // connection names do not collide.
    const QString name = QStringLiteral("export-%1").arg(reinterpret_cast<quintptr>(&done), 0, 16);
    // The lambda captures this function's locals by reference, so the function must not return
    // before the worker has finished.
    QThread *worker = QThread::create([&] {
        {
            // A connection may be used only on the thread that created it, so the clone is opened,
            // used and closed inside the worker.
            QSqlDatabase own = QSqlDatabase::cloneDatabase(source, name);
            if (!own.open()) {
                result = Status::failure(own.lastError().text());
            } else {
                result = export_query(own, query, order, columns, path, format, [&](qint64 n) {
                    done = n;
                    return !cancel.load();
                });
                own.close();
            }
        }
        // Comes after the inner block because no QSqlDatabase object may still refer to a
        // connection when it is removed.
        QSqlDatabase::removeDatabase(name);
    });
    QEventLoop loop;
    // The signal comes from the worker thread and is queued for the loop, so a worker that ends
    // before exec starts still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Only sets the flag. The worker sees it at its next progress call, at the latest 500 rows
    // further on or at the end of the rows.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    QTimer tick;
    // The dialog may be touched only on this thread, so the count is polled every 100 ms and not
    // pushed by the worker.
    QObject::connect(&tick, &QTimer::timeout, &dialog,
                     [&] { dialog.setValue(static_cast<int>(qMin<qint64>(done, INT_MAX))); });
    tick.start(100);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    return result;
}

} // namespace

Status export_grid_sheet(const FooterGrid &grid, const QString &title, const QString &path)
{
    const ExportColumns columns = export_columns(grid);
    QStringList footer;
    // One text per shown column in the same order, so the footer line matches the titles above it.
    for (const QString &field : columns.fields)
        footer << grid.footerText(field);
    RowFeed feed = [&](const std::function<bool(const QVariantList &)> &row) -> Status {
        // The callback given to readFields returns nothing and so cannot stop the reading. Once a
        // row is refused, the flag makes the remaining rows pass by unused.
        bool more = true;
        return grid.readFields(columns.fields, [&](int, const QVariantList &values) {
            if (more)
                more = row(values);
        });
    };
    return writeRows(std::make_unique<NumberedSheetWriter>(columns, title, footer), path, feed, {});
}

// Returns true only when the file was written. False covers a closed or empty grid, a dismissed
// dialog and a failure, of which only the failure shows a message.
bool grid_export_sheet(const FooterGrid &grid, const QString &title)
{
    if (!grid.isOpen() || grid.rowCount() == 0)
        return false;
    const auto choice =
        save_file_dialog(QStringLiteral("导出数据"), QStringLiteral("File"),
                         {QStringLiteral("Microsoft Office Excel 工作簿(*.xls)|*.xls")});
    if (!choice)
        return false;
    const QString path = choice->path + QStringLiteral(".xls");
    Status written;
    {
        // The inner block ends busy before a message box opens.
        BusyCursor busy;
        written = export_grid_sheet(grid, title, path);
    }
    if (!written) {
        msg::error(QStringLiteral("数据导出失败！\n") + written.error());
        return false;
    }
    if (msg::confirm(QStringLiteral("数据导出EXCEL成功,现在是否要打开导出的EXCEL文件？")))
        open_with_desktop(path);
    return true;
}

bool grid_export(const FooterGrid &grid)
{
    if (!grid.isOpen() || grid.rowCount() == 0)
        return false;
    const auto choice =
        save_file_dialog(QStringLiteral("导出数据"), QStringLiteral("File"), export_filters());
    if (!choice)
        return false;
    auto format = export_format_for_filter(choice->filterIndex);
    if (!format) {
        msg::error(QStringLiteral("数据导出失败：未知的导出格式"));
        return false;
    }
    // Adds the extension of the chosen format where the name lacks it.
    QString path = export_file_name(choice->path, *format);
    // An Excel 97-2003 sheet holds 65,536 rows: say so and offer the newer workbook.
    if (*format == ExportFormat::Xls && grid.rowCount() + 1 > XlsWriter::maxRows) {
        if (!msg::confirm(xls_row_limit_message(grid.rowCount()) +
                          QStringLiteral("\n是否改为导出为 Excel 2007 工作簿(.xlsx)？")))
            return false;
        format = ExportFormat::Xlsx;
        // The old extension is cut off first, so "stock.xls" becomes "stock.xlsx" and not
        // "stock.xls.xlsx".
        path = export_file_name(path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)
                                    ? path.left(path.size() - 4)
                                    : path,
                                *format);
    }
    const Status written = exportWithProgress(grid, path, *format);
    if (!written) {
        // An empty error text is how writeRows marks a cancel, so other failures need a message or
        // they would pass silently here.
        if (written.error().isEmpty())
            return false; // cancelled: nothing was written
        msg::error(QStringLiteral("数据导出失败,您的机器未安装Microsoft Excel！") +
                   QStringLiteral("\n") + written.error());
        return false;
    }
    msg::notice(QStringLiteral("数据导出成功！"));
    return true;
}
