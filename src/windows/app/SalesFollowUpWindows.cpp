#include "Windows.h"

#include "Session.h"
#include "TForm_xs_hkrq.h"
#include "TForm_xs_jjcx.h"
#include "TForm_xs_xszkcx.h"
#include "WindowTable.h"

#include <QVariantMap>

namespace {

// A flag handed over as the menu's argument or the opener's payload: "1" (or true) sets it.
bool flagOf(const WindowContext &c)
{
    if (c.argument == u"1")
        return true;
    if (c.payload.typeId() == QMetaType::Bool)
        return c.payload.toBool();
    return c.payload.toString() == u"1";
}

} // namespace

// The windows at the end of the sales cycle: the debt chase list (XS_K; the reminders panel
// hands over the flag "1"), its chase date dialog, which the settlement dialogs open too, and
// the urgent part list (XS_L).
void register_sales_follow_up_windows(WindowTable &table)
{
    table.add(QStringLiteral("XS_K"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xs_xszkcx(c.session, flagOf(c), c.parent);
    });
    table.add(QStringLiteral("XS_L"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xs_jjcx(c.session, c.parent);
    });
    // Payload: the document number, or a map with "zvcode" and the refresh flag "refresh" ("1":
    // the chase list that opens it (the parent) is read again afterwards).
    table.add(QStringLiteral("TForm_xs_hkrq"), [](const WindowContext &c) -> QDialog * {
        QString number = c.payload.toString();
        bool refresh = false;
        if (c.payload.typeId() == QMetaType::QVariantMap) {
            const QVariantMap m = c.payload.toMap();
            number = m.value(QStringLiteral("zvcode")).toString();
            const QVariant flag = m.value(QStringLiteral("refresh"));
            refresh = flag.typeId() == QMetaType::Bool ? flag.toBool() : flag.toString() == u"1";
        }
        std::function<void()> reread;
        if (auto *list = qobject_cast<TForm_xs_xszkcx *>(c.parent); list && refresh)
            reread = [list] { list->refresh(); };
        return new TForm_xs_hkrq(c.session, number, std::move(reread), c.parent);
    });
}
