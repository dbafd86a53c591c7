/*
 * Scans from the front, so the lowest index wins among duplicate names.
 */
#include "ColumnIndex.h"

int column_index(const QStringList &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
