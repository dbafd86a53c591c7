#pragma once

#include "ReportTemplate.h"

// Small template pieces for tests that write their own layouts.
namespace report::test {

// A text item 6 mm high at x, w wide.
inline Item textItem(const QString &text, double x, double w, const QString &format = QString())
{
    Item i;
    i.text = text;
    i.x = x;
    i.w = w;
    i.h = 6;
    i.format = format;
    return i;
}

inline Band makeBand(Band::Kind kind, double height, QList<Item> items, bool autoColumns = false)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.items = std::move(items);
    b.autoColumns = autoColumns;
    return b;
}

} // namespace report::test
