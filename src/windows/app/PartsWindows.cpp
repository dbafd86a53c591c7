/*
 * Fills the window table with four keys, each tied to a captureless factory that builds its dialog
 * from the session and parent in the context it is given. Registering creates no window; that
 * happens when a factory is called.
 */
#include "Windows.h"

#include "Session.h"
#include "TForm_zl_pjmc.h"
#include "TForm_zl_pjsx.h"
#include "TForm_zl_qckc.h"
#include "TForm_zl_ygda.h"
#include "WindowTable.h"

// Part attributes and names, staff records and opening stock.
void register_parts_windows(WindowTable &table)
{
    table.add(QStringLiteral("ZL_B"),
              [](const WindowContext &c) { return new TForm_zl_pjsx(c.session, c.parent); });
    table.add(QStringLiteral("ZL_C"),
              [](const WindowContext &c) { return new TForm_zl_pjmc(c.session, c.parent); });
    table.add(QStringLiteral("ZL_E"),
              [](const WindowContext &c) { return new TForm_zl_qckc(c.session, c.parent); });
    table.add(QStringLiteral("ZL_D"),
              [](const WindowContext &c) { return new TForm_zl_ygda(c.session, c.parent); });
}
