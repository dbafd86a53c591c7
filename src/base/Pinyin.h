#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Pinyin initials of Chinese names, the search key stored in the "_jm" columns.

// The initial of the double-byte GBK character b1 b2: an uppercase letter, a space (a
// second-level character without a reading), or nothing (not a GB2312 Chinese character).
std::optional<QChar> pinyin_initial_of(uchar b1, uchar b2);

// The initials of a text: every GBK double-byte character whose first byte is 0xA0 or above is
// replaced by its initial (or dropped when it has none); every other character stays as typed:
// ASCII letters keep their case, digits and punctuation stay, and so do characters whose GBK
// form starts below 0xA0 (the euro sign, the rarer GBK extension characters) and characters GBK
// cannot encode at all (emoji, rare ideographs outside GBK).
QString pinyin_initials(const QString &text);
