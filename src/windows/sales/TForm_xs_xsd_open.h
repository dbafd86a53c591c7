#pragma once

#include "ShopDialog.h"

class DateRange;
class FooterGrid;
class OldDocumentsPage;
class QLineEdit;
class QTabWidget;
class SalesDocumentWindow;
class Session;

// Open dialog of the sales-side windows ("打开"), opened by "旧单(&O)" (F8). Page "修改旧单"
// lists the window's documents by party, number and date in the chosen state ("未结算",
// "未审核", "己结算"; the last two need their rights) and opens the chosen one in the window.
// The sales order, pre-sale and transfer out have the page "报价转入" too: settled quotations
// not yet wholly imported, whose lines go into the window's document whole ("整单转入") or by
// chosen quantities ("部分转入"); "报价明细" only shows a quotation's lines. The purchase
// return uses the first page with its supplier.
class TForm_xs_xsd_open : public ShopDialog
{
    Q_OBJECT
public:
    TForm_xs_xsd_open(Session &session, SalesDocumentWindow &window, QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    QWidget *buildOldPage();
    QWidget *buildQuotationPage();
    // "查询(F1)" of the page showing.
    void search();

    void searchQuotations();
    QString chosenQuotation() const;
    void importWhole();
    // "部分转入" (editable) and "报价明细" (read-only).
    void showQuotationLines(bool readOnly);

    Session &m_session;
    SalesDocumentWindow &m_window;
    QTabWidget *m_pages;

    OldDocumentsPage *m_oldPage = nullptr;

    QLineEdit *m_quotationParty = nullptr;
    QLineEdit *m_quotationNumber = nullptr;
    DateRange *m_quotationDates = nullptr;
    FooterGrid *m_quotations = nullptr;
};
