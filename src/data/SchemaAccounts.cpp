#include "SchemaTables.h"

namespace schema::tables {

QList<Table> accounts()
{
    return {};
}

} // namespace schema::tables
