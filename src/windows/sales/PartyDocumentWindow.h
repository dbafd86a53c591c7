#pragma once

#include "CounterSearches.h"
#include "DocumentWindow.h"
#include "Documents.h"
#include "GridColumn.h"

#include <functional>

class FooterGrid;
class GridDropDown;
class QLineEdit;
class QMenu;
class QPushButton;

// The frame of the document windows whose document names a party, the sales side (customer)
// and the purchase side (supplier): the document model with its number and lock, the party box
// with its drop-down beside the telephone, contact, maker and number boxes, the line grid with
// its sums, the "旧单(&O)" and "作废(&Z)" buttons, and the commands both sides share (close,
// leave an old document, void, recover an unsaved document, locate and export lines, the
// dictionary and the party records). Each side lays these out and adds its own search or entry
// and its own commands.
class PartyDocumentWindow : public DocumentWindow
{
    Q_OBJECT
public:
    struct Setup
    {
        DocumentKind kind;
        QString className; // objectName of the window
        QString caption;
        PartySide party = PartySide::Customer;
        QString partyBox;  // objectName of the party box: "khmc", "gysmc"
        QString partyGrid; // its drop-down: "GridEh_khmc", "GridEh_gysmc"
        QString linesGrid; // "GridEh_xsd"
        QList<GridColumn> lineColumns;
        QString oldRight, voidRight; // right codes of "旧单(&O)" and "作废(&Z)"
        QString maker;               // the maker box of a new document ("" the current user)
    };

    ~PartyDocumentWindow() override;

    const DocumentMemory &memory() const { return m_document.memory(); }
    const QString &number() const { return m_document.number(); }
    // The party boxes as the header stores them.
    DocumentParty party() const;
    // The party box as it stands, trimmed.
    QString partyName() const;

    // The running sums of the lines (the settlement reads them), counted in cents.
    double linesXsje() const { return m_sumXsje; }
    double linesKdje() const { return m_sumKdje; }
    double linesJhje() const { return m_sumJhje; }

    // After a settlement: release the settled document and reserve the next one.
    void afterSettlement();

protected:
    // Makes the boxes, the line grid and the two buttons (the side lays them out), and reserves
    // the first number with its placeholder header and lock.
    PartyDocumentWindow(Session &session, const Setup &setup, QWidget *parent = nullptr);

    DocumentModel &document() { return m_document; }
    const QString &makerName() const { return m_makerName; }

    // Re-reads the document's lines and their sums; positions on line `selectLineId` when it is
    // not 0.
    void loadLines(qint64 selectLineId = 0);
    bool hasLineRow() const;
    qint64 selectedLineId() const;

    // Shows the number the document model reserved; a ready one resets the window.
    void showReserved(const Result<DocumentModel::Reserved> &reserved);
    // A new document: number, party boxes, maker, "旧单(&O)", lines, party drop-down closed.
    virtual void resetForNewDocument();
    // A document opened again (or recovered): its number, party and maker, its lines, and the
    // button caption "取消(&O)".
    void showOpened(const OpenedDocument &opened);
    // Lines taken from another document into this one: the party boxes from it, the lines
    // again and the button caption "取消(&O)".
    void showImported(const DocumentParty &from);
    // Whether "旧单(&O)" reads "取消(&O)": F8 then leaves the document on screen.
    bool leavingMode() const;
    // Offers back a document this user left unsaved when the program ended abnormally.
    void recoverUnsaved();
    // "取消(&O)": saves the opened document's header, releases it and reserves a new one.
    void leaveOldDocument();
    // "作废(&Z)": with lines and the right, asks, voids the document and reserves a new one.
    virtual void voidDocument();
    void applyDocumentRights();

    // "3.定位查询", "6.导出EXCEL", "4.数据字典" and the party records ("5.客户档案").
    void locateLine();
    void exportLines();
    void openDictionary();
    void openPartyRecords();

    // The party drop-down follows what is typed; an emptied box takes the telephone and contact
    // along (then partyCleared()).
    virtual void partyTextChanged(const QString &text);
    virtual void partyCleared() {}
    // A row of the drop-down chosen: name, telephone and contact into the boxes.
    virtual void partyChosen(int row);

    bool closeDocument() override;
    void refreshDocumentLock() override;
    // Home in any text box but the party box reaches the party box (a text box would otherwise
    // take the key for its own cursor). Install the window on the boxes with watchHomeKey().
    bool eventFilter(QObject *watched, QEvent *event) override;
    void watchHomeKey();

    QLineEdit *m_party;
    GridDropDown *m_partyList;
    QLineEdit *m_phone;   // dh
    QLineEdit *m_contact; // lxr
    QLineEdit *m_maker;   // zdy
    QLineEdit *m_number;  // zvcode
    FooterGrid *m_lines;
    QPushButton *m_old;  // But_1 "旧单(&O)"
    QPushButton *m_void; // But_2 "作废(&Z)"

private:
    Setup m_setup;
    DocumentModel m_document;
    QString m_makerName;
    double m_sumXsje = 0.0;
    double m_sumKdje = 0.0;
    double m_sumJhje = 0.0;
};
