#pragma once

#include <QFont>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QString>
#include <QStringList>

// The CJK fonts draw a radical and its ideograph with one glyph, and Qt's PDF files map such a
// glyph back to the lowest character using it, the radical (金 reads back as ⾦, 页 as ⻚).
// This maps the radicals of the print font back to the ideographs sharing their glyph.
inline QChar ideographOfRadical(QChar c)
{
    static const QHash<char16_t, QChar> map = [] {
        QHash<char16_t, QChar> out;
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        QHash<quint32, QChar> ideographByGlyph;
        for (char16_t u = 0x4E00; u <= 0x9FFF; ++u) {
            const QList<quint32> g = font.glyphIndexesForString(QString(QChar(u)));
            if (!g.isEmpty() && g.first() != 0 && !ideographByGlyph.contains(g.first()))
                ideographByGlyph.insert(g.first(), QChar(u));
        }
        for (char16_t u = 0x2E80; u <= 0x2FDF; ++u) {
            const QList<quint32> g = font.glyphIndexesForString(QString(QChar(u)));
            if (!g.isEmpty() && ideographByGlyph.contains(g.first()))
                out.insert(u, ideographByGlyph.value(g.first()));
        }
        return out;
    }();
    return map.value(c.unicode(), c);
}

// The text of a PDF file as pdftotext lays it out (pages separated by form feeds); empty when
// the file cannot be read.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (QChar &c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            c = ideographOfRadical(c);
    return text;
}

// The pages of a PDF file's text.
inline QStringList pdfPages(const QString &path)
{
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
