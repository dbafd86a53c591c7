#pragma once

#include "PartFormDialog.h"

class PurchaseDocumentHost;

// Receipt line dialog ("配件[修改]"): changes every field of one line of a purchase-side
// document; the receipt, purchase order and transfer-in windows share it.
class TForm_jh_rkd_pjxg : public PartFormDialog
{
    Q_OBJECT
public:
    TForm_jh_rkd_pjxg(Session &session, PurchaseDocumentHost &window, qint64 lineId,
                      QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    PurchaseDocumentHost &m_window;
    qint64 m_lineId;
};
