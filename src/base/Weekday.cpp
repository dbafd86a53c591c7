#include "Weekday.h"

QString weekday_name(const QDate &date)
{
    if (!date.isValid())
        return {};
    // QDate counts Monday as 1 and Sunday as 7.
    static const QString numerals = QStringLiteral("一二三四五六天");
    return QStringLiteral("星期") + numerals.at(date.dayOfWeek() - 1);
}
