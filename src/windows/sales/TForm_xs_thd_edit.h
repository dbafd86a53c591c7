#pragma once

#include "SalesReturnLineDialog.h"

// Return edit dialog ("修改配件"): quantity, prices, part fields and disposal of a return line;
// it starts on the disposal the line holds.
class TForm_xs_thd_edit : public SalesReturnLineDialog
{
    Q_OBJECT
public:
    TForm_xs_thd_edit(Session &session, SalesLineHost &host, qint64 id, QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    qint64 m_id;
};
