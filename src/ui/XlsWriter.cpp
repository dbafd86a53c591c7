#include "XlsWriter.h"

#include "CompoundFile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// The workbook stream holds two substreams of BIFF8 records (type, length, data):
//   globals: BOF, CODEPAGE (UTF-16), WINDOW1, FONTs, XFs (15 style + our cell formats), STYLE,
//            BOUNDSHEET (where the sheet starts), SST (+ CONTINUE) with every text once,
//            EXTSST (index into the SST), EOF
//   sheet:   BOF, COLINFOs, DIMENSIONS, cells (LABELSST for text, NUMBER for numbers), WINDOW2, EOF

namespace {

constexpr int kMaxRecordData = 8224;

enum : quint16
{
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kWindow2 = 0x023E,
};

// Cell formats: indexes of the XF records after the 15 style XFs.
enum : quint16
{
    kXfGeneral = 15,
    kXfFixed2,
    kXfThousands2,
    kXfInteger,
    kXfThousandsInteger,
    kXfBold,
};

class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void utf16(const QString &s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
};

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    Bytes r;
    r.u16(type);
    r.u16(static_cast<quint16>(data.size()));
    out += r.data;
    out += data;
}

QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0);      // file history
    b.u32(0x0006); // lowest BIFF version that can read it
    return b.data;
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200);              // height in twentieths of a point: 10 pt
    b.u16(0);                // attributes
    b.u16(0x7FFF);           // colour: automatic
    b.u16(bold ? 700 : 400); // weight
    b.u16(0);                // super/subscript
    b.u8(0);                 // underline
    b.u8(0);                 // family
    b.u8(0x86);              // character set: GB2312
    b.u8(0);
    const QString name = QStringLiteral("宋体");
    b.u8(static_cast<quint8>(name.size()));
    b.u8(1); // UTF-16 characters
    b.utf16(name);
    return b.data;
}

QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001); // style XF (locked, no parent) / cell XF (locked, parent 0)
    b.u8(0x20);                     // bottom-aligned, general horizontal alignment
    b.u8(0);                        // rotation
    b.u8(0);                        // indent, shrink, reading order
    b.u8(style ? 0x00 : 0xF8 | (formatIndex ? 0x04 : 0)); // attributes this XF sets
    b.u32(0);                                             // no borders
    b.u32(0);                                             // border colours, no fill pattern
    b.u16(0x20C0);                                        // default pattern colours
    return b.data;
}

QByteArray shortString(const QString &s)
{
    Bytes b;
    b.u8(static_cast<quint8>(s.size()));
    b.u8(1);
    b.utf16(s);
    return b.data;
}

// The shared string table split into SST and CONTINUE records. A string's length and flags
// never straddle two records; its characters may, and then the next record starts with the
// flags byte again. Remembers where every bucket's first string starts (for EXTSST).
struct SharedStrings
{
    QList<QByteArray> records; // data of SST, then CONTINUEs
    struct Start
    {
        int record;
        int offset; // within the record's data
    };
    QList<Start> bucketStarts;
    int bucketSize = 8;
};

SharedStrings buildSharedStrings(const QStringList &strings, quint32 totalUses)
{
    SharedStrings out;
    out.bucketSize = std::max<int>(8, static_cast<int>((strings.size() + 127) / 128));
    Bytes cur;
    cur.u32(totalUses);
    cur.u32(static_cast<quint32>(strings.size()));
    auto room = [&] { return kMaxRecordData - static_cast<int>(cur.data.size()); };
    auto flush = [&] {
        out.records.append(cur.data);
        cur.data.clear();
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString &s = strings.at(i);
        if (room() < 3 + (s.isEmpty() ? 0 : 2))
            flush();
        if (i % out.bucketSize == 0)
            out.bucketStarts.append(
                {static_cast<int>(out.records.size()), static_cast<int>(cur.data.size())});
        cur.u16(static_cast<quint16>(s.size()));
        cur.u8(1); // UTF-16 characters
        int at = 0;
        while (at < s.size()) {
            int fit = room() / 2;
            if (fit == 0) {
                flush();
                cur.u8(1); // the characters go on, still UTF-16
                fit = room() / 2;
            }
            const int take = std::min<int>(fit, static_cast<int>(s.size()) - at);
            cur.utf16(s.mid(at, take));
            at += take;
        }
    }
    flush();
    return out;
}

} // namespace

XlsWriter::XlsWriter(const QString &sheetName) : m_sheetName(sheetName.left(31)) {}

void XlsWriter::setColumnWidth(int column, int characters)
{
    if (column < 0 || column >= maxColumns)
        return;
    m_widths.append({column, characters});
}

void XlsWriter::setText(int row, int column, const QString &text, bool bold)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns) {
        m_overflow = true;
        return;
    }
    // A cell of this format holds at most 32767 characters.
    m_cells.append({row, column, true, bold, text.left(32767), 0.0, NumberFormat::General});
}

void XlsWriter::setNumber(int row, int column, double value, NumberFormat format)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns) {
        m_overflow = true;
        return;
    }
    m_cells.append({row, column, false, false, QString(), value, format});
}

QByteArray XlsWriter::workbook() const
{
    QList<Cell> cells = m_cells;
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Each text once in the shared string table.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 uses = 0;
    for (const Cell &c : cells) {
        if (!c.isText)
            continue;
        ++uses;
        if (!stringIndex.contains(c.text)) {
            stringIndex.insert(c.text, static_cast<quint32>(strings.size()));
            strings.append(c.text);
        }
    }

    // --- globals ---
    QByteArray globals;
    record(globals, kBof, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // strings are UTF-16
        record(globals, kCodepage, b.data);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        b.u16(0);      // active sheet
        b.u16(0);      // first visible tab
        b.u16(1);      // selected tabs
        b.u16(0x0258); // tab bar width ratio
        record(globals, kWindow1, b.data);
    }
    // Fonts 0-3 (index 4 does not exist in this format); font 1 is bold.
    record(globals, kFont, font(false));
    record(globals, kFont, font(true));
    record(globals, kFont, font(false));
    record(globals, kFont, font(false));
    for (int i = 0; i < 15; ++i)
        record(globals, kXf, xf(0, 0, true));
    record(globals, kXf, xf(0, 0, false)); // general
    record(globals, kXf, xf(0, 2, false)); // 0.00
    record(globals, kXf, xf(0, 4, false)); // #,##0.00
    record(globals, kXf, xf(0, 1, false)); // 0
    record(globals, kXf, xf(0, 3, false)); // #,##0
    record(globals, kXf, xf(1, 0, false)); // bold text
    {
        Bytes b;
        b.u16(0x8000); // built-in style, XF 0
        b.u8(0);       // "Normal"
        b.u8(0xFF);
        record(globals, kStyle, b.data);
    }
    const int boundSheetAt = static_cast<int>(globals.size());
    {
        Bytes b;
        b.u32(0); // position of the sheet's BOF, filled in below
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.data += shortString(m_sheetName);
        record(globals, kBoundSheet, b.data);
    }
    const SharedStrings sst = buildSharedStrings(strings, uses);
    QList<int> sstRecordAt;
    for (int i = 0; i < sst.records.size(); ++i) {
        sstRecordAt.append(static_cast<int>(globals.size()));
        record(globals, i == 0 ? kSst : kContinue, sst.records.at(i));
    }
    {
        Bytes b;
        b.u16(static_cast<quint16>(sst.bucketSize));
        for (const SharedStrings::Start &s : sst.bucketStarts) {
            b.u32(static_cast<quint32>(sstRecordAt.at(s.record) + 4 + s.offset)); // stream position
            b.u16(static_cast<quint16>(4 + s.offset)); // offset within the record
            b.u16(0);
        }
        record(globals, kExtSst, b.data);
    }
    record(globals, kEof, {});
    qToLittleEndian(static_cast<quint32>(globals.size()), globals.data() + boundSheetAt + 4);

    // --- sheet ---
    QByteArray sheet;
    record(sheet, kBof, bof(0x0010));
    for (const auto &[column, characters] : m_widths) {
        Bytes b;
        b.u16(static_cast<quint16>(column));
        b.u16(static_cast<quint16>(column));
        b.u16(static_cast<quint16>(std::clamp(characters + 1, 1, 255) * 256));
        b.u16(kXfGeneral);
        b.u16(0);
        b.u16(0);
        record(sheet, kColInfo, b.data);
    }
    {
        int lastRow = -1;
        int lastColumn = -1;
        for (const Cell &c : cells) {
            lastRow = std::max(lastRow, c.row);
            lastColumn = std::max(lastColumn, c.column);
        }
        Bytes b;
        b.u32(0);
        b.u32(static_cast<quint32>(lastRow + 1));
        b.u16(0);
        b.u16(static_cast<quint16>(lastColumn + 1));
        b.u16(0);
        record(sheet, kDimensions, b.data);
    }
    for (const Cell &c : cells) {
        Bytes b;
        b.u16(static_cast<quint16>(c.row));
        b.u16(static_cast<quint16>(c.column));
        if (c.isText) {
            b.u16(c.bold ? kXfBold : kXfGeneral);
            b.u32(stringIndex.value(c.text));
            record(sheet, kLabelSst, b.data);
            continue;
        }
        quint16 xfIndex = kXfGeneral;
        switch (c.format) {
        case NumberFormat::General:
            break;
        case NumberFormat::Fixed2:
            xfIndex = kXfFixed2;
            break;
        case NumberFormat::Thousands2:
            xfIndex = kXfThousands2;
            break;
        case NumberFormat::Integer:
            xfIndex = kXfInteger;
            break;
        case NumberFormat::ThousandsInteger:
            xfIndex = kXfThousandsInteger;
            break;
        }
        b.u16(xfIndex);
        b.f64(c.number);
        record(sheet, kNumber, b.data);
    }
    {
        Bytes b;
        b.u16(0x06B6); // gridlines, headings, zeros, default header colour, outline, selected
        b.u16(0);      // first visible row
        b.u16(0);      // first visible column
        b.u16(0x0040); // grid line colour
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(sheet, kWindow2, b.data);
    }
    record(sheet, kEof, {});

    return compound_file_with_stream(QStringLiteral("Workbook"), globals + sheet);
}

Status XlsWriter::save(const QString &path) const
{
    if (m_overflow)
        return Status::failure(
            QStringLiteral("数据超出了 Excel 97-2003 工作表的大小（65536 行，256 列）"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    const QByteArray bytes = workbook();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Status::failure(file.errorString());
    return {};
}
