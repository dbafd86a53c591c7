#include "Windows.h"

#include "WindowTable.h"

// The windows of the system menu, the tools menu and the help menu.
void register_system_windows(WindowTable &table)
{
    Q_UNUSED(table);
}
