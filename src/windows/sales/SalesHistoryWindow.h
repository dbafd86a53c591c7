#pragma once

#include "DocumentListWindow.h"

#include <optional>

class CostColumns;
class QRadioButton;

// Which sales list a window is.
enum class SalesList
{
    ByNumber,        // settled documents with their lines
    ByLine,          // lines of documents with their headers
    Pending,         // documents waiting for audit, with their lines
    Saved,           // documents saved but not settled, with their lines
    PartHistory,     // lines of the kinds ticked, for a part handed over
    CustomerHistory, // the lines a customer bought and returned
};

// What a sales list window is opened with: the document kind it lists ("XS", "YS", "BJ", "DB",
// "XT"; empty: every kind), the caption the menu gives, and for the histories the part and the
// customer a document window hands over.
struct SalesListRequest
{
    QString kind;
    QString caption;
    QString pjbm, pjmc, khmc;
    QString number;          // a document handed over (its lines, over all dates)
    bool atOnce = false;     // search as soon as the window shows (over all dates)
    bool quotations = false; // the part history lists quotations too ("报价" ticked)
    // Whether the calling window showed cost prices; nothing when not called from one.
    std::optional<bool> costShown;
};

// The sales lists and histories: one frame over the document list, described per list by its
// columns, filters, fixed condition and templates. The three header lists show the current
// document's lines in a second grid; Space in a lines grid shows or hides the cost columns.
class SalesHistoryWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    SalesHistoryWindow(Session &session, SalesList list, const SalesListRequest &request,
                       QWidget *parent = nullptr);

    SalesList list() const { return m_list; }

    void printList() override;
    // "打印单据" (`finance` false) and "打印财务单" of the list by number.
    void printDocument(bool finance);
    // "急件成本" of the list by line.
    void changeUrgentCost();
    // The list title of a print by the number of the current row ("报价清单(明细)" ...).
    QString listTitle() const;

protected:
    std::optional<ListQuery> buildQuery() override;
    void clearFilters() override;

private:
    bool headerList() const;
    bool customerHistory();

    SalesList m_list;
    SalesListRequest m_request;
    DropDownSearch *m_party = nullptr;
    QList<QRadioButton *> m_states;  // 全部, 己结款, 未结款, 结款未付清
    QList<QRadioButton *> m_urgents; // 全部配件, 不含急件, 只含急件
    CostColumns *m_cost = nullptr;
};

// The window title of a sales list of a kind ("报价历史(单号)查询" ...).
QString sales_list_caption(SalesList list, const QString &kind);
