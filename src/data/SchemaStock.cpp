#include "SchemaTables.h"

namespace schema::tables {

QList<Table> stock()
{
    return {};
}

} // namespace schema::tables
