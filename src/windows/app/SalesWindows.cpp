#include "Windows.h"

#include "Billing.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "TForm_xs_bjd.h"
#include "TForm_xs_dbd.h"
#include "TForm_xs_thd.h"
#include "TForm_xs_xsd.h"
#include "TForm_xs_xsd_ydpj.h"
#include "TForm_xs_ysd.h"
#include "WindowTable.h"

#include <QVariantMap>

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

// A sales list opened by a menu item: its kind and caption from the menu, or a part and a
// customer handed over by the window that opens it.
WindowFactory salesList(SalesList list)
{
    return [list](const WindowContext &c) -> QDialog * {
        SalesListRequest r;
        r.kind = c.argument;
        r.caption = c.caption;
        const QVariantMap m = c.payload.toMap();
        r.pjbm = m.value(QStringLiteral("pjbm")).toString();
        r.pjmc = m.value(QStringLiteral("pjmc")).toString();
        r.khmc = m.value(QStringLiteral("khmc")).toString();
        r.atOnce = m.value(QStringLiteral("search")).toBool();
        r.quotations = m.value(QStringLiteral("quotations")).toBool();
        if (m.contains(QStringLiteral("cost")))
            r.costShown = m.value(QStringLiteral("cost")).toBool();
        return new SalesHistoryWindow(c.session, list, r, c.parent);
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
    for (const char *menu : {"XS_B", "XS_D", "XS_F", "XS_H", "XS_J"}) {
        const QString m = QString::fromLatin1(menu);
        table.add(m + QStringLiteral("_1"), salesList(SalesList::ByNumber));
        table.add(m + QStringLiteral("_2"), salesList(SalesList::ByLine));
        table.add(m + QStringLiteral("_3"), salesList(SalesList::Pending));
        table.add(m + QStringLiteral("_4"), salesList(SalesList::Saved));
    }
    table.add(QStringLiteral("TForm_xs_lscx_mx"), salesList(SalesList::PartHistory));
    table.add(QStringLiteral("TForm_xs_lscx_mx_kh"), salesList(SalesList::CustomerHistory));
    register_sales_line_windows(table);
    register_sales_follow_up_windows(table);
}
