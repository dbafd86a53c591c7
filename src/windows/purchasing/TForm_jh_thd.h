#pragma once

#include "SalesDocumentWindow.h"

// Purchase return window ("入库退货单"): parts found in the stock grid go back to the supplier,
// under warranty or out as broken or defective; only those going back out of stock reduce it,
// the others are kept in the returned-parts register.
class TForm_jh_thd : public SalesDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_jh_thd(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *createAddDialog(qint64 stockId) override;
    QDialog *createEditDialog(qint64 lineId) override;
    QDialog *createSettlementDialog() override;
    QString shortcutNotice() const override;
};
