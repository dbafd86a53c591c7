#pragma once

#include <QString>

// Whether the rights text (right codes, each wrapped in asterisks: "*zv1**zv2*") holds the right
// `code`: "*" + code + "*" occurs in it, ignoring case. "*zv10*" does not hold "zv1". An empty
// code is never held.
bool right_held(const QString &rights, const QString &code);
