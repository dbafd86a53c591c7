#include "Windows.h"

#include "WindowTable.h"

// The data dictionary and the customer and supplier records.
void register_master_windows(WindowTable &table)
{
    Q_UNUSED(table);
}
