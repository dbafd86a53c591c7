#pragma once

#include <QDate>
#include <QString>

// "星期" followed by the weekday's numeral: 星期天 for Sunday, 星期一 to 星期六 for the others.
// An invalid date gives an empty text.
QString weekday_name(const QDate &date);
