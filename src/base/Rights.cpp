/*
 * Searches for the wrapped code as a substring, so separators between codes do not matter.
 */
#include "Rights.h"

bool right_held(const QString &rights, const QString &code)
{
    if (code.isEmpty())
        return false;
    const QString wrapped = u'*' + code + u'*';
    return rights.contains(wrapped, Qt::CaseInsensitive);
}
