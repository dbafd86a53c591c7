#pragma once

#include "CounterSearches.h"
#include "PartyDocumentWindow.h"
#include "PurchaseDocumentHost.h"
#include "PurchaseWindowKind.h"

class GridDropDown;
class PartForm;
class PinyinComboBox;
class QMenu;
class QPushButton;

// The frame of the purchase-side document windows (receipt, purchase order, transfer in): the
// supplier box with its drop-down, the entry panel where a part is looked up in stock or in the
// part catalogue, or typed, priced and added as a line, the document's lines and the document
// commands. What differs between the kinds comes from their description; a window of a kind is
// this frame built from its description.
class PurchaseDocumentWindow : public PartyDocumentWindow, public PurchaseDocumentHost
{
    Q_OBJECT
public:
    // Reserves a number (with its placeholder header and lock) at once.
    PurchaseDocumentWindow(Session &session, const PurchaseWindowKind &kind,
                           QWidget *parent = nullptr);
    ~PurchaseDocumentWindow() override;

    // --- PurchaseDocumentHost -------------------------------------------------------------------
    const PurchaseWindowKind &windowKind() const override { return m_kind; }
    const DocumentMemory &documentMemory() const override { return memory(); }
    DocumentParty documentParty() const override { return party(); }
    double partsAmount() const override { return linesJhje(); }
    void reloadLines(qint64 selectLineId = 0, bool focusLines = false) override;
    bool openDocument(const QString &number) override;
    void showOrderImported(const DocumentParty &supplier) override;
    void showLinesTaken() override;
    void afterSettlement() override;
    QWidget *hostWidget() override { return this; }

    // The entry panel (its fields are named by their columns).
    PartForm *entry() const { return m_entry; }

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void settle() override;
    void newDocument() override;
    void saveDocument() override;
    void openOldDocument() override;
    void resetForNewDocument() override;

    // The settlement and open dialogs of the window's kind (the receipt's by default).
    virtual QDialog *makeSettlementDialog();
    virtual QDialog *makeOpenDialog();

private:
    void buildControls();
    void buildMenu();
    void buildKeys();
    void fillLists();
    void focusFirstBox();

    // The part lookup of the code and name boxes, and taking a found part into the entry.
    void lookUp(PartSearchField field, const QString &text);
    void takeFoundPart(int row);
    void brandChosen(const QString &brand);
    void showModels(const QString &brandId);
    void purchasePriceEdited();
    void openPartNames();

    // "添加(&S)" and "清除(&C)".
    void addLine();
    void clearEntry();

    void editLine();
    void deleteLine();

    const PurchaseWindowKind &m_kind;
    PartForm *m_entry;
    QLineEdit *m_pjbm;
    QLineEdit *m_pjmc;
    PinyinComboBox *m_cxpp;
    PinyinComboBox *m_cx;
    PinyinComboBox *m_ck;
    GridDropDown *m_partList;
    QString m_brandId = QStringLiteral("0");
    QString m_defaultWarehouse;
    QPushButton *m_add;        // But_tj
    QPushButton *m_clear;      // But_qc
    QPushButton *m_edit;       // But_3
    QPushButton *m_delete;     // But_4
    QPushButton *m_settle;     // But_js
    QPushButton *m_history;    // But_6
    QPushButton *m_menuButton; // But_5
    QMenu *m_commands;
};
