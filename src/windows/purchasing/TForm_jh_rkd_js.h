#pragma once

#include "SettlementDialog.h"

class PurchaseDocumentHost;

// The settlement dialog of a purchase-side document ("入库" for the receipt): freight, discount,
// payment method, invoice type, money account and the amount paid now; settling receives the
// lines into stock (or leaves them for the audit), records the supplier, books the payment,
// prints the document when asked and moves the window on to a new document. Its class name
// and texts are those of the window's kind.
class TForm_jh_rkd_js : public SettlementDialog
{
    Q_OBJECT
public:
    TForm_jh_rkd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);

protected:
    Result<SettlementStart> startValues() override;
    bool post(const SettlementInput &input) override;
    void afterPosted(const SettlementInput &input, bool print) override;

private:
    PurchaseDocumentHost &m_window;
};
