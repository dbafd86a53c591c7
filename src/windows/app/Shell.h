#pragma once

// What a window may ask of the main window (the shell that opened it).
class Shell
{
public:
    virtual ~Shell() = default;
    // Re-enables the menu from the logged-in user's rights (after rights were saved).
    virtual void reapplyRights() = 0;
    // After a user change: rights, system parameters, reminders and the status bar.
    virtual void userChanged() = 0;
    // After the system parameters were saved: reload the global values.
    virtual void parametersChanged() = 0;
};
