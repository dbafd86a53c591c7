/*
 * Sets up a whole-number box that returns to its last valid value after an invalid entry.
 */
#include "SpinEdit.h"

SpinEdit::SpinEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setDecimals(0);
    setRange(-999999999.0, 999999999.0);
    setGroupSeparatorShown(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setValue(0);
}
