#pragma once

#include "SettlementDialog.h"

class SalesDocumentWindow;

// The settlement dialog of a sales-side document ("销售" for the sales order): freight,
// discount, payment method, invoice type, money account and the amount received; settling posts
// the document, books the money, prints it when asked and moves the window on to a new
// document. Its class name and texts are those of the window's kind.
class TForm_xs_xsd_js : public SettlementDialog
{
    Q_OBJECT
public:
    // `window` hands over the parts amount, the number, the customer and its other boxes.
    TForm_xs_xsd_js(Session &session, SalesDocumentWindow &window, QWidget *parent = nullptr);

protected:
    Result<SettlementStart> startValues() override;
    bool post(const SettlementInput &input) override;
    void afterPosted(const SettlementInput &input, bool print) override;

private:
    SalesDocumentWindow &m_window;
};
