#include "Windows.h"

#include "Session.h"
#include "TForm_jh_dbd.h"
#include "TForm_jh_dhd.h"
#include "TForm_jh_rkd.h"
#include "TForm_jh_thd.h"
#include "WindowTable.h"

// The purchase-side document windows.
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
}
