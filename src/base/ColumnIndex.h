#pragma once

#include <QString>
#include <QStringList>

// The position of the first field whose name equals `name` ignoring case; -1 when there is none.
// Windows use it to find a grid column by its field name (for example to hide cost columns).
int column_index(const QStringList &fields, const QString &name);
