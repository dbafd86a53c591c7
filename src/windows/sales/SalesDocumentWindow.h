#pragma once

#include "Billing.h"
#include "CounterSearches.h"
#include "DocumentWindowKind.h"
#include "Documents.h"
#include "PartyDocumentWindow.h"
#include "SalesLineHost.h"

#include <functional>

class FooterGrid;
class PinyinComboBox;
class QButtonGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StockFinder;

// The frame of the sales-side document windows (sales order, pre-sale, quotation, transfer out,
// return): the customer box with its drop-down, the part searches over the stock grid, the
// document's lines, the price levels and the document commands. What differs between the kinds
// comes from their description; a window of a kind is this frame built from its description.
class SalesDocumentWindow : public PartyDocumentWindow, public SalesLineHost
{
    Q_OBJECT
public:
    // Reserves a number (with its placeholder header and lock) at once; `clerk` is what the
    // billing step handed over.
    SalesDocumentWindow(Session &session, const DocumentWindowKind &kind, const BillingClerk &clerk,
                        QWidget *parent = nullptr);
    ~SalesDocumentWindow() override;

    // --- SalesLineHost ------------------------------------------------------------------------
    const DocumentMemory &documentMemory() const override { return memory(); }
    const DocumentWindowKind &windowKind() const override { return m_kind; }
    QString customerName() const override { return partyName(); }
    QString priceLevel() const override { return m_priceLevel; }
    double proposedPrice(qint64 stockId) const override;
    const BillingClerk &billingClerk() const override { return m_clerk; }
    bool costVisible() const override { return m_costVisible; }
    qint64 currentStockId() const override;
    qint64 currentLineId() const override { return selectedLineId(); }
    void reloadLines(qint64 selectLineId = 0) override { loadLines(selectLineId); }
    void reloadStock() override;
    void focusSearchBox() override;
    QWidget *hostWidget() override { return this; }

    // Opens document `number` (after the open dialog's confirmation): claims its lock (a refusal
    // is shown and the window keeps its document) and shows it. Whether it was opened.
    bool openDocument(const QString &number);
    // After lines were imported from a quotation into the document.
    using PartyDocumentWindow::showImported;

    // The Ctrl+H notice.
    static QString shortcutText();
    // Money in the system's format: currency sign, thousands separators, two decimals.
    static QString moneyText(double amount);

protected:
    // The dialogs a kind may replace with its own (the return has its own line dialogs).
    virtual QDialog *createAddDialog(qint64 stockId);
    virtual QDialog *createEditDialog(qint64 lineId);
    virtual QDialog *createSettlementDialog();
    // The open-old dialog of the kind.
    virtual QDialog *createOpenDialog();

    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void settle() override;
    void newDocument() override;
    void saveDocument() override;
    void openOldDocument() override;
    QString shortcutNotice() const override { return shortcutText(); }

    void resetForNewDocument() override;
    void voidDocument() override;
    void partyCleared() override;
    void partyChosen(int row) override;

private:
    void buildControls();
    void buildMenus();
    void buildKeys();
    void applyClerk();
    void applyRights();
    // A supplier-side kind (the purchase return) shows none of the selling tools.
    void hideCustomerTools();

    // A chosen customer was refused: the party boxes are emptied.
    void refuseCustomer();
    void setPriceLevel(const QString &level);

    // Stock-grid information and colours.
    void stockRowChanged();
    void toggleCostColumn();

    // Commands on the stock row.
    void addLine();
    // `afterwards` runs when the search dialog closes.
    void openAdvancedSearch(std::function<void()> afterwards = {});
    void checkStock();
    void checkPrice();
    void showPicture();
    void reservePart();
    void urgentPart();
    // "销售历史(&X)": the current part's sales history; F12: the customer's.
    void partSalesHistory();
    void customerSalesHistory();

    // Line commands.
    void editLine();
    void deleteLine();

    bool hasStockRow() const;

    const DocumentWindowKind &m_kind;
    BillingClerk m_clerk;
    bool m_costVisible = false;
    QString m_priceLevel; // "A".."D", "" plain

    StockFinder *m_finder;
    QLineEdit *m_pjmc;
    QLineEdit *m_pjbm;
    PinyinComboBox *m_cx;
    QLineEdit *m_txm;
    QPushButton *m_search;
    QLabel *m_qkzje;
    QLabel *m_xsdj;
    QLabel *m_jhdj;
    QButtonGroup *m_levels;
    QPushButton *m_edit;       // But_3
    QPushButton *m_delete;     // But_4
    QPushButton *m_menuButton; // But_5
    QPushButton *m_history;    // But_6
    QPushButton *m_purchases;  // But_7
    QPushButton *m_orders;     // But_8
    QPushButton *m_urgent;     // But_9
    QPushButton *m_advanced;   // But_0
    QPushButton *m_settle;     // But_js
    QMenu *m_commands;
    QMenu *m_stockMenu;
    FooterGrid *m_stock;
};
