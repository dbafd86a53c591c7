#pragma once

#include "RecordListWindow.h"

// Part attribute list ("配件属性"): the shop's part catalogue, with add, edit and delete.
class TForm_zl_pjsx : public RecordListWindow
{
    Q_OBJECT
public:
    explicit TForm_zl_pjsx(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *recordDialog(int id) override;
    Status removeRecord(int id) override;

private:
    std::optional<ListQuery> query();
};
