#pragma once

#include "SalesReturnLineDialog.h"

// Return add dialog ("添加配件"): a part of the return window's current stock row comes back
// with a negative quantity and a disposal.
class TForm_xs_thd_add : public SalesReturnLineDialog
{
    Q_OBJECT
public:
    TForm_xs_thd_add(Session &session, SalesLineHost &host, qint64 id, QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    qint64 m_id;
};
