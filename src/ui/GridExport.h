#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

#include <QList>

#include <functional>
#include <optional>

class FooterGrid;
class PagedQuery;
class QSqlDatabase;
class SqlOrder;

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

// The columns an export writes: the grid's shown columns in the order shown.
struct ExportColumns
{
    QStringList fields;
    QStringList titles;
    QList<int> widths; // characters
    QStringList formats;
};
ExportColumns export_columns(const FooterGrid &grid);

// The message for more rows than an Excel 97-2003 sheet holds.
QString xls_row_limit_message(qint64 rows);

// Writes every row of the grid (visible columns in the order shown, with their titles) to the
// file. Text formats hold the values as the grid shows them; the workbooks hold numbers as
// numbers with the column's number format. A paged grid's rows are read again from its
// statement a page at a time as they are written.
Status export_grid(const FooterGrid &grid, const QString &path, ExportFormat format);

// Writes the rows of a paged statement in `order`, reading and writing a page at a time (the
// .xlsx workbook in constant-memory mode). `progress` is told the rows written so far every few
// hundred rows; when it returns false the export stops, nothing is left at `path` and the result
// is a failure with an empty message. A failure leaves no file either.
Status export_query(const QSqlDatabase &db, const PagedQuery &query, const SqlOrder &order,
                    const ExportColumns &columns, const QString &path, ExportFormat format,
                    const std::function<bool(qint64 rows)> &progress = {});

// The export command of list windows: only when the grid is open and has rows, asks for the file
// ("File", the filters above), writes it and tells "数据导出成功！"; a failure gives
// "数据导出失败,您的机器未安装Microsoft Excel！" with the reason on the next line. More rows
// than a .xls sheet holds are refused with a question offering .xlsx instead. A paged list is
// written by a worker with its own connection under a progress dialog that can cancel (and then
// leaves no file). Cancelling the file dialog does nothing. True when written.
bool grid_export(const FooterGrid &grid);

// Writes the grid as a tab-delimited sheet (UTF-8): the title line; "序号" and the shown
// columns' titles; each row as the grid shows it after its record number; the footer line.
Status export_grid_sheet(const FooterGrid &grid, const QString &title, const QString &path);
// The export command of the receivables and payables windows: only when the grid has rows, asks
// for the file ("File", an Excel filter), writes the sheet to the chosen name with ".xls"
// appended, and asks "数据导出EXCEL成功,现在是否要打开导出的EXCEL文件？"; Yes opens it with the
// desktop's program for the file. True when written.
bool grid_export_sheet(const FooterGrid &grid, const QString &title);
