/*
 * Puts one factory per accounts window into the window table, under the key that opens it.
 * Registering creates no window; a factory runs later with a WindowContext and returns a new
 * dialog with the context's parent. Several keys share a class and differ just in the argument
 * passed.
 */
#include "Windows.h"

#include "CollectionHistoryWindow.h"
#include "CollectionWindow.h"
#include "DebtListWindow.h"
#include "IncomeExpenseWindow.h"
#include "TForm_zw_bank.h"
#include "TForm_zw_jxsh_jhsh.h"
#include "TForm_zw_jxsh_xssh.h"
#include "WindowTable.h"

// The accounts windows. The audit windows take a pending flag (the reminders panel's opening:
// every pending document listed at once) as the payload.
void register_accounts_windows(WindowTable &table)
{
    // ZW_A keys open the receivables side and ZW_B keys the payables side. The collection windows
    // take receivables_window() or payables_window(), while the history and debt lists take
    // receivables() or payables().
    table.add(QStringLiteral("ZW_A_1"), [](const WindowContext &c) -> QDialog * {
        return new CollectionWindow(c.session, receivables_window(), c.parent);
    });
    table.add(QStringLiteral("ZW_B_1"), [](const WindowContext &c) -> QDialog * {
        return new CollectionWindow(c.session, payables_window(), c.parent);
    });
    table.add(QStringLiteral("ZW_A_2"), [](const WindowContext &c) -> QDialog * {
        return new CollectionHistoryWindow(c.session, receivables(), c.parent);
    });
    table.add(QStringLiteral("ZW_B_2"), [](const WindowContext &c) -> QDialog * {
        return new CollectionHistoryWindow(c.session, payables(), c.parent);
    });
    table.add(QStringLiteral("ZW_A_3"), [](const WindowContext &c) -> QDialog * {
        return new DebtListWindow(c.session, receivables(), c.parent);
    });
    table.add(QStringLiteral("ZW_B_3"), [](const WindowContext &c) -> QDialog * {
        return new DebtListWindow(c.session, payables(), c.parent);
    });
    // ZW_D_1 and ZW_D_2 open the same class; the flag alone tells them apart.
    table.add(QStringLiteral("ZW_D_1"), [](const WindowContext &c) -> QDialog * {
        return new IncomeExpenseWindow(c.session, false, c.parent);
    });
    table.add(QStringLiteral("ZW_D_2"), [](const WindowContext &c) -> QDialog * {
        return new IncomeExpenseWindow(c.session, true, c.parent);
    });
    table.add(QStringLiteral("ZW_E"), [](const WindowContext &c) -> QDialog * {
        return new TForm_zw_bank(c.session, c.parent);
    });
    // An empty payload converts to false, so an opening that passes none is not a pending one.
    table.add(QStringLiteral("ZW_C_1"), [](const WindowContext &c) -> QDialog * {
        return new TForm_zw_jxsh_xssh(c.session, c.payload.toBool(), c.parent);
    });
    table.add(QStringLiteral("ZW_C_2"), [](const WindowContext &c) -> QDialog * {
        return new TForm_zw_jxsh_jhsh(c.session, c.payload.toBool(), c.parent);
    });
}
