#pragma once

#include "PartForm.h"
#include "ShopDialog.h"

class QPushButton;
class RecordListWindow;
class Session;

// The add (id 0) or edit dialog of a part record: the part form and "上一条记录",
// "下一条记录", "保存(&S)", "关闭(Esc)". The window loads and saves its own row.
class PartRecordDialog : public ShopDialog
{
    Q_OBJECT
public:
    PartRecordDialog(Session &session, RecordListWindow *list, int id, const QString &className,
                     const QString &caption, const QList<PartFormField> &fields,
                     QWidget *parent = nullptr);

    // "上一条记录" (-1) / "下一条记录" (+1): refills the dialog from the list's new row.
    void move(int delta);
    // "保存(&S)".
    virtual void saveRow() = 0;

protected:
    void firstShow() override;
    // Fills the form from the row `id` and makes it the row a save updates.
    virtual bool load(int id) = 0;
    // Blank name: the notice, focus on the name; false then.
    bool nameGiven();
    void finishSave(int id);

    Session &m_session;
    RecordListWindow *m_list;
    int m_id;
    PartForm *m_form;
    QPushButton *m_prev;
    QPushButton *m_next;
};
