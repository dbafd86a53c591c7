#pragma once

#include "RecordListWindow.h"

// Opening stock list ("期初库存登记"): the shop's opening-stock rows, with add, edit and delete.
class TForm_zl_qckc : public RecordListWindow
{
    Q_OBJECT
public:
    explicit TForm_zl_qckc(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *recordDialog(int id) override;
    Status removeRecord(int id) override;

private:
    std::optional<ListQuery> query();
};
