#pragma once

#include "SalesLineDialog.h"

// Edit line dialog ("修改配件"): changes a line of the document, testing quantity and price
// against its stock row while that row still exists.
class TForm_xs_xsd_edit : public SalesLineDialog
{
    Q_OBJECT
public:
    TForm_xs_xsd_edit(Session &session, SalesLineHost &host, qint64 lineId,
                      QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    qint64 m_lineId;
};
