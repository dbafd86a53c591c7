/*
 * Fills the table subsystem by subsystem; if two register the same item, the later call wins.
 */
#include "Windows.h"

void register_all_windows(WindowTable &table)
{
    register_system_windows(table);
    register_report_windows(table);
    register_master_windows(table);
    register_parts_windows(table);
    register_inventory_windows(table);
    register_sales_windows(table);
    register_purchase_windows(table);
    register_accounts_windows(table);
}
