#pragma once

#include <QString>
#include <QVariant>

#include <utility>

// What a grid footer cell shows under a column.
enum class FooterKind
{
    None,  // nothing
    Label, // a fixed text such as "合计"
    Count, // the number of rows
    Sum,   // the sum of the column's numbers, in the column's format
};

// How a column's cells are aligned. Auto: numbers right, everything else left.
enum class ColumnAlign
{
    Auto,
    Left,
    Center,
    Right,
};

// One column of a FooterGrid as a window designs it: which field of the query it shows, its
// title, width in characters, number format, alignment, footer and whether it starts visible.
// Built fluently: GridColumn("C_sq", "尚欠金额").money().sum().
struct GridColumn
{
    QString field;
    QString title;
    int width = 10; // in characters of the grid's font
    QString format; // "" as stored, "0.00" two decimals, ",0.00" with thousands
                    // separators; any "0", "0.0…", ",0", ",0.0…" works alike
    ColumnAlign align = ColumnAlign::Auto;
    FooterKind footer = FooterKind::None;
    QString footerText;   // the label of a FooterKind::Label footer
    QString sumField;     // a Sum footer of another field of the rows ("" this column's)
    QString footerFormat; // the number format of that sum
    QString sumShownWith; // that sum shows only while this field's column is shown
    bool visible = true;
    // Where a list statement takes the field from: "" the field itself; otherwise an SQL
    // expression over the row, selected under the field's name. A column the window computes
    // itself (setComputedColumn) is not selected at all.
    QString expression;
    bool computedByWindow = false;

    GridColumn() = default;
    GridColumn(QString fieldName, QString columnTitle, int widthInChars = 10)
        : field(std::move(fieldName)), title(std::move(columnTitle)), width(widthInChars)
    {
    }
    // From literals: the field in ASCII, the title in UTF-8.
    GridColumn(const char *fieldName, const char *columnTitle, int widthInChars = 10)
        : field(QString::fromLatin1(fieldName)), title(QString::fromUtf8(columnTitle)),
          width(widthInChars)
    {
    }

    // Money: "0.00", right-aligned.
    GridColumn money() const
    {
        GridColumn c = *this;
        c.format = QStringLiteral("0.00");
        c.align = ColumnAlign::Right;
        return c;
    }
    GridColumn formatted(const QString &numberFormat) const
    {
        GridColumn c = *this;
        c.format = numberFormat;
        return c;
    }
    GridColumn aligned(ColumnAlign a) const
    {
        GridColumn c = *this;
        c.align = a;
        return c;
    }
    GridColumn label(const QString &text) const
    {
        GridColumn c = *this;
        c.footer = FooterKind::Label;
        c.footerText = text;
        return c;
    }
    // The footer label every list uses under its first column.
    GridColumn total() const { return label(QStringLiteral("合计")); }
    GridColumn count() const
    {
        GridColumn c = *this;
        c.footer = FooterKind::Count;
        return c;
    }
    GridColumn sum() const
    {
        GridColumn c = *this;
        c.footer = FooterKind::Sum;
        return c;
    }
    // The sum of another field of the rows under this column, in `numberFormat`. With
    // `onlyWhileShown`, the sum shows only while the column of that field is shown (the sum of
    // a hidden cost column would give the cost away).
    GridColumn sumOf(const QString &otherField, const QString &numberFormat,
                     const QString &onlyWhileShown = {}) const
    {
        GridColumn c = *this;
        c.footer = FooterKind::Sum;
        c.sumField = otherField;
        c.footerFormat = numberFormat;
        c.sumShownWith = onlyWhileShown;
        return c;
    }
    GridColumn hidden() const
    {
        GridColumn c = *this;
        c.visible = false;
        return c;
    }
    // Selected as `sql` (a program constant) under the field's name.
    GridColumn selectedAs(const QString &sql) const
    {
        GridColumn c = *this;
        c.expression = sql;
        return c;
    }
    // Filled by the window, not by the statement.
    GridColumn byWindow() const
    {
        GridColumn c = *this;
        c.computedByWindow = true;
        return c;
    }
};

// Formats a value for display by a column format: "" leaves the value as it is (numbers
// without trailing zeros), "0.00" rounds half away from zero to two decimals, a leading ","
// adds thousands separators. Null values give an empty text.
QString format_grid_value(const QVariant &value, const QString &format);
// Whether a value holds a number (rather than text, a date or nothing).
bool is_number_value(const QVariant &value);
// The number of decimals of a format such as "0.00" (0 for "0" or ""), -1 for "".
int format_decimals(const QString &format);
