#include "SchemaTables.h"

namespace schema::tables {

QList<Table> sales()
{
    return {};
}

QList<View> views()
{
    return {};
}

} // namespace schema::tables
