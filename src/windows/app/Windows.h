#pragma once

class WindowTable;

// Each subsystem's windows, by menu item. One function per subsystem, defined in its folder.
void register_system_windows(WindowTable &table);
void register_report_windows(WindowTable &table);
void register_master_windows(WindowTable &table); // dictionary, customers and suppliers
void register_parts_windows(WindowTable &table);  // part attributes and names, staff, opening stock
void register_inventory_windows(WindowTable &table); // stock query and stock editing
void register_sales_windows(WindowTable &table);     // sales order
void register_purchase_windows(WindowTable &table);  // purchase receipt
void register_accounts_windows(WindowTable &table);  // sales and purchase audit

// Debt chase and urgent parts (called by register_sales_windows).
void register_sales_follow_up_windows(WindowTable &table);

// All of them.
void register_all_windows(WindowTable &table);
