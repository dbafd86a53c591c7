/*
 * Builds document numbers and reserves them by inserting a header row. next adds one to the serial
 * of the greatest stored number, taken looks the result up, and reserve inserts it; doc_number_new
 * runs them in that order and stops at the first that fails or finds the number in use. No lock is
 * held between the steps, so two clients can compute the same number, and the unique key decides
 * at the insert which of them gets it.
 */
#include "DocNumber.h"

#include "Dialect.h"
#include "Globals.h"
#include "Messages.h"
#include "Sql.h"

#include <QSqlError>

#include <algorithm>

namespace {

// The numbered document kinds: prefix and header table.
struct Kind
{
    // The views point at string literals, which live as long as the program, so they never dangle.
    QStringView prefix;
    QStringView table;
};

// Several prefixes share a table, so a new kind needs its own row here or next refuses it.
constexpr Kind kKinds[] = {
    {u"RK", u"Storage"}, {u"DH", u"Storage"},     {u"RD", u"Storage"}, {u"RT", u"Storage"},
    {u"XS", u"Sales"},   {u"YS", u"Sales"},       {u"BJ", u"Sales"},   {u"DB", u"Sales"},
    {u"XT", u"Sales"},   {u"PD", u"Stocktaking"},
};

// The date part starts after the two-letter prefix and its dash.
constexpr int kDatePartStart = 4;

// The header table's name as the program spells it, when it is one that holds numbered
// documents; the name goes into statements, so nothing else is accepted.
Result<QString> headerTableName(const QString &table)
{
    for (const Kind &k : kKinds) {
        if (table.compare(k.table, Qt::CaseInsensitive) == 0)
            return k.table.toString();
    }
    return Result<QString>::failure(
        QStringLiteral("“%1”不是业务单据的表头表，不能生成业务单号。").arg(table));
}

// Stricter than headerTableName: prefix and table must stand in the same row of kKinds, so "XS"
// with Storage is refused. The prefix is compared with case, the table name without.
Result<QString> headerTableFor(const QString &table, const QString &prefix)
{
    auto name = headerTableName(table);
    if (!name)
        return name;
    for (const Kind &k : kKinds) {
        if (prefix == k.prefix && *name == k.table)
            return name;
    }
    return Result<QString>::failure(
        QStringLiteral("单号前缀“%1”不属于表“%2”的单据。").arg(prefix, *name));
}

// Shows the notice that the number is taken; the caller then has no number.
std::optional<QString> numberTaken()
{
    msg::notice(docnumber::takenNotice());
    return std::nullopt;
}

// reserve stores this date in the header row. next checks it as well, so no number is offered that
// could not be reserved.
Status todayKnown(const Globals &globals)
{
    if (!globals.today().isValid())
        return Status::failure(QStringLiteral("未设置当前日期，不能生成业务单号。"));
    return {};
}

} // namespace

DocNumberFormat DocNumberFormat::of(const Globals &globals)
{
    const QString code = globals.param(QStringLiteral("code"));
    if (code == u"2")
        return {globals.TodayYM, 4};
    if (code == u"1")
        return {globals.TodayY, 5};
    // The empty date part makes number() leave out its section and next() drop the period
    // condition, so the serial runs on through all periods.
    if (code == u"0")
        return {QString(), 6};
    return {globals.TodayYMD, 3};
}

QString DocNumberFormat::number(const QString &prefix, qint64 serial) const
{
    // Padding never cuts: with width 3, serial 7 becomes "007" but 1000 stays "1000".
    const QString digits = QString::number(serial).rightJustified(serialWidth, u'0');
    if (datePart.isEmpty())
        return prefix + u'-' + digits;
    return prefix + u'-' + datePart + u'-' + digits;
}

namespace docnumber {

QString takenNotice()
{
    return QStringLiteral("业务单号己被占用,请再点击一次进入页面!");
}

Result<QString> next(const QSqlDatabase &db, const Globals &globals, const QString &headerTable,
                     const QString &prefix)
{
    const auto table = headerTableFor(headerTable, prefix);
    if (!table)
        return table;
    if (Status s = todayKnown(globals); !s)
        return Result<QString>::failure(s.error());
    const DocNumberFormat format = DocNumberFormat::of(globals);
    const Engine engine = engineOf(db);

    // max() compares text, which agrees with numeric order only while the serials are padded to
    // one width. The bound values must keep the order of the placeholders: shop, prefix, then the
    // date part if there is one.
    QString statement = QStringLiteral("SELECT max(zvcode) FROM ") + *table +
                        QStringLiteral(" WHERE oper_zv = ? AND ") +
                        dialect::containsLiteral(engine, QStringLiteral("zvcode"));
    QVariantList values{globals.ShopCode, prefix};
    if (!format.datePart.isEmpty()) {
        // substr counts from 1: in "XS-20240305-001" the date starts at character 4, and its 8
        // characters give "20240305".
        statement += QStringLiteral(" AND substr(zvcode, %1, %2) = ?")
                         .arg(kDatePartStart)
                         .arg(format.datePart.size());
        values << format.datePart;
    }
    auto latest = sql::scalar(db, statement, values);
    if (!latest)
        return Result<QString>::failure(latest.error());
    const QString last = latest->toString();
    // max() over no rows yields NULL, which reads as empty text: the first document of the period.
    if (last.isEmpty())
        return format.number(prefix, 1);

    // For "XS-20240305-009" and width 3 this takes "009", and the new number ends in "010".
    const QString serialText = last.right(format.serialWidth);
    // Each character is checked because a sign could pass as part of a number. After a change from
    // daily to monthly numbering, the last four characters of "XS-20240305-001" are "-001", which
    // must be refused and not counted on from.
    const bool digitsOnly = serialText.size() == format.serialWidth &&
                            std::all_of(serialText.begin(), serialText.end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    const auto serial = digitsOnly ? dialect::parseInteger(serialText) : std::nullopt;
    if (!serial)
        return Result<QString>::failure(
            QStringLiteral("业务单号“%1”的流水号“%2”不是数字，无法生成新单号。"
                           "单据编号设置可能在已有单据后被修改过，请恢复原来的设置。")
                .arg(last, serialText));
    return format.number(prefix, *serial + 1);
}

Result<bool> taken(const QSqlDatabase &db, const Globals &globals, const QString &headerTable,
                   const QString &number)
{
    const auto table = headerTableName(headerTable);
    if (!table)
        return Result<bool>::failure(table.error());
    auto found = sql::scalar(db,
                             QStringLiteral("SELECT 1 FROM ") + *table +
                                 QStringLiteral(" WHERE oper_zv = ? AND zvcode = ? LIMIT 1"),
                             {globals.ShopCode, number});
    if (!found)
        return Result<bool>::failure(found.error());
    // The query selects a constant, so only the presence of a row matters, not the value.
    return found->isValid();
}

Result<std::optional<QString>> reserve(const QSqlDatabase &db, const Globals &globals,
                                       const QString &headerTable, const QString &number,
                                       const QString &bs)
{
    using Out = Result<std::optional<QString>>;
    const auto table = headerTableName(headerTable);
    if (!table)
        return Out::failure(table.error());
    if (Status s = todayKnown(globals); !s)
        return Out::failure(s.error());
    // run is used here because the finished query is needed below to tell a taken number from
    // other database errors.
    const QSqlQuery q =
        sql::run(db,
                 QStringLiteral("INSERT INTO ") + *table +
                     QStringLiteral(" (zvcode, bs, kd_bs, zvdate, oper_zv, oper_no, oper_name)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {number, bs, QStringLiteral("0"), dialect::dateText(globals.today()),
                  globals.ShopCode, globals.CurrentUserCode, globals.CurrentUserName});
    if (!q.lastError().isValid())
        return std::optional<QString>(number);
    // Only a unique key violation means that the number is taken; any other error goes back as a
    // failure with its text.
    if (!sql::isUniqueViolation(q))
        return Out::failure(sql::errorText(q));
    return numberTaken();
}

} // namespace docnumber

Result<std::optional<QString>> doc_number_new(const QSqlDatabase &db, const Globals &globals,
                                              const QString &headerTable, const QString &prefix,
                                              const QString &bs)
{
    using Out = Result<std::optional<QString>>;
    const auto number = docnumber::next(db, globals, headerTable, prefix);
    if (!number)
        return Out::failure(number.error());
    const auto isTaken = docnumber::taken(db, globals, headerTable, *number);
    if (!isTaken)
        return Out::failure(isTaken.error());
    // This catches a number already stored, such as a serial past its width, without trying an
    // insert that must fail. Another client can still write the number after this check; reserve
    // then ends with the same notice.
    if (*isTaken)
        return numberTaken();
    return docnumber::reserve(db, globals, headerTable, *number, bs);
}
