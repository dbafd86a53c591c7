/*
 * Keeps one accepted, rounded number behind an editable line of text. Leaving the box or pressing
 * Enter runs commit(), which parses the text, checks the range and hands the number to setValue(),
 * or shows a message and restores the last accepted number. value() reads the text quietly, with
 * no message and no change of state.
 */
#include "MoneyEdit.h"

#include "Dialect.h"
#include "Messages.h"

#include <cmath>

namespace {

double roundTo(double value, int decimals)
{
    if (decimals == 2)
        return dialect::round2(value);
    // With 3 decimals, 1.2346 becomes 1234.6, then 1235 and at last 1.235.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent), m_minimum(-dialect::maxNumber), m_maximum(dialect::maxNumber)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
}

QString MoneyEdit::invalidMessage()
{
    return dialect::notANumberMessage();
}

QString MoneyEdit::rangeMessage()
{
    return QStringLiteral("输入的数值超出允许的范围！");
}

double MoneyEdit::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0.0;
    const auto parsed = dialect::parseNumber(t);
    if (parsed && *parsed >= m_minimum && *parsed <= m_maximum)
        return roundTo(*parsed, m_decimals);
    return m_value;
}

void MoneyEdit::setValue(double value)
{
    const double v = roundTo(value, m_decimals);
    // An equal value is only written again as text: typing 5 over 5.00 shows 5.00 and emits
    // nothing.
    const bool changed = v != m_value;
    m_value = v;
    showValue();
    if (changed)
        Q_EMIT valueChanged(m_value);
}

void MoneyEdit::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 6);
    // Digits dropped here are lost for good, and no valueChanged is emitted.
    m_value = roundTo(m_value, m_decimals);
    showValue();
}

void MoneyEdit::setRange(double minimum, double maximum)
{
    m_minimum = qMax(minimum, -dialect::maxNumber);
    m_maximum = qMin(maximum, dialect::maxNumber);
}

bool MoneyEdit::commit()
{
    if (m_committing)
        return true;
    const QString t = text().trimmed();
    // Blank counts as 0 and must still pass the range: with a minimum of 1 it is refused.
    std::optional<double> parsed =
        t.isEmpty() ? std::optional<double>(0.0) : dialect::parseNumber(t);
    if (parsed && *parsed >= m_minimum && *parsed <= m_maximum) {
        setValue(*parsed);
        return true;
    }
    // The message box takes the focus, which ends the editing a second time: ignore that one.
    m_committing = true;
    msg::warning(parsed ? rangeMessage() : dialect::numberRefusal(t));
    showValue();
    m_committing = false;
    return false;
}

void MoneyEdit::showValue()
{
    setText(QString::number(m_value, 'f', m_decimals));
}
