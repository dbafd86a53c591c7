#pragma once

#include <QLineEdit>

// A money box: right-aligned, shows its value with two decimals ("0.00"). What is typed is read
// as a plain number when the user leaves the box or presses Enter; text that is not a number
// gets a clear message and the previous value comes back. A blank box is 0.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    // The value: what the box holds now when that is a number, else the last accepted value.
    double value() const;
    void setValue(double value);
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    // Values outside the range are refused like text that is not a number. The range is never
    // wider than the bounds of every number (dialect::maxNumber), which is also the default.
    void setRange(double minimum, double maximum);

    // Reads what was typed now; false (after the message) when it was refused.
    bool commit();

    // The message shown for text that is not a number.
    static QString invalidMessage();
    // The message shown for a number outside the range.
    static QString rangeMessage();

Q_SIGNALS:
    void valueChanged(double value);

private:
    void showValue();

    double m_value = 0.0;
    int m_decimals = 2;
    double m_minimum;
    double m_maximum;
    bool m_committing = false;
};
