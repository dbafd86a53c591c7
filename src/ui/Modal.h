#pragma once

#include <QDialog>

#include <functional>

// Every window opens modally without a nested event loop: openModal() shows it, blocks the
// other windows of the program, and returns at once; `done` runs with the dialog's result when
// it closes, and the window is deleted afterwards. Code that would follow exec() goes into
// `done`. (Nested exec() loops invite re-entrancy faults and cannot be driven by the tests.)
void openModal(QDialog *dialog, std::function<void(int result)> done = {});
