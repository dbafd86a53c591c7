#include "Dialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <cmath>
#include <limits>

QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

std::optional<Engine> parseEngine(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"sqlite" || n == u"sqlite3")
        return Engine::Sqlite;
    if (n == u"postgresql" || n == u"postgres" || n == u"pg")
        return Engine::Postgres;
    return std::nullopt;
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == u"QPSQL" ? Engine::Postgres : Engine::Sqlite;
}

namespace dialect {

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString containsPattern(const QString &text)
{
    return u'%' + escapeLike(text) + u'%';
}

QString startsWithPattern(const QString &text)
{
    return escapeLike(text) + u'%';
}

QString endsWithPattern(const QString &text)
{
    return u'%' + escapeLike(text);
}

QString likeCondition(Engine engine, const QString &column, const QString &placeholder)
{
    // SQLite's LIKE already ignores the case of ASCII letters (and can then use an index for
    // prefixes); PostgreSQL compares upper() forms, which an expression index can serve.
    if (engine == Engine::Sqlite)
        return column + QStringLiteral(" LIKE ") + placeholder + QStringLiteral(" ESCAPE '\\'");
    return QStringLiteral("upper(") + column + QStringLiteral(") LIKE upper(") + placeholder +
           QStringLiteral(") ESCAPE '\\'");
}

QString containsLiteral(Engine engine, const QString &column, const QString &placeholder)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("instr(") + column + QStringLiteral(", ") + placeholder +
               QStringLiteral(") > 0");
    return QStringLiteral("strpos(") + column + QStringLiteral(", ") + placeholder +
           QStringLiteral(") > 0");
}

namespace {

// Cents as a person reads the amount: 15 significant digits (as PostgreSQL does when it turns a
// double into a decimal), scaled to cents the same way, then rounded half away from zero. A
// 15-digit decimal survives the trip through a double unchanged.
qint64 centsAsWritten(double magnitude)
{
    const double exact = QString::number(magnitude, 'g', 15).toDouble();
    const double scaled = QString::number(exact * 100.0, 'g', 15).toDouble();
    return static_cast<qint64>(std::floor(scaled + 0.5));
}

} // namespace

qint64 toCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const double magnitude = std::fabs(amount);
    // Reading the amount as written moves it by less than a millionth of a cent per hundred
    // million; unless it lies that close to a half cent, rounding it directly gives the same
    // cents without the text in between.
    const double scaled = magnitude * 100.0;
    const double fraction = scaled - std::floor(scaled);
    const qint64 cents = std::fabs(fraction - 0.5) > 1e-9 + 1e-12 * scaled
                             ? static_cast<qint64>(std::floor(scaled + 0.5))
                             : centsAsWritten(magnitude);
    return amount < 0 ? -cents : cents;
}

double round2(double amount)
{
    return static_cast<double>(toCents(amount)) / 100.0;
}

bool sameMoney(double a, double b)
{
    return toCents(a) == toCents(b);
}

QString round2Sql(Engine engine, const QString &expr)
{
    if (engine == Engine::Postgres) {
        // float8 -> numeric keeps 15 significant digits; numeric round() goes half away from 0.
        return QStringLiteral("CAST(round(CAST((") + expr +
               QStringLiteral(") AS numeric), 2) AS double precision)");
    }
    // SQLite: round() with no digits rounds half away from zero; the small nudge removes the
    // binary noise of amounts such as 1.005 (stored as 1.00499999...).
    return QStringLiteral("(round((") + expr + QStringLiteral(") * 100 + (CASE WHEN (") + expr +
           QStringLiteral(") < 0 THEN -1e-7 ELSE 1e-7 END)) / 100.0)");
}

QString moneyNonZeroSql(const QString &expr)
{
    return QStringLiteral("abs(COALESCE(") + expr + QStringLiteral(", 0)) >= 0.005");
}

QString moneyIsZeroSql(const QString &expr)
{
    return QStringLiteral("abs(COALESCE(") + expr + QStringLiteral(", 0)) < 0.005");
}

QString textNumberSql(Engine engine, const QString &column)
{
    const QString t = QStringLiteral("trim(replace(") + column + QStringLiteral(", ',', ''))");
    if (engine == Engine::Postgres)
        return QStringLiteral("CASE WHEN ") + t +
               QStringLiteral(" ~ '^[-+]?([0-9]+([.][0-9]*)?|[.][0-9]+)$' THEN CAST(") + t +
               QStringLiteral(" AS double precision) END");
    // SQLite: digits with at most one point and a leading sign.
    return QStringLiteral("CASE WHEN ") + t + QStringLiteral(" GLOB '*[0-9]*' AND ") + t +
           QStringLiteral(" NOT GLOB '*[^0-9.+-]*' AND ") + t +
           QStringLiteral(" NOT GLOB '*.*.*' AND ") + QStringLiteral("substr(") + t +
           QStringLiteral(", 2) NOT GLOB '*[+-]*' THEN CAST(") + t +
           QStringLiteral(" AS REAL) END");
}

bool withinBounds(double value)
{
    // Half a cent above the largest amount still rounds to it.
    return std::isfinite(value) && std::fabs(value) < maxNumber + 0.005;
}

bool amountsWithinBounds(double quantity, std::initializer_list<double> prices)
{
    if (!withinBounds(quantity))
        return false;
    for (double price : prices)
        if (!withinBounds(price) || !withinBounds(quantity * price))
            return false;
    return true;
}

QString amountsOutOfBoundsMessage()
{
    return QStringLiteral("数量、单价或金额超出范围,金额最大为 9,999,999,999.99！");
}

QString notANumberMessage()
{
    return QStringLiteral("输入格式不正确，只能输入数字！");
}

QString outOfBoundsMessage()
{
    return QStringLiteral("数值超出范围,最大为 9,999,999,999.99！");
}

namespace {

// The number a plain decimal text spells, bounds aside; nothing when it is not one.
std::optional<double> plainNumber(const QString &input)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)?(\.\d+)?$)"));
    QString text = input.trimmed();
    if (text.isEmpty() || text == u"+" || text == u"-" || text == u".")
        return std::nullopt;
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    text.remove(u',');
    if (text.isEmpty() || text == u"+" || text == u"-")
        return std::nullopt;
    // The text is a decimal number, so a failed conversion is an overflow: beyond any bound.
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::infinity();
}

} // namespace

std::optional<double> parseNumber(const QString &input)
{
    const auto v = plainNumber(input);
    if (!v || !withinBounds(*v))
        return std::nullopt;
    return v;
}

QString numberRefusal(const QString &input)
{
    const auto v = plainNumber(input);
    if (!v)
        return notANumberMessage();
    return withinBounds(*v) ? QString() : outOfBoundsMessage();
}

std::optional<qint64> parseInteger(const QString &input)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString text = input.trimmed();
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString quoteIdentifier(Engine engine, const QString &name)
{
    Q_UNUSED(engine);
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("h:mm:ss"));
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace dialect
