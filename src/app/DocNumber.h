#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Globals;

// Document numbers: the two-letter prefix of the document kind, "-", the date part, "-", the
// serial ("XS-20240305-001"); without a date part under serial-only numbering ("XS-000001").
// The numbering setting (system parameter `code`) gives the date part and the serial width:
// "2" year and month with 4 digits, "1" year with 5, "0" no date with 6, anything else the day
// with 3.
struct DocNumberFormat
{
    QString datePart;
    int serialWidth = 3;

    static DocNumberFormat of(const Globals &globals);
    QString number(const QString &prefix, qint64 serial) const;
};

// Reserves the next document number of the kind `prefix` in the header table (Sales, Storage or
// Stocktaking) by writing its placeholder header row (state "0", today's date, the shop and the
// user, and `bs`). The number follows the greatest number of this kind, shop and period in text
// order; the first of a period has serial 1.
//
// When the number turns out to be taken already, by another client at the same moment or
// because the serial outgrew its width (after 999 under daily numbering comes 1000, which then
// stays the computed number), the notice "业务单号己被占用,请再点击一次进入页面!" is shown and no
// number is returned. A failure carries a message: a database error, a table or prefix that is
// not a numbered document kind, or a stored serial that is not a number (the numbering setting
// was changed after documents were written).
//
// On PostgreSQL a taken number ends the insert with an error, which would spoil an enclosing
// transaction: call it outside one.
Result<std::optional<QString>> doc_number_new(const QSqlDatabase &db, const Globals &globals,
                                              const QString &headerTable, const QString &prefix,
                                              const QString &bs);

// The steps of doc_number_new, for callers and tests that need them apart.
namespace docnumber {

// The number the next document of this kind would get (nothing is written).
Result<QString> next(const QSqlDatabase &db, const Globals &globals, const QString &headerTable,
                     const QString &prefix);
// Whether a header row of the shop already has this number.
Result<bool> taken(const QSqlDatabase &db, const Globals &globals, const QString &headerTable,
                   const QString &number);
// Writes the placeholder header row. When the unique key of the number refuses it (another
// client wrote the same number first), shows the taken notice and returns nothing.
Result<std::optional<QString>> reserve(const QSqlDatabase &db, const Globals &globals,
                                       const QString &headerTable, const QString &number,
                                       const QString &bs);
// The notice shown when a number is taken.
QString takenNotice();

} // namespace docnumber
