#pragma once

#include "ConnectionSettings.h"
#include "Result.h"

// Setting up an installation: the working folder, the registry database (which is also the
// built-in account set) with its registry row, and upgrading existing databases in place.
namespace installation {

struct Report
{
    bool createdRegistry = false;
    int upgradedDatabases = 0;
};

// Creates the working folder's subfolders and the registry database when missing, brings every
// registered account-set database to the current schema, and registers the built-in set.
Result<Report> initialise(const ConnectionSettings &settings);

} // namespace installation
