#pragma once

class WindowTable;

// Each subsystem's windows, by menu item. One function per subsystem, defined in its folder.
void register_system_windows(WindowTable &table);
void register_report_windows(WindowTable &table);

// All of them.
void register_all_windows(WindowTable &table);
