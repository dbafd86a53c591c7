#pragma once

#include "PartFormDialog.h"
#include "ReturnLines.h"

class QButtonGroup;
class SalesLineHost;

// The frame of the purchase return's line dialogs: code and name (read-only), model, origin and
// unit (from the dictionary), size, return quantity, return price, cost price (read-only),
// remark and the four disposals ("th_bs0" … "th_bs3"), "保存(&S)" and "关闭(Esc)".
class ReturnLineDialog : public PartFormDialog
{
    Q_OBJECT
public:
    ReturnLineDialog(Session &session, SalesLineHost &host, const QString &className,
                     const QString &caption, QWidget *parent);

protected:
    void showLine(const ReturnLine &line);
    // What the dialog holds now (id 0).
    ReturnLine entered() const;
    // A positive quantity is refused with the notice, the focus on the quantity.
    bool quantityRefused(const ReturnLine &line);

    SalesLineHost &m_host;
    QButtonGroup *m_disposals;
};
