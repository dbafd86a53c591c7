#pragma once

#include "RecordListWindow.h"

// Staff list: search, add, edit, delete, export and print of the shop's staff records.
class TForm_zl_ygda : public RecordListWindow
{
    Q_OBJECT
public:
    explicit TForm_zl_ygda(Session &session, QWidget *parent = nullptr);

protected:
    QDialog *recordDialog(int id) override;
    Status removeRecord(int id) override;

private:
    std::optional<ListQuery> query();
};
