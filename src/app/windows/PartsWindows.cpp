#include "Windows.h"

#include "WindowTable.h"

// Part attributes and names, staff records and opening stock.
void register_parts_windows(WindowTable &table)
{
    Q_UNUSED(table);
}
