#include "Windows.h"

#include "Session.h"
#include "TForm_kc_kccx.h"
#include "TForm_kc_kcxg.h"
#include "WindowTable.h"

// Stock query and stock editing. They open the windows they lead to (histories, shortage and
// overstock lists, reservation, damage, transfer) through the program's window table.
void register_inventory_windows(WindowTable &table)
{
    table.add(QStringLiteral("KC_A"), [](const WindowContext &c) {
        return new TForm_kc_kccx(c.session, c.shell, WindowTable::all(), c.parent);
    });
    table.add(QStringLiteral("KC_B"), [](const WindowContext &c) {
        return new TForm_kc_kcxg(c.session, c.shell, WindowTable::all(), c.parent);
    });
}
