#pragma once

#include "PartForm.h"
#include "ReceiptLines.h"

// The part fields of a purchase-side line, as the receipt window's entry panel and the line
// dialog "配件[修改]" show them, in their entry order: code, name, brand, model, origin, unit,
// warehouse, shelf, quantity, the six prices, barcode, pinyin initials, category,
// interchangeable number, size, fitting models, stock limits, OEM code, remark and
// Wubi initials.
QList<PartFormField> receipt_line_fields();

// After the form is made: the stock limits take digits only.
void receipt_line_prepare(PartForm &form);
// The line the form holds (id 0).
ReceiptLine receipt_line_entry(const PartForm &form);
// Shows a line: prices and quantity with two decimals, the limits as whole numbers, the
// initials as stored.
void receipt_line_show(PartForm &form, const ReceiptLine &line);
