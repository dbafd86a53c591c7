#pragma once

#include "PartRecordDialog.h"

class TForm_zl_qckc;

// Opening stock dialog: one opening-stock row's part data, quantity and prices.
class TForm_zl_qckc_ae : public PartRecordDialog
{
    Q_OBJECT
public:
    // id 0: a new row ("上一条记录" and "下一条记录" are disabled then).
    TForm_zl_qckc_ae(Session &session, TForm_zl_qckc *list, int id, QWidget *parent = nullptr);

    void saveRow() override;

protected:
    bool load(int id) override;
};
