#include "Windows.h"

#include "Session.h"
#include "StockEditHost.h"
#include "StockJournalWindow.h"
#include "StockLimitWindow.h"
#include "StockMoveDialog.h"
#include "StockMoveListWindow.h"
#include "StockReturnsWindow.h"
#include "StocktakeHistoryWindow.h"
#include "TForm_kc_kccx.h"
#include "TForm_kc_kcjccx.h"
#include "TForm_kc_kcxg.h"
#include "TForm_kc_pdd.h"
#include "WindowTable.h"

// Stock query, stock editing and the stock balance. They open the windows they lead to
// (histories, shortage and overstock lists, reservation, damage, transfer) through the program's
// window table. Damage and transfer get the stock row's id; the editing window that opens them is
// the host they reload. The stocktake histories list posted stocktakes and their lines.
void register_inventory_windows(WindowTable &table)
{
    table.add(QStringLiteral("KC_A"), [](const WindowContext &c) {
        return new TForm_kc_kccx(c.session, c.shell, WindowTable::all(), c.parent);
    });
    table.add(QStringLiteral("KC_B"), [](const WindowContext &c) {
        return new TForm_kc_kcxg(c.session, c.shell, WindowTable::all(), c.parent);
    });
    table.add(QStringLiteral("TForm_kc_pjbs"), [](const WindowContext &c) {
        return new StockMoveDialog(c.session, StockMoveKind::Damage, c.payload.toLongLong(),
                                   dynamic_cast<StockEditHost *>(c.parent), c.parent);
    });
    table.add(QStringLiteral("TForm_kc_pjtc"), [](const WindowContext &c) {
        return new StockMoveDialog(c.session, StockMoveKind::Transfer, c.payload.toLongLong(),
                                   dynamic_cast<StockEditHost *>(c.parent), c.parent);
    });
    table.add(QStringLiteral("KC_C"), [](const WindowContext &c) {
        return new StockJournalWindow(c.session, false, c.parent);
    });
    table.add(QStringLiteral("KC_D"), [](const WindowContext &c) {
        return new StockJournalWindow(c.session, true, c.parent);
    });
    table.add(QStringLiteral("KC_E"),
              [](const WindowContext &c) { return new StockReturnsWindow(c.session, c.parent); });
    // Payload true (the reminders panel): search at once.
    table.add(QStringLiteral("KC_K"), [](const WindowContext &c) {
        return new StockLimitWindow(c.session, StockLimit::Shortage, c.payload.toBool(), c.parent);
    });
    table.add(QStringLiteral("KC_L"), [](const WindowContext &c) {
        return new StockLimitWindow(c.session, StockLimit::Overstock, c.payload.toBool(), c.parent);
    });
    table.add(QStringLiteral("KC_I"),
              [](const WindowContext &c) { return new TForm_kc_pdd(c.session, c.parent); });
    table.add(QStringLiteral("KC_F"), [](const WindowContext &c) {
        return new TForm_kc_kcjccx(c.session, c.shell, WindowTable::all(), c.parent);
    });
    table.add(QStringLiteral("KC_J_1"), [](const WindowContext &c) {
        return new StocktakeHistoryWindow(c.session, StocktakeHistory::ByNumber, c.parent);
    });
    table.add(QStringLiteral("KC_J_2"), [](const WindowContext &c) {
        return new StocktakeHistoryWindow(c.session, StocktakeHistory::ByLine, c.parent);
    });
    table.add(QStringLiteral("KC_G"), [](const WindowContext &c) {
        return new StockMoveListWindow(c.session, StockMoveKind::Damage, c.parent);
    });
    table.add(QStringLiteral("KC_H"), [](const WindowContext &c) {
        return new StockMoveListWindow(c.session, StockMoveKind::Transfer, c.parent);
    });
}
