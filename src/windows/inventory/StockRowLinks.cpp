/*
 * Adds the buttons that lead from a stock list to other windows and builds the values those
 * windows start with. The history and reservation buttons carry lambdas that read the grid when
 * they are called, so the values follow the row that is current then. kPrices and kTexts are
 * shared: part_reservation_payload reads those fields from the grid, and part_reservation_fields
 * names them for lists that must select them.
 */
#include "StockRowLinks.h"

#include "FooterGrid.h"
#include "ListWindow.h"
#include "WindowOpener.h"

#include <QVariantMap>

namespace {

bool hasCurrentRow(const FooterGrid &grid)
{
    return grid.isOpen() && grid.hasRows() && grid.currentRow() >= 0;
}

// A field added to either array is also read from the grid, so the statement of each list with a
// reservation button has to select it.
constexpr const char *kPrices[] = {"jhdj", "xsdj", "pfdj"};
constexpr const char *kTexts[] = {"pjbm", "pjmc", "pjmc_jm", "pjmc_wbjm", "cxpp",
                                  "cx",   "cd",   "dw",      "pjfl",      "pjgg"};

} // namespace

void add_part_link_buttons(ListWindow &list, const WindowOpener &opener)
{
    // The lambdas keep this pointer, so the window must exist for as long as they can be called.
    ListWindow *window = &list;
    opener.addButton(list, QStringLiteral("入库历史"), QStringLiteral("purchaseHistoryButton"),
                     QStringLiteral("TForm_jh_lscx_mx"),
                     [window] { return part_history_payload(*window->grid()); });
    opener.addButton(list, QStringLiteral("销售历史"), QStringLiteral("salesHistoryButton"),
                     QStringLiteral("TForm_xs_lscx_mx"),
                     [window] { return part_history_payload(*window->grid()); });
    opener.addButton(list, QStringLiteral("库存缺货"), QStringLiteral("shortageButton"),
                     QStringLiteral("KC_K"), {}, {}, true);
    opener.addButton(list, QStringLiteral("库存积压"), QStringLiteral("overstockButton"),
                     QStringLiteral("KC_L"), {}, {}, true);
}

void add_reservation_button(ListWindow &list, const WindowOpener &opener)
{
    ListWindow *window = &list;
    opener.addButton(list, QStringLiteral("预订配件"), QStringLiteral("reserveButton"),
                     QStringLiteral("TForm_xs_xsd_ydpj"),
                     [window] { return part_reservation_payload(*window->grid()); });
}

// Returns a map even without a current row, whereas part_reservation_payload returns nothing in
// that case.
std::optional<QVariant> part_history_payload(const FooterGrid &grid)
{
    const bool row = hasCurrentRow(grid);
    QVariantMap m;
    for (const char *field : {"pjbm", "pjmc"})
        m.insert(QString::fromLatin1(field),
                 row ? grid.currentValue(QString::fromLatin1(field)).toString() : QString());
    m.insert(QStringLiteral("search"), true);
    return m;
}

std::optional<QVariant> part_reservation_payload(const FooterGrid &grid)
{
    if (!hasCurrentRow(grid))
        return std::nullopt;
    QVariantMap m;
    m.insert(QStringLiteral("sl"), 1);
    for (const char *field : kPrices)
        m.insert(QString::fromLatin1(field),
                 grid.currentValue(QString::fromLatin1(field)).toDouble());
    for (const char *field : kTexts)
        m.insert(QString::fromLatin1(field),
                 grid.currentValue(QString::fromLatin1(field)).toString());
    return m;
}

QStringList part_reservation_fields()
{
    QStringList fields;
    for (const char *field : kPrices)
        fields << QString::fromLatin1(field);
    for (const char *field : kTexts)
        fields << QString::fromLatin1(field);
    return fields;
}
