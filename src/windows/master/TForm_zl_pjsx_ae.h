#pragma once

#include "PartRecordDialog.h"

class TForm_zl_pjsx;

// Part attribute dialog: one catalogue row's codes, names, vehicle data and reference prices.
class TForm_zl_pjsx_ae : public PartRecordDialog
{
    Q_OBJECT
public:
    // id 0: a new row.
    TForm_zl_pjsx_ae(Session &session, TForm_zl_pjsx *list, int id, QWidget *parent = nullptr);

    void saveRow() override;

protected:
    bool load(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter in the empty name: the part-name picker, tagged "SX".
    void pickName();
};
