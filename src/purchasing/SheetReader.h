#pragma once

#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reads the first worksheet of a spreadsheet file as text: Excel 97-2003 workbooks (".xls"),
// Office Open XML workbooks (".xlsx") and comma-separated text (".csv", UTF-8 or GBK). Rows run
// from the sheet's first row to its last used one and all have as many cells as the widest
// used row; empty cells are "". Numbers come as a person reads them: without an exponent, and
// integral values without ".0" (a code stored as the number 123456789012 reads "123456789012").
// A file that cannot be read as its kind gives a message naming it.
Result<QList<QStringList>> read_sheet(const QString &path);

// A number as read_sheet gives it.
QString sheet_number_text(double value);

// "A", "B", ..., "Z", "AA", ... for column `index` (0-based).
QString sheet_column_name(int index);
