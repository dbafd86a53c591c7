#pragma once

#include "Result.h"

#include <QString>

// An amount of money in Chinese capital numerals, as written on invoices and printed documents:
// 1234567.89 gives "壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分", -10 gives "-壹拾圆整", 0 gives "零".
// The amount is rounded to cents first (half away from zero); an amount that rounds to zero
// gives "零". Amounts of 14 or more integer digits (from 10,000,000,000,000) have no units and
// fail, as do infinities and NaN.
Result<QString> amount_in_capitals(double amount);
