#include "Windows.h"

#include "Billing.h"
#include "Session.h"
#include "TForm_xs_bjd.h"
#include "TForm_xs_dbd.h"
#include "TForm_xs_thd.h"
#include "TForm_xs_xsd.h"
#include "TForm_xs_xsd_ydpj.h"
#include "TForm_xs_ysd.h"
#include "WindowTable.h"

namespace {

// A sales-side document window; the billing step hands over the clerk.
template <typename Window> WindowFactory documentWindow()
{
    return [](const WindowContext &c) -> QDialog * {
        const BillingClerk clerk = c.payload.canConvert<BillingClerk>()
                                       ? c.payload.value<BillingClerk>()
                                       : billing_for_current_user(c.session.globals());
        return new Window(c.session, clerk, c.parent);
    };
}

} // namespace

// The sales-side document windows (the main window's billing step hands over the clerk) and
// the line dialogs other windows open.
void register_sales_windows(WindowTable &table)
{
    table.add(QStringLiteral("XS_A"), documentWindow<TForm_xs_xsd>());
    table.add(QStringLiteral("XS_C"), documentWindow<TForm_xs_ysd>());
    table.add(QStringLiteral("XS_E"), documentWindow<TForm_xs_bjd>());
    table.add(QStringLiteral("XS_G"), documentWindow<TForm_xs_dbd>());
    table.add(QStringLiteral("XS_I"), documentWindow<TForm_xs_thd>());
    register_sales_line_windows(table);
}
