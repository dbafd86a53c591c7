#pragma once

#include <QDoubleSpinBox>

// A number box with up and down arrows (quantities, rates). Right-aligned; whole numbers unless
// decimals are set; the arrows and the wheel change the value by the step.
class SpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);
};
