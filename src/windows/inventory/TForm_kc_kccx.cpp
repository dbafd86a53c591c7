/*
 * Puts together the stock query window from the shared stock list. querySetup() adds footer
 * figures to the shared columns, and the constructor adds the buttons, menu items and grid actions
 * on top of StockListWindow.
 */
#include "TForm_kc_kccx.h"

#include "StockRowLinks.h"

namespace {

ListWindowSetup querySetup()
{
    ListWindowSetup s =
        StockListWindow::stockSetup(QStringLiteral("TForm_kc_kccx"), QStringLiteral("库存配件查询"),
                                    QStringLiteral("GridColumnsKCCX.ini"), true);
    // Only a count of the names and sums of quantities and amounts are added; a unit price such as
    // jhdj matches neither branch and keeps its column as it was.
    for (GridColumn &c : s.columns) {
        if (c.field == u"pjmc")
            c = c.count();
        else if (c.field == u"sl" || c.field == u"jhje" || c.field == u"sl_hjs" ||
                 c.field == u"sl_tcs")
            c = c.sum();
    }
    return s;
}

} // namespace

TForm_kc_kccx::TForm_kc_kccx(Session &session, Shell &shell, const WindowTable &windows,
                             QWidget *parent)
    : StockListWindow(session, shell, windows, querySetup(),
                      {QStringLiteral("jhdj"), QStringLiteral("jhje")}, parent)
{
    // Windows this one leads to, by their names in the window table.
    add_part_link_buttons(*this, opener());
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));
    add_reservation_button(*this, opener());

    addExactMatchItem();
    // The number is part of the caption text, so moving an item means renumbering it by hand.
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("kc"));
    addShortcutItem();
    addCloseItem();

    addGridAction(QStringLiteral("1.保存个性设置"), QStringLiteral("saveLayoutAction"),
                  [this] { saveLayout(); });
    addGridAction(QStringLiteral("2.恢复默认设置"), QStringLiteral("resetLayoutAction"),
                  [this] { resetLayout(); });
}
