#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <initializer_list>
#include <optional>

class QSqlDatabase;

// The two database engines the program runs on.
enum class Engine
{
    Sqlite,
    Postgres
};

QString engineName(Engine engine); // "sqlite" / "postgresql"
std::optional<Engine> parseEngine(const QString &name);
Engine engineOf(const QSqlDatabase &db);

// Everything that differs between the engines, or that every statement must do the same way,
// is spelled here once.
namespace dialect {

// --- pattern matching -------------------------------------------------------------------
// Escapes the LIKE wildcards (% and _) and the escape character itself, so that what the user
// typed is matched literally.
QString escapeLike(const QString &text);
QString containsPattern(const QString &text);
QString startsWithPattern(const QString &text);
QString endsWithPattern(const QString &text);

// "column LIKE <placeholder>" ignoring the case of Latin letters on both engines, with the
// escape character declared. The placeholder is bound to one of the patterns above.
QString likeCondition(Engine engine, const QString &column,
                      const QString &placeholder = QStringLiteral("?"));

// True when the literal text bound at the placeholder occurs in the column (case-sensitive),
// e.g. a number prefix such as "BJ" inside a document number.
QString containsLiteral(Engine engine, const QString &column,
                        const QString &placeholder = QStringLiteral("?"));

// --- money ------------------------------------------------------------------------------
// Money is rounded half away from zero to cents, after reading the amount to 15 significant
// digits, so that 1.005 becomes 1.01 as a person expects, and the same on both engines.
qint64 toCents(double amount);
double round2(double amount);
bool sameMoney(double a, double b);
// SQL expression rounding `expr` to cents exactly like round2().
QString round2Sql(Engine engine, const QString &expr);
// SQL condition: the money expression is not zero when counted in cents.
QString moneyNonZeroSql(const QString &expr);
QString moneyIsZeroSql(const QString &expr);
// SQL expression reading a number kept as text in `column` (a program constant): group
// separators are dropped; a blank text or one that is not a plain decimal number gives NULL,
// which sums leave out.
QString textNumberSql(Engine engine, const QString &column);

// --- numbers from users and files ---------------------------------------------------------
// The largest magnitude of any amount, price or quantity the program takes, typed, imported or
// computed: ten integer digits with cents. Such an amount is exact in cents as a double, the
// amount in capitals (thirteen integer digits) still spells it and the sum of many of them, and
// the grids show it in full.
inline constexpr double maxNumber = 9999999999.99;
// Finite and within ±maxNumber (counted in cents).
bool withinBounds(double value);
// A quantity, its prices and every amount quantity × price within the bounds.
bool amountsWithinBounds(double quantity, std::initializer_list<double> prices);
// "数量、单价或金额超出范围,金额最大为 9,999,999,999.99！"
QString amountsOutOfBoundsMessage();
// "输入格式不正确，只能输入数字！"
QString notANumberMessage();
// "数值超出范围,最大为 9,999,999,999.99！"
QString outOfBoundsMessage();

// A plain decimal number ("12", "-3.5", "1,234.50", " 7 ") within the bounds; nothing else.
// Rejects empty text, letters, exponents, several dots, infinities, NaN and numbers beyond
// ±maxNumber. Every box and every import reads numbers through it.
std::optional<double> parseNumber(const QString &text);
// Why parseNumber refuses the text: notANumberMessage() or outOfBoundsMessage(); "" when it
// takes it.
QString numberRefusal(const QString &text);
std::optional<qint64> parseInteger(const QString &text);

// --- identifiers ------------------------------------------------------------------------
// A bare SQL identifier: letters, digits and underscores, not starting with a digit.
bool isPlainIdentifier(const QString &name);
// Quotes an identifier for the engine (only needed for names that come from settings).
QString quoteIdentifier(Engine engine, const QString &name);

// --- dates and times as stored text ------------------------------------------------------
QString dateText(const QDate &date);       // yyyy-MM-dd
QString timeText(const QTime &time);       // h:mm:ss
QString dateTimeText(const QDateTime &dt); // yyyy-MM-dd hh:mm:ss

} // namespace dialect
