/*
 * Hands one window table to the system registration, then the report one.
 */
#include "Windows.h"

void register_all_windows(WindowTable &table)
{
    register_system_windows(table);
    register_report_windows(table);
}
