#pragma once

#include <QStringList>
#include <QVariant>

#include <optional>

class FooterGrid;
class ListWindow;
class WindowOpener;

// Where a stock list leads from its current row (the stock query's rows, the balance list's
// snapshots of them): the purchase and sales history of the part, the shortage and overstock
// lists, and a reservation of the part; the buttons and what the windows are opened with.

// "入库历史", "销售历史", "库存缺货", "库存积压", in this order: the histories of the current
// row's part searching at once, the shortage and overstock lists centred on the screen.
void add_part_link_buttons(ListWindow &list, const WindowOpener &opener);
// "预订配件": the reservation dialog started from the current row.
void add_reservation_button(ListWindow &list, const WindowOpener &opener);

// The part's code and name for the purchase and sales history of a part ("pjbm", "pjmc", and
// "search" true: search at once); code and name blank when the grid has no current row.
std::optional<QVariant> part_history_payload(const FooterGrid &grid);

// The reservation's start values: quantity 1, the cost, retail and wholesale prices, and the
// part's code, name, initials, brand, model, origin, unit, category and size, by their column
// names; nothing when the grid has no current row.
std::optional<QVariant> part_reservation_payload(const FooterGrid &grid);

// The fields the reservation reads from the grid's rows, for the statements of such lists.
QStringList part_reservation_fields();
