#pragma once

#include "SettlementDialog.h"

class SalesDocumentWindow;

// Settlement dialog of the purchase return ("入库退货"): the money panel over the lines' cost;
// "退货(F1)" posts the return by its disposals, registers the parts kept out of stock, books
// the refund on the money account (correcting an earlier settlement), prints when asked and
// moves the window on. A return opened again starts from what it was settled with.
class TForm_jh_thd_js : public SettlementDialog
{
    Q_OBJECT
public:
    TForm_jh_thd_js(Session &session, SalesDocumentWindow &window, QWidget *parent = nullptr);

protected:
    Result<SettlementStart> startValues() override;
    bool post(const SettlementInput &input) override;
    void afterPosted(const SettlementInput &input, bool print) override;

private:
    SalesDocumentWindow &m_window;
};
