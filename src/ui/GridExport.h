#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

#include <optional>

class FooterGrid;

// The formats of grid export, in the order of the save dialog's filters (index = position + 1).
enum class ExportFormat
{
    Xls = 1,  // Excel 97-2003 workbook
    Txt = 2,  // tab-separated text with a title line
    Htm = 3,  // HTML table
    Rtf = 4,  // RTF table
    Csv = 5,  // comma-separated values
    Xlsx = 6, // Excel 2007 workbook
};

// The save dialog's filters, in format order.
QStringList export_filters();
// The file extension of a format, without the dot ("xls").
QString export_extension(ExportFormat format);
// The format of a 1-based filter index; nothing for an unknown index.
std::optional<ExportFormat> export_format_for_filter(int filterIndex);
// The chosen file name with "." and the extension appended unless it already ends in it
// (compared ignoring case).
QString export_file_name(const QString &chosen, ExportFormat format);

// Writes every row of the grid (visible columns in the order shown, with their titles) to the
// file. Text formats hold the values as the grid shows them; the workbooks hold numbers as
// numbers with the column's number format.
Status export_grid(const FooterGrid &grid, const QString &path, ExportFormat format);

// The export command of list windows: only when the grid is open and has rows, asks for the file
// ("File", the filters above), writes it and tells "数据导出成功！"; any failure gives
// "数据导出失败,您的机器未安装Microsoft Excel！". Cancelling does nothing. True when written.
bool grid_export(const FooterGrid &grid);
