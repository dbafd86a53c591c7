#pragma once

#include "DocumentWindowKind.h"

// The purchase return window ("入库退货单"): the sales-side frame (stock grid above, lines
// below) with a supplier, its own line, settlement and open dialogs, lines of StorageList.
const DocumentWindowKind &purchase_return_window();
