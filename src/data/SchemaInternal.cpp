#include "SchemaTables.h"

namespace schema::tables {

QList<Table> internal()
{
    return {};
}

} // namespace schema::tables
