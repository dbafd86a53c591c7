/*
 * Registers six dialog factories by key. They differ in what they hand to the dialog: three pass
 * the session and the shell, one the session without the shell, and the last two just a parent
 * widget.
 */
#include "Windows.h"

#include "TForm_bz_gywm.h"
#include "TForm_fz_wln.h"
#include "TForm_xt_ghyh.h"
#include "TForm_xt_xgmm.h"
#include "TForm_xt_xtcs.h"
#include "TForm_xt_yhgl.h"
#include "WindowTable.h"

// The windows of the system menu, the tools menu and the help menu.
void register_system_windows(WindowTable &table)
{
    table.add(QStringLiteral("XT_B"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xt_xtcs(c.session, c.shell, c.parent);
    });
    table.add(QStringLiteral("XT_C"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xt_yhgl(c.session, c.shell, c.parent);
    });
    // No shell is passed here, so this call gives the dialog no handle for asking the main window
    // to reload.
    table.add(QStringLiteral("XT_D"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xt_xgmm(c.session, c.parent);
    });
    table.add(QStringLiteral("XT_G"), [](const WindowContext &c) -> QDialog * {
        return new TForm_xt_ghyh(c.session, c.shell, c.parent);
    });
    table.add(QStringLiteral("FZ_D"),
              [](const WindowContext &c) -> QDialog * { return new TForm_fz_wln(c.parent); });
    table.add(QStringLiteral("BZ_D"),
              [](const WindowContext &c) -> QDialog * { return new TForm_bz_gywm(c.parent); });
}
