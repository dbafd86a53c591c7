#pragma once

#include "StockEditing.h" // StockRow

#include <QList>

#include <optional>

class QWidget;

// What the stock editing window offers its dialogs.
class StockEditHost
{
public:
    virtual ~StockEditHost() = default;
    // The current row as loaded into the list (nullopt: none).
    virtual std::optional<StockRow> currentRow() const = 0;
    // -1 previous, +1 next; false at either end (no move).
    virtual bool moveCurrent(int delta) = 0;
    // The rows of the current result, as the condition the list was read with.
    virtual StockSelection resultSelection() const = 0;
    // Reopens the list with every Stock row of the shop in id order and moves to currentId.
    virtual void reloadAll(int currentId) = 0;
    virtual QWidget *hostWidget() = 0;
};
