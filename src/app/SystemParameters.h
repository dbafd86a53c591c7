#pragma once

#include "Result.h"

class Session;

// Loads the global values that come from the database: the system parameters (the newest
// ParameterPrice row) and the shop's company details (its newest CompanyInfo row), and
// refreshes the computer's name and address. Run when the main window is shown, after a user
// change and after every save of the parameters window.
Status load_global_values(Session &session);

// The backup folder: `backpath` when set, else Backup/ in the working folder.
QString backup_folder(const Session &session);
