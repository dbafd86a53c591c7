#pragma once

#include <functional>

// Ends the program: the login window closed or cancelled, the forced exit, the exit dialog.
// The running program leaves its event loop; tests install a handler that records the request.
void end_program();

// Replaces what end_program() does and returns the previous handler (empty: quit the event loop).
std::function<void()> set_program_end_handler(std::function<void()> handler);
