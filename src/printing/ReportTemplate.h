#pragma once

#include "Result.h"

#include <QList>
#include <QString>

#include <optional>

// A printed layout: a banded report template, kept as a JSON file in the working folder's
// Print/ folder (<name>.json) so that users can edit it in the designer, read it and compare
// versions. Keys are written sorted with two-space indentation, numbers in millimetres.
//
// Texts are Mustache templates (kainjow::mustache) over:
//   - the variables, by name without regard to case: {{zv_title}}, {{zv_code}} ...;
//   - the current row of a dataset, by dataset and field name: {{FR_DataSet.pjbm}};
//   - the engine's functions: {{Line}} (the row number within the detail band, from 1),
//     {{Page}} and {{Pages}}, {{#SUM}}FR_DataSet.sl{{/SUM}} (sum of a field over all rows),
//     {{#COUNT}}FR_DataSet{{/COUNT}} (number of rows).
// An item's `format` ("0.00", ",0.00") applies when its whole text renders as a number.
namespace report {

struct Font
{
    QString family;  // empty: the template's font
    double size = 0; // points; 0: the template's size
    bool bold = false;
    bool italic = false;
};

enum class Align
{
    Left,
    Center,
    Right
};

struct Item
{
    enum class Kind
    {
        Text,
        Line,
        Rect
    };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // mm, relative to the band's top-left corner
    QString text;
    QString format;
    Align align = Align::Left;
    Font font;
    bool frame = false; // draw a frame around the text cell
};

struct Band
{
    enum class Kind
    {
        Title,      // once, at the top of the first page
        PageHeader, // at the top of every page (below the title on the first)
        Detail,     // once per row of `dataset`
        PageFooter, // at the bottom of every page
        Summary,    // once, after the last detail row
    };
    Kind kind = Kind::Detail;
    double height = 0; // mm
    QString dataset;   // Detail: the dataset it repeats over
    // Lists: a header or detail band with `autoColumns` lays out one cell per visible column of
    // the dataset (titles and widths as the printing window gives them), after its own items.
    // The cells take the band's bottom row, as high as the detail band (a header band may hold
    // other texts above them), and start right of the band's own texts in that row.
    bool autoColumns = false;
    QList<Item> items;
};

struct Template
{
    static constexpr int kFormatVersion = 1;

    QString name;                            // template name, e.g. "xsd"
    QString title;                           // what the chooser calls it, e.g. "销售单"
    QString pageSize = QStringLiteral("A4"); // A4, A5, B5, Letter
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
    Font font{QStringLiteral("WenQuanYi Micro Hei"), 10, false, false};
    QList<Band> bands;

    // Reads a template file; a missing file is a failure the caller may treat as "empty report".
    static Result<Template> load(const QString &path);
    static Result<Template> fromJson(const QByteArray &json);
    QByteArray toJson() const;
    Status save(const QString &path) const;

    const Band *band(Band::Kind kind) const;
};

} // namespace report
