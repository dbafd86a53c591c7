/*
 * Turns a spreadsheet file into a rectangular grid of strings. The entry point picks one of three
 * readers by file suffix; each builds rows of uneven length and hands them to squared(), which
 * evens them out. The .xls reader leans on FreeXL, the .csv reader is a small state machine over
 * decoded text, and the .xlsx reader unpacks the zip in memory and walks its XML parts, resolving
 * shared strings before the sheet that refers to them. Numeric cells of both Excel kinds go
 * through the same number formatting, so a value reads alike from either. Failures come back as a
 * message naming the file, never as a partial grid.
 */
#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <cmath>

// The number of decimals follows the magnitude: 1234.5 has floor(log10) = 3, so it is printed with
// 11 decimals as "1234.50000000000" and then trimmed to "1234.5". For 0.25 the exponent is -1,
// which gives 15 decimals.
QString sheet_number_text(double value)
{
    // NaN and infinity become empty text; they have no digits to print, and log10 below needs a
    // finite value.
    if (!std::isfinite(value))
        return QString();
    // The 1e15 bound keeps the cast well inside qint64. Zero also leaves here, so log10 never sees
    // it.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // 15 significant digits hold what the file stored; trailing zeros go.
    QString text = QString::number(value, 'f',
                                   std::max(0, 14 - int(std::floor(std::log10(std::fabs(value))))));
    // Without a decimal point the zeros belong to the integer: 1e20 is printed with no decimals
    // and must keep all of its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        // Rounding can leave nothing after the point: 1.0000000000000002 prints as
        // "1.00000000000000", shrinks to "1." and ends as "1".
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// Counts in base 26 with digits 1 to 26 and no zero, hence the n - 1 in both places. Index 27
// starts as n = 28: 27 % 26 = 1 gives "B", then n = 1 gives "A", so the name is "AB". An index of
// -1 gives an empty name.
QString sheet_column_name(int index)
{
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

namespace {

using Rows = QList<QStringList>;

QString unreadable(const QString &path, const QString &kind)
{
    return QStringLiteral("文件【%1】不是有效的%2文件,无法读取！")
        .arg(QFileInfo(path).fileName(), kind);
}

// Pads every row to the widest one and drops trailing rows without any text.
Rows squared(Rows rows)
{
    // Only rows at the end go. A blank row between used ones stays, so a row's index still matches
    // its place in the sheet.
    while (!rows.isEmpty()) {
        bool blank = true;
        for (const QString &cell : rows.back())
            blank = blank && cell.trimmed().isEmpty();
        if (!blank)
            break;
        rows.removeLast();
    }
    qsizetype width = 0;
    for (QStringList &row : rows) {
        // Trailing empty cells are cut before measuring, so columns that are empty in every row do
        // not widen the grid. A cell holding only spaces is not empty here and does count.
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
        width = std::max(width, row.size());
    }
    // From here on every row has exactly `width` cells, so callers can index any column of any
    // row.
    for (QStringList &row : rows)
        while (row.size() < width)
            row << QString();
    return rows;
}

// --- .xls ------------------------------------------------------------------------------------

Result<Rows> readXls(const QString &path)
{
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // A failed open may still have handed out a handle, which has to be released too.
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return Result<Rows>::failure(unreadable(path, QStringLiteral("Excel")));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    Rows out;
    // Sheets count from 0. Every later step runs only while rc is FREEXL_OK, so each failure falls
    // through to the single close below.
    int rc = freexl_select_active_worksheet(handle, 0);
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    for (unsigned int r = 0; rc == FREEXL_OK && r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; rc == FREEXL_OK && c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle, r, c, &cell);
            if (rc != FREEXL_OK)
                break;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                row << QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                row << sheet_number_text(cell.value.double_value);
                break;
            // FreeXL delivers dates and times as text already. The string belongs to the handle,
            // so it is copied into a QString before the close.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row << QString::fromUtf8(cell.value.text_value);
                break;
            // An empty cell still adds an entry; otherwise the cells to its right would slide one
            // column to the left.
            default:
                row << QString();
            }
        }
        out << row;
    }
    // The handle is closed before rc is examined, so success and failure both release it.
    freexl_close(handle);
    if (rc != FREEXL_OK)
        return Result<Rows>::failure(unreadable(path, QStringLiteral("Excel")));
    return squared(out);
}

// --- .xlsx: a zip of XML parts ---------------------------------------------------------------

quint32 le32(const QByteArray &b, qsizetype at)
{
    // Assembling single bytes works at any alignment and on any host byte order; uchar keeps bytes
    // above 127 from being sign-extended. The caller must have checked that four bytes exist at
    // `at`.
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// The entries of a zip archive held in memory: name → (method, compressed data, size).
class ZipArchive
{
public:
    // Indexes the archive from its central directory without unpacking anything; read() inflates
    // an entry on demand. Returns false when the directory cannot be found or followed, or lists
    // nothing.
    bool open(const QByteArray &bytes)
    {
        m_bytes = bytes;
        const qsizetype n = bytes.size();
        qsizetype eocd = -1;
        // The end record is at least 22 bytes long and may be followed by a comment of up to 65535
        // bytes, so the search runs backwards over that span. Input shorter than 22 bytes skips
        // the loop and leaves eocd at -1.
        for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at) {
            if (le32(bytes, at) == 0x06054b50) {
                eocd = at;
                break;
            }
        }
        if (eocd < 0)
            return false;
        const quint16 count = le16(bytes, eocd + 10);
        qsizetype at = le32(bytes, eocd + 16);
        for (int i = 0; i < count; ++i) {
            // The fixed part of a directory entry is 46 bytes; checking that it fits comes before
            // any of its fields are read.
            if (at + 46 > n || le32(bytes, at) != 0x02014b50)
                return false;
            Entry e;
            e.method = le16(bytes, at + 10);
            // Sizes are taken from the directory because a local header may hold zeros when the
            // archive was written as a stream.
            e.compressed = le32(bytes, at + 20);
            e.size = le32(bytes, at + 24);
            const quint16 nameLength = le16(bytes, at + 28);
            const quint16 extra = le16(bytes, at + 30);
            const quint16 comment = le16(bytes, at + 32);
            e.local = le32(bytes, at + 42);
            if (at + 46 + nameLength > n)
                return false;
            // A repeated name replaces the earlier entry.
            m_entries.insert(QString::fromUtf8(bytes.mid(at + 46, nameLength)), e);
            at += 46 + nameLength + extra + comment;
        }
        return !m_entries.isEmpty();
    }

    bool contains(const QString &name) const { return m_entries.contains(name); }

    // The entry's bytes; nothing when it is missing or damaged.
    std::optional<QByteArray> read(const QString &name) const
    {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.cend())
            return std::nullopt;
        const Entry &e = *it;
        const qsizetype n = m_bytes.size();
        if (qsizetype(e.local) + 30 > n || le32(m_bytes, e.local) != 0x04034b50)
            return std::nullopt;
        // The lengths of name and extra field are read again from the local header, since its
        // extra field may differ in length from the one in the directory.
        const qsizetype data =
            e.local + 30 + le16(m_bytes, e.local + 26) + le16(m_bytes, e.local + 28);
        // The declared size decides the allocation below, so it is capped at 512 MiB first.
        if (data + qsizetype(e.compressed) > n || e.size > 512u * 1024u * 1024u)
            return std::nullopt;
        // Method 0 is stored data and is returned as it lies; 8 is deflate, and other methods are
        // refused.
        if (e.method == 0)
            return m_bytes.mid(data, e.compressed);
        if (e.method != 8)
            return std::nullopt;
        QByteArray out(qsizetype(e.size), Qt::Uninitialized);
        z_stream z{};
        // Negative window bits select raw deflate, because zip entries carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_bytes.constData() + data));
        z.avail_in = e.compressed;
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = e.size;
        // One call has to finish the job, as the buffer has exactly the declared size. A stream
        // that ends early or holds more than declared fails the check on the next line.
        const int rc = inflate(&z, Z_FINISH);
        const bool ok = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!ok)
            return std::nullopt;
        return out;
    }

private:
    struct Entry
    {
        quint16 method = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 local = 0;
    };
    // Kept whole for the life of the object, since the entries store only offsets into it.
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

// The text of an element with rich-text runs: every <t> inside, phonetic hints left out.
QString elementText(QXmlStreamReader &xml)
{
    // Expects the reader on the element's start tag and leaves it on the matching end tag. Runs
    // "AB" and "C" give "ABC". On broken XML the text so far is returned, and the caller finds out
    // through hasError().
    QString text;
    const QStringView end = xml.name();
    // The name is copied because the reader's view of it does not outlast the next readNext().
    const QString endName = end.toString();
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// "C12" → column 2 (0-based), row 11 (0-based).
bool cellPosition(const QString &ref, int &row, int &column)
{
    // Letters are base 26 digits from 1: "AB3" gives 1 * 26 + 2 = 28, so column 27, and row 2. The
    // outputs are written even when the result is false.
    int i = 0;
    column = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --column;
    // These are the limits of an .xlsx sheet. They also bound how far a reference can make
    // readXlsx grow its grid.
    return ok && i > 0 && row >= 0 && column >= 0 && row < 1048576 && column < 16384;
}

// The path of the workbook's first sheet.
QString firstSheetPath(const ZipArchive &zip)
{
    // Used when the workbook part or its relationships cannot be read, or when no relationship
    // matches.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto book = zip.read(QStringLiteral("xl/workbook.xml"));
    const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!book || !rels)
        return fallback;
    QString rid;
    QXmlStreamReader x(*book);
    while (!x.atEnd() && rid.isEmpty()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet") {
            // name() is the local name without its prefix, so this finds the relationship id and
            // not sheetId.
            for (const auto &a : x.attributes())
                if (a.name() == u"id")
                    rid = a.value().toString();
        }
    }
    QXmlStreamReader r(*rels);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Relationship" &&
            r.attributes().value(QStringLiteral("Id")) == rid) {
            QString target = r.attributes().value(QStringLiteral("Target")).toString();
            // An absolute target loses its slash because zip entry names have none; a relative one
            // is resolved against the xl folder.
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return fallback;
}

Result<Rows> readXlsx(const QString &path)
{
    const QString bad = unreadable(path, QStringLiteral("Excel"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Rows>::failure(QStringLiteral("文件【%1】无法打开：%2")
                                         .arg(QFileInfo(path).fileName(), file.errorString()));
    ZipArchive zip;
    if (!zip.open(file.readAll()))
        return Result<Rows>::failure(bad);

    QStringList shared;
    // The part is optional, as a workbook without shared text may lack it; one that is present but
    // unreadable is an error.
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        const auto bytes = zip.read(QStringLiteral("xl/sharedStrings.xml"));
        if (!bytes)
            return Result<Rows>::failure(bad);
        QXmlStreamReader x(*bytes);
        while (!x.atEnd()) {
            // Cells refer to these strings by position, so each item is appended even when its
            // text is empty.
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                shared << elementText(x);
        }
        if (x.hasError())
            return Result<Rows>::failure(bad);
    }

    const auto sheet = zip.read(firstSheetPath(zip));
    if (!sheet)
        return Result<Rows>::failure(bad);
    Rows rows;
    QXmlStreamReader x(*sheet);
    int nextRow = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QStringLiteral("r")).toInt(&ok) - 1;
            nextRow = ok && r >= 0 ? r : nextRow;
            continue;
        }
        if (x.name() != u"c")
            continue;
        const auto attributes = x.attributes();
        const QString type = attributes.value(QStringLiteral("t")).toString();
        int row = nextRow, column = 0;
        const QString ref = attributes.value(QStringLiteral("r")).toString();
        if (!ref.isEmpty() && !cellPosition(ref, row, column))
            return Result<Rows>::failure(bad);
        // A cell without a reference goes right after the last one placed in its row.
        if (ref.isEmpty())
            column = rows.size() > row ? int(rows[row].size()) : 0;
        QString value;
        bool inlineText = false;
        // Runs to the cell's end tag and picks up only the value or the inline text; a formula's
        // own text is passed over, so its stored result is what counts.
        while (x.readNext() != QXmlStreamReader::Invalid) {
            if (x.isStartElement() && x.name() == u"v")
                value = x.readElementText();
            else if (x.isStartElement() && x.name() == u"is") {
                value = elementText(x);
                inlineText = true;
            } else if (x.isEndElement() && x.name() == u"c")
                break;
        }
        QString text;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index outside the table makes the whole file fail instead of yielding a blank
            // cell.
            if (!ok || index < 0 || index >= shared.size())
                return Result<Rows>::failure(bad);
            text = shared.at(index);
        } else if (type == u"inlineStr" || type == u"str" || inlineText) {
            text = value;
        } else if (type == u"b") {
            text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            text = value;
        } else if (!value.isEmpty()) {
            // Numbers may be stored with an exponent: "1.5E3" parses to 1500 and comes out as
            // "1500". Text that does not parse is kept as it stands.
            bool ok = false;
            const double number = value.toDouble(&ok);
            text = ok ? sheet_number_text(number) : value;
        }
        // The file may leave out empty rows and cells; filling the gaps keeps list indexes equal
        // to sheet positions.
        while (rows.size() <= row)
            rows << QStringList();
        QStringList &cells = rows[row];
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
        nextRow = row;
    }
    if (x.hasError())
        return Result<Rows>::failure(bad);
    return squared(rows);
}

// --- .csv ------------------------------------------------------------------------------------

QString decodeText(const QByteArray &bytes)
{
    // UTF-8 is tried first because GBK text seldom forms valid UTF-8, so a decoding error is a
    // usable signal. hasError() means something only after decode().
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Spreadsheet programs on Chinese systems save comma-separated text in GBK.
    QStringDecoder gbk("GBK");
    // The GBK codec depends on how Qt was built. Without it the UTF-8 attempt is returned, with
    // replacement characters.
    return gbk.isValid() ? gbk.decode(bytes) : text;
}

Result<Rows> readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Rows>::failure(QStringLiteral("文件【%1】无法打开：%2")
                                         .arg(QFileInfo(path).fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A zero byte does not occur in UTF-8 or GBK text, so the file is binary or in another
    // encoding.
    if (bytes.contains('\0'))
        return Result<Rows>::failure(unreadable(path, QStringLiteral("CSV")));
    const QString text = decodeText(bytes);
    Rows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // True once the current line has any content, including a lone comma or an opening quote,
    // which leave `cell` empty.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes a doubled quote stands for one: "a ""b""" becomes a "b". Commas
                // and line breaks there are plain text.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted cell only at its start; in 5" it is an ordinary character.
        if (ch == u'"' && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (ch == u',') {
            row << cell;
            cell.clear();
            any = true;
        } else if (ch == u'\n' || ch == u'\r') {
            // CR LF counts as one line end, and a lone CR or LF works as well.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
            any = true;
        }
    }
    if (quoted)
        return Result<Rows>::failure(unreadable(path, QStringLiteral("CSV")));
    // Adds a last line that has no line end. For "a," the cell is empty but `any` is true, so the
    // row becomes "a" and "". After a final line break nothing is added.
    if (any || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return squared(rows);
}

} // namespace

Result<QList<QStringList>> read_sheet(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return Result<Rows>::failure(QStringLiteral("文件【%1】不存在！").arg(info.fileName()));
    // The suffix alone, in any letter case, chooses the reader; the content is not probed.
    const QString suffix = info.suffix().toLower();
    if (suffix == u"xls")
        return readXls(path);
    if (suffix == u"xlsx")
        return readXlsx(path);
    if (suffix == u"csv")
        return readCsv(path);
    return Result<Rows>::failure(
        QStringLiteral("文件【%1】不是Excel文件(*.xls, *.xlsx)或CSV文件(*.csv)！")
            .arg(info.fileName()));
}
