#pragma once

#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct Globals;

// Importing receipt lines from a spreadsheet read by read_sheet: the first row holds the
// headings; the user maps columns to line fields by their captions.

namespace sheetnotice {
QString noFile();   // "首先选择要导入的Excel文件！"
QString readDone(); // "读取Excel文件成功,请在显示Excel文件底部设置相应字段,然后再点击[导入]按钮！"
QString nothingToRead(); // "请先选择Excel文件,然后再读取Excel文件,最后点击[导入]按钮！"
QString noMapping(); // "请先设置与Execl文件对应的字段,然后才可以导入数据！"
QString imported();  // "导入Excel文件成功！"
} // namespace sheetnotice

// The captions a column can be mapped to, in the order of the mapping list, without the blanks.
const QStringList &sheet_field_captions();
// The line column a caption stands for ("配件编码" → "pjbm"); "" for a blank or unknown caption.
QString sheet_field_column(const QString &caption);

struct SheetImportInput
{
    QList<QStringList> sheet; // as read: the headings first, then the data rows
    QStringList mapping;      // per sheet column a caption of sheet_field_captions() or blank
    bool wubi = false;        // "同时转换五笔简码"
};

// "导入": checks every row and every cell first (a number field must hold a plain number or be
// blank; a field mapped twice is refused), then inserts all rows as unposted lines of document
// `number` in one transaction: the mapped fields, the initials of name (Wubi only when asked)
// and model, and the defaults for blank cells (warehouse "配件库", quantity and prices 0, upper
// limit 50, lower limit 1). Rows whose mapped cells are all blank are passed over. A refusal
// names the sheet row and column and imports nothing. Returns how many lines were added.
Result<int> sheet_import(const QSqlDatabase &db, const Globals &globals, const QString &number,
                         const SheetImportInput &input);
