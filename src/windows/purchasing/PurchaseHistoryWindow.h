#pragma once

#include "DocumentListWindow.h"

class DateRange;
class DropDownSearch;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Which purchase list a window is.
enum class PurchaseList
{
    ByNumber,     // settled documents with their lines
    ByLine,       // lines of documents of every state
    Pending,      // documents waiting for audit, with their lines
    Saved,        // documents saved but not settled, with their lines
    PartHistory,  // lines of the kinds ticked, for a part or a document handed over
    Reservations, // parts customers reserved at the sales counter
};

// What a purchase list window is opened with: the document kind it lists ("RK", "DH", "RD",
// "RT"; empty: every kind), the caption the menu gives, and for the part history and the
// reservations a part or a document to search for at once.
struct PurchaseListRequest
{
    QString kind;
    QString caption;
    QString pjbm, pjmc;     // the part handed over
    QString number;         // the document handed over (the part history covers all dates then)
    bool atOnce = false;    // search as soon as the window shows
    bool orderKind = false; // the part history opened from an order: "订货" ticked as well
};

// The purchase lists and the reservation list: one frame over the list window, described per
// list by its columns, filters, fixed condition and templates. The three header lists show the
// current document's lines in a second grid.
class PurchaseHistoryWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    PurchaseHistoryWindow(Session &session, PurchaseList list, const PurchaseListRequest &request,
                          QWidget *parent = nullptr);

    PurchaseList list() const { return m_list; }

    void printList() override;
    void printDocument(); // "打印单据" of the list by number
    // The list title of a print by the number of the current row ("订货清单(明细)" ...).
    QString listTitle() const;
    // How the reservation list opens the sales history of a part (code, name); without it
    // "销售历史" stays disabled.
    void setSalesHistoryOpener(std::function<void(const QString &, const QString &)> open);

protected:
    std::optional<ListQuery> buildQuery() override;
    void clearFilters() override;

private:
    bool headerList() const;
    void openHistory(bool purchase); // "入库历史" / "销售历史" of the reservation list

    PurchaseList m_list;
    PurchaseListRequest m_request;
    DropDownSearch *m_party = nullptr;
    QRadioButton *m_open = nullptr, *m_ordered = nullptr;
    QPushButton *m_salesHistory = nullptr;
    std::function<void(const QString &, const QString &)> m_openSalesHistory;
};

// The window title of a purchase list of a kind ("订货历史(单号)查询" ...).
QString purchase_list_caption(PurchaseList list, const QString &kind);
