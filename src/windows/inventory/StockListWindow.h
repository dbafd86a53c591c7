#pragma once

#include "ListWindow.h"
#include "StockEditing.h"
#include "WindowOpener.h"

#include <QVariant>

class CostColumns;
class DropDownSearch;
class PinyinComboBox;
class QLineEdit;

// The frame of the stock query and stock editing windows: the stock search panel, the stock
// grid with its layout file and the cost columns, the menu, export and the stock list print.
class StockListWindow : public ListWindow
{
    Q_OBJECT
public:
    // `costFields`: the columns Space shows after the cost-price check. `windows` opens the
    // windows this one leads to (histories, shortage lists, reservation, damage, transfer).
    StockListWindow(Session &session, Shell &shell, const WindowTable &windows,
                    const ListWindowSetup &setup, const QStringList &costFields,
                    QWidget *parent = nullptr);

    CostColumns *costColumns() const { return m_cost; }

    // The frame of either window: the stock grid columns in their order (the query window adds
    // the cost amount), the "kc" template, the layout file and the shortcut notice.
    static ListWindowSetup stockSetup(const QString &className, const QString &caption,
                                      const QString &layoutIni, bool withCostAmount);

    // The columns every statement of these windows selects.
    static QString selectedColumns();

protected:
    void firstShow() override;
    // Opens the windows this one leads to, over this one.
    const WindowOpener &opener() const { return m_opener; }
    // Whether the result has a current row (buttons acting on a row do nothing otherwise).
    bool hasCurrentRow() const;
    int currentId() const;
    // A grid context-menu item.
    QAction *addGridAction(const QString &text, const QString &objectName,
                           std::function<void()> onTrigger);
    // "保存个性设置" / "恢复默认设置" of the grid.
    void saveLayout();
    void resetLayout();
    // The condition over Stock of the rows the list was last read with.
    const StockSelection &selection() const { return m_selection; }
    void setSelection(const StockSelection &selection) { m_selection = selection; }

private:
    std::optional<ListQuery> query();

    WindowOpener m_opener;
    CostColumns *m_cost = nullptr;
    QLineEdit *m_slFrom;
    QLineEdit *m_slTo;
    StockSelection m_selection;
};
