#pragma once

#include "SalesLineDialog.h"

class QButtonGroup;

// The frame of the sales return's line dialogs: the sales line fields and the four disposals
// ("退回库存" ticked at start). Quantities are negative; the price tests are those of a sale
// without the stock-quantity test, with the return's own notices.
class SalesReturnLineDialog : public SalesLineDialog
{
    Q_OBJECT
public:
    SalesReturnLineDialog(Session &session, SalesLineHost &host, const QString &className,
                          const QString &caption, QWidget *parent);

protected:
    // The ticked disposal: "0" to "3".
    QString disposal() const;
    void setDisposal(const QString &th_bs);
    // A positive quantity is refused (the focus on the quantity); then the price tests against
    // the stock row. False after a refusal was shown.
    bool returnTestsPass(const LineStock *stock, const LineEntry &entry);

private:
    QButtonGroup *m_disposals;
};
