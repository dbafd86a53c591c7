/*
 * Turns cell values into display text by a column's format string, of which only the decimals
 * after the dot and a leading comma matter. An empty format leaves text alone and prints
 * floating-point values with up to 15 significant digits. With any other format the value is taken
 * or parsed as a number, rounded and then grouped; text that does not parse passes through
 * unchanged.
 */
#include "GridColumn.h"

#include "Dialect.h"

#include <cmath>

namespace {

// Groups the digits of the integer part in threes: "1234567.50" -> "1,234,567.50".
QString withThousands(const QString &number)
{
    const qsizetype start = number.startsWith(u'-') ? 1 : 0;
    qsizetype end = number.indexOf(u'.');
    if (end < 0)
        end = number.size();
    QString out = number;
    // For "-1234567", start is 1 and end is 8, so commas go in at 5 and then at 2. Going right to
    // left keeps the smaller positions valid, and i > start prevents a comma right after the sign.
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, u',');
    return out;
}

} // namespace

bool is_number_value(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

int format_decimals(const QString &format)
{
    if (format.isEmpty())
        return -1;
    const qsizetype dot = format.indexOf(u'.');
    return dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
}

QString format_grid_value(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty()) {
        if (value.metaType().id() == QMetaType::Double ||
            value.metaType().id() == QMetaType::Float) {
            const double d = value.toDouble();
            // Negative zero compares equal too, so it shows as "0" and not "-0".
            if (d == 0.0)
                return QStringLiteral("0");
            return QString::number(d, 'g', 15);
        }
        return value.toString();
    }
    double number = 0.0;
    if (is_number_value(value)) {
        number = value.toDouble();
    } else {
        const auto parsed = dialect::parseNumber(value.toString());
        if (!parsed)
            return value.toString();
        number = *parsed;
    }
    const int decimals = format_decimals(format);
    QString text;
    if (decimals == 2) {
        text = QString::number(dialect::round2(number), 'f', 2);
    } else {
        // Passing the product through 15 significant digits removes binary noise before rounding:
        // 2.4999999999999996 becomes 2.5 and rounds to 3.
        const double scale = std::pow(10.0, decimals);
        const double rounded =
            std::round(QString::number(number * scale, 'g', 15).toDouble()) / scale;
        text = QString::number(rounded, 'f', decimals);
    }
    // "-0.00" reads as a sign without a value.
    if (text.startsWith(u'-') && text.toDouble() == 0.0)
        text.remove(0, 1);
    if (format.startsWith(u','))
        text = withThousands(text);
    return text;
}
