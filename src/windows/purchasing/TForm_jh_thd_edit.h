#pragma once

#include "ReturnLineDialog.h"

// Purchase return line dialog for a line of the document ("修改配件(入库退货)"): it starts on
// the line's stored disposal, so that correcting a price does not put a broken part back on
// the shelf.
class TForm_jh_thd_edit : public ReturnLineDialog
{
    Q_OBJECT
public:
    TForm_jh_thd_edit(Session &session, SalesLineHost &host, qint64 lineId,
                      QWidget *parent = nullptr);

    void save() override;

protected:
    void firstShow() override;

private:
    qint64 m_lineId;
};
