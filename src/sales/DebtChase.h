#pragma once

#include "Result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

struct Globals;

// Chasing debts: a settled sales-side document whose customer still owes money can carry a
// chase date (`hkrq`, "yyyy-MM-dd"; `hkrq_bs` "1" while one is set), the day the shop means to
// ask for the money.

namespace chasenotice {
QString set();                          // "【还款日期】设置成功！"
QString cleared();                      // "【还款日期】取消成功！"
QString missing(const QString &number); // the document no longer exists
} // namespace chasenotice

// The condition (no values) a `Sales` row must meet to be chased: settled ("3" or "4"), not a
// quotation (the number does not contain "BJ") and an outstanding amount other than 0 in cents.
// Returns with a balance, negative or not, are chased like sales.
QString chase_documents_condition();
// The condition of a row that has a chase date: set, and not empty. A date filter on `hkrq`
// goes with it, so that "up to a date" never lists the documents without one.
QString chase_dated_condition();

// Sets the chase date of the shop's document `number` (`hkrq` = the date, `hkrq_bs` "1").
// Neither this nor the clearing looks at the document's state: from a settlement dialog the date
// lands on the document being settled. A document that no longer exists is a failure.
Status chase_date_set(const QSqlDatabase &db, const Globals &globals, const QString &number,
                      const QDate &date);
// Clears it (`hkrq` empty, `hkrq_bs` "0").
Status chase_date_clear(const QSqlDatabase &db, const Globals &globals, const QString &number);

// How many chase documents of the shop have a chase date, for the reminders panel.
Result<int> chase_reminder_count(const QSqlDatabase &db, const Globals &globals);

// The list print's title by the kind of document `number`: "销售调拨清单(欠款)",
// "销售退货清单(欠款)", "预售清单(欠款)" or "销售清单(欠款)".
QString chase_list_title(const QString &number);
