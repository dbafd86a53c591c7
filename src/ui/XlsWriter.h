#pragma once

#include "Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Writes a one-sheet Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file), the format
// every spreadsheet program opens as ".xls". Strings go into the shared string table; numbers are
// written as numbers with an optional number format.
class XlsWriter
{
public:
    // Built-in number formats a cell may carry.
    enum class NumberFormat
    {
        General,
        Fixed2,          // 0.00
        Thousands2,      // #,##0.00
        Integer,         // 0
        ThousandsInteger // #,##0
    };

    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    // Column width in characters.
    void setColumnWidth(int column, int characters);
    // Texts longer than a cell holds (32767 characters) are cut there.
    void setText(int row, int column, const QString &text, bool bold = false);
    void setNumber(int row, int column, double value, NumberFormat format = NumberFormat::General);

    // At most 65536 rows and 256 columns fit a sheet of this format; a cell beyond them makes
    // save() fail.
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    // The whole file as bytes.
    QByteArray workbook() const;
    Status save(const QString &path) const;

private:
    struct Cell
    {
        int row;
        int column;
        bool isText;
        bool bold;
        QString text;
        double number;
        NumberFormat format;
    };
    QString m_sheetName;
    QList<Cell> m_cells;
    QList<QPair<int, int>> m_widths;
    bool m_overflow = false;
};
