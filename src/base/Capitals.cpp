#include "Capitals.h"

#include "Dialect.h"

#include <cmath>

namespace {

// Digits 0-9 by position, then 分 (11) and 角 (12), then the units of integer digits 1 to 13
// counted from the right at positions 13 to 25.
const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖◇分角圆拾佰仟万拾佰仟亿拾佰仟万");
constexpr int kMaxIntegerDigits = 13;

QString numeral(int digit)
{
    return kNumerals.at(digit);
}

QString unit(int position)
{
    return kNumerals.at(12 + position);
}

} // namespace

Result<QString> amount_in_capitals(double amount)
{
    if (!std::isfinite(amount))
        return Result<QString>::failure(QStringLiteral("金额不是有效的数字。"));
    const qint64 cents = dialect::toCents(std::fabs(amount));
    if (cents == 0)
        return QStringLiteral("零");
    const QString integer = QString::number(cents / 100);
    if (integer.size() > kMaxIntegerDigits)
        return Result<QString>::failure(
            QStringLiteral("金额 %1 太大，无法写成大写金额（整数部分最多 13 位）。")
                .arg(QString::number(amount, 'f', 2)));
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    const bool belowOne = std::fabs(amount) < 1.0;

    // Integer digits from the units digit leftwards; a run of zeros writes one 零, and 万, 亿 and
    // 圆 stand even when their own digit is zero.
    QString text;
    bool lowerZero = belowOne;
    for (int position = 1; position <= integer.size(); ++position) {
        const int digit = integer.at(integer.size() - position).digitValue();
        QString part;
        if (digit != 0) {
            part = numeral(digit) + unit(position);
        } else {
            if (!lowerZero && position != 1 && position != 5 && position != 9)
                part += numeral(0);
            if (position == 5 || position == 9 || (position == 1 && !lowerZero))
                part += unit(position);
        }
        text.prepend(part);
        lowerZero = digit == 0;
    }

    const QString fenText = fen != 0 ? numeral(fen) + kNumerals.at(11) : QStringLiteral("整");
    QString jiaoText;
    if (jiao != 0)
        jiaoText = numeral(jiao) + kNumerals.at(12);
    else if (fen != 0 && !belowOne)
        jiaoText = numeral(0);
    text += jiaoText + fenText;

    text.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    if (amount < 0)
        text.prepend(u'-');
    return text;
}
