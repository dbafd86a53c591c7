#include "Windows.h"

#include "Billing.h"
#include "Session.h"
#include "TForm_xs_xsd.h"
#include "TForm_xs_xsd_ydpj.h"
#include "WindowTable.h"

// The sales-side document windows (the main window's billing step hands over the clerk) and
// the line dialogs other windows open.
void register_sales_windows(WindowTable &table)
{
    table.add(QStringLiteral("XS_A"), [](const WindowContext &c) -> QDialog * {
        const BillingClerk clerk = c.payload.canConvert<BillingClerk>()
                                       ? c.payload.value<BillingClerk>()
                                       : billing_for_current_user(c.session.globals());
        return new TForm_xs_xsd(c.session, clerk, c.parent);
    });
    register_sales_line_windows(table);
}
