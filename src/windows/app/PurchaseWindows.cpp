/*
 * Registers the purchase windows by key. Document keys get a factory that passes on just the
 * session and parent, while list keys share one factory maker that turns the menu's argument and
 * caption, and a payload map, into a request for one list window class. The reservations list also
 * gets a callback that goes back through the window table to open a part's sales history, so no
 * sales header is needed here.
 */
#include "Windows.h"

#include "PurchaseHistoryWindow.h"
#include "Session.h"
#include "TForm_jh_dbd.h"
#include "TForm_jh_dhd.h"
#include "TForm_jh_rkd.h"
#include "TForm_jh_thd.h"
#include "WindowTable.h"

#include <QVariantMap>

namespace {

// A purchase list opened by a menu item: its kind and caption from the menu, or a part or a
// document handed over by the window that opens it.
WindowFactory purchaseList(PurchaseList list)
{
    // Only the list kind is captured; the request is built afresh from the context at each call.
    return [list](const WindowContext &c) -> QDialog * {
        PurchaseListRequest r;
        r.kind = c.argument;
        r.caption = c.caption;
        // A payload that is not a map turns into an empty one, which leaves the strings empty and
        // both flags false.
        const QVariantMap m = c.payload.toMap();
        r.pjbm = m.value(QStringLiteral("pjbm")).toString();
        r.pjmc = m.value(QStringLiteral("pjmc")).toString();
        r.number = m.value(QStringLiteral("zvcode")).toString();
        r.atOnce = m.value(QStringLiteral("search")).toBool();
        r.orderKind = m.value(QStringLiteral("orders")).toBool();
        auto *w = new PurchaseHistoryWindow(c.session, list, r, c.parent);
        if (list == PurchaseList::Reservations &&
            WindowTable::all().has(QStringLiteral("TForm_xs_lscx_mx"))) {
            // The callback outlives this call, so it captures the session and shell themselves and
            // not the context c.
            Session &session = c.session;
            Shell &shell = c.shell;
            w->setSalesHistoryOpener(
                [&session, &shell, w](const QString &pjbm, const QString &pjmc) {
                    QVariantMap part{{QStringLiteral("pjbm"), pjbm},
                                     {QStringLiteral("pjmc"), pjmc},
                                     {QStringLiteral("search"), true}};
                    WindowContext context{session, shell, w,   QStringLiteral("TForm_xs_lscx_mx"),
                                          {},      {},    part};
                    if (QDialog *history = WindowTable::all().create(context)) {
                        // Deleted on closing, so the pointer is not to be used after exec().
                        history->setAttribute(Qt::WA_DeleteOnClose);
                        history->exec();
                    }
                });
        }
        return w;
    };
}

} // namespace

// The purchase-side document windows and lists.
void register_purchase_windows(WindowTable &table)
{
    table.add(QStringLiteral("JH_A"), [](const WindowContext &c) -> QDialog * {
        return new TForm_jh_rkd(c.session, c.parent);
    });
    table.add(QStringLiteral("JH_C"), [](const WindowContext &c) -> QDialog * {
        return new TForm_jh_dhd(c.session, c.parent);
    });
    table.add(QStringLiteral("JH_E"), [](const WindowContext &c) -> QDialog * {
        return new TForm_jh_dbd(c.session, c.parent);
    });
    table.add(QStringLiteral("JH_G"), [](const WindowContext &c) -> QDialog * {
        return new TForm_jh_thd(c.session, c.parent);
    });
    // Four menus with four suffixes give sixteen keys, for example JH_B_3 for the pending list.
    for (const char *menu : {"JH_B", "JH_D", "JH_F", "JH_H"}) {
        const QString m = QString::fromLatin1(menu);
        table.add(m + QStringLiteral("_1"), purchaseList(PurchaseList::ByNumber));
        table.add(m + QStringLiteral("_2"), purchaseList(PurchaseList::ByLine));
        table.add(m + QStringLiteral("_3"), purchaseList(PurchaseList::Pending));
        table.add(m + QStringLiteral("_4"), purchaseList(PurchaseList::Saved));
    }
    table.add(QStringLiteral("JH_I"), purchaseList(PurchaseList::Reservations));
    table.add(QStringLiteral("TForm_jh_lscx_mx"), purchaseList(PurchaseList::PartHistory));
}
