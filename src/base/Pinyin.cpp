#include "Pinyin.h"

#include <QFile>
#include <QStringEncoder>

namespace {

// First bytes B0 to D7: ranges of second bytes and the initial they give. A row with the whole
// byte range 00-FF is one whose letter holds for any second byte.
struct Range
{
    uchar b1First;
    uchar b1Last;
    uchar b2First;
    uchar b2Last;
    char letter;
};

constexpr uchar kAnyFirst = 0x00;
constexpr uchar kAnyLast = 0xFF;

// clang-format off
constexpr Range kLevel1[] = {
    {0xB0, 0xB0, 0xA1, 0xC4, 'A'}, {0xB0, 0xB0, 0xC5, 0xFE, 'B'},
    {0xB1, 0xB1, kAnyFirst, kAnyLast, 'B'},
    {0xB2, 0xB2, 0xA1, 0xC0, 'B'}, {0xB2, 0xB2, 0xC1, 0xCD, 'C'}, {0xB2, 0xB2, 0xCE, 0xCE, 'S'},
    {0xB2, 0xB2, 0xCF, 0xFE, 'C'},
    {0xB3, 0xB3, kAnyFirst, kAnyLast, 'C'},
    {0xB4, 0xB4, 0xA1, 0xED, 'C'}, {0xB4, 0xB4, 0xEE, 0xFE, 'D'},
    {0xB5, 0xB5, kAnyFirst, kAnyLast, 'D'},
    {0xB6, 0xB6, 0xA1, 0xE9, 'D'}, {0xB6, 0xB6, 0xEA, 0xFE, 'E'},
    {0xB7, 0xB7, 0xA1, 0xA1, 'E'}, {0xB7, 0xB7, 0xA2, 0xFE, 'F'},
    {0xB8, 0xB8, 0xA1, 0xC0, 'F'}, {0xB8, 0xB8, 0xC1, 0xFE, 'G'},
    {0xB9, 0xB9, 0xA1, 0xFD, 'G'}, {0xB9, 0xB9, 0xFE, 0xFE, 'H'},
    {0xBA, 0xBA, kAnyFirst, kAnyLast, 'H'},
    {0xBB, 0xBB, 0xA1, 0xF6, 'H'}, {0xBB, 0xBB, 0xF7, 0xFE, 'J'},
    {0xBC, 0xBE, kAnyFirst, kAnyLast, 'J'},
    {0xBF, 0xBF, 0xA1, 0xA5, 'J'}, {0xBF, 0xBF, 0xA6, 0xFE, 'K'},
    {0xC0, 0xC0, 0xA1, 0xAB, 'K'}, {0xC0, 0xC0, 0xAC, 0xFE, 'L'},
    {0xC1, 0xC1, kAnyFirst, kAnyLast, 'L'},
    {0xC2, 0xC2, 0xA1, 0xE7, 'L'}, {0xC2, 0xC2, 0xE8, 0xFE, 'M'},
    {0xC3, 0xC3, kAnyFirst, kAnyLast, 'M'},
    {0xC4, 0xC4, 0xA1, 0xC2, 'M'}, {0xC4, 0xC4, 0xC3, 0xFE, 'N'},
    {0xC5, 0xC5, 0xA1, 0xB5, 'N'}, {0xC5, 0xC5, 0xB6, 0xBD, 'O'}, {0xC5, 0xC5, 0xBE, 0xFE, 'P'},
    {0xC6, 0xC6, 0xA1, 0xD9, 'P'}, {0xC6, 0xC6, 0xDA, 0xFE, 'Q'},
    {0xC7, 0xC7, kAnyFirst, kAnyLast, 'Q'},
    {0xC8, 0xC8, 0xA1, 0xBA, 'Q'}, {0xC8, 0xC8, 0xBB, 0xF5, 'R'}, {0xC8, 0xC8, 0xF6, 0xFE, 'S'},
    {0xC9, 0xCA, kAnyFirst, kAnyLast, 'S'},
    {0xCB, 0xCB, 0xA1, 0xF9, 'S'}, {0xCB, 0xCB, 0xFA, 0xFE, 'T'},
    {0xCC, 0xCC, kAnyFirst, kAnyLast, 'T'},
    {0xCD, 0xCD, 0xA1, 0xD9, 'T'}, {0xCD, 0xCD, 0xDA, 0xFE, 'W'},
    {0xCE, 0xCE, 0xA1, 0xF3, 'W'}, {0xCE, 0xCE, 0xF4, 0xFE, 'X'},
    {0xCF, 0xD0, kAnyFirst, kAnyLast, 'X'},
    {0xD1, 0xD1, 0xA1, 0xB8, 'X'}, {0xD1, 0xD1, 0xB9, 0xFE, 'Y'},
    {0xD2, 0xD3, kAnyFirst, kAnyLast, 'Y'},
    {0xD4, 0xD4, 0xA1, 0xD0, 'Y'}, {0xD4, 0xD4, 0xD1, 0xFE, 'Z'},
    {0xD5, 0xD7, kAnyFirst, kAnyLast, 'Z'},
};
// clang-format on

constexpr uchar kLevel2First = 0xD8;
constexpr uchar kLevel2Last = 0xF7;
constexpr int kLevel2Rows = kLevel2Last - kLevel2First + 1; // 32
constexpr int kLevel2Columns = 94;                          // second bytes A1 to FE

// The second-level table: one row of 94 initials per first byte D8 to F7. Read once from the
// program's resources; an unreadable or malformed table gives no initials for these characters.
const QByteArray &level2Table()
{
    static const QByteArray table = [] {
        QFile f(QStringLiteral(":/data/pinyin_level2.txt"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return QByteArray();
        QByteArray all;
        int rows = 0;
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (line.size() != kLevel2Columns)
                return QByteArray();
            all += line;
            ++rows;
        }
        return rows == kLevel2Rows ? all : QByteArray();
    }();
    return table;
}

std::optional<QChar> firstLevel(uchar b1, uchar b2)
{
    for (const Range &r : kLevel1) {
        if (b1 >= r.b1First && b1 <= r.b1Last && b2 >= r.b2First && b2 <= r.b2Last)
            return QChar(QLatin1Char(r.letter));
    }
    return std::nullopt;
}

} // namespace

std::optional<QChar> pinyin_initial_of(uchar b1, uchar b2)
{
    if (b1 < 0xB0 || b1 > kLevel2Last)
        return std::nullopt;
    if (b1 >= kLevel2First) {
        if (b2 < 0xA1 || b2 > 0xFE)
            return std::nullopt;
        const QByteArray &table = level2Table();
        if (table.isEmpty())
            return std::nullopt;
        const char c = table.at((b1 - kLevel2First) * kLevel2Columns + (b2 - 0xA1));
        return QChar(QLatin1Char(c));
    }
    return firstLevel(b1, b2);
}

QString pinyin_initials(const QString &text)
{
    // Each character is encoded on its own, so that one character GBK cannot encode (or one
    // from GBK's extension area, whose second byte may look like a first byte) never shifts the
    // walk out of step with the characters. A character GBK cannot encode comes out as one
    // zero byte.
    thread_local QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless |
                                               QStringConverter::Flag::ConvertInvalidToNull);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QStringView ch = QStringView(text).mid(i, width);
        i += width;
        if (ch.at(0).unicode() < 0x80) {
            out += ch;
            continue;
        }
        const QByteArray bytes = gbk.encode(ch);
        if (bytes.size() != 2 || uchar(bytes.at(0)) < 0xA0) {
            out += ch;
            continue;
        }
        if (const auto letter = pinyin_initial_of(uchar(bytes.at(0)), uchar(bytes.at(1))))
            out += *letter;
    }
    return out;
}
