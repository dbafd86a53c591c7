#pragma once

#include "ReturnLineDialog.h"

// Purchase return line dialog for a stock row ("添加配件(入库退货)"): the quantity starts at -1
// and the return price at the row's cost price.
class TForm_jh_thd_add : public ReturnLineDialog
{
    Q_OBJECT
public:
    TForm_jh_thd_add(Session &session, SalesLineHost &host, qint64 stockId,
                     QWidget *parent = nullptr);

    void save() override;

protected:
    void firstShow() override;

private:
    qint64 m_stockId;
};
