#pragma once

#include "ShopDialog.h"

class FooterGrid;
class QLineEdit;
class Session;

// Part-name list: the standard part names and their initials, with add, change, delete,
// lookup by initials and export.
class TForm_zl_pjmc : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_zl_pjmc(Session &session, QWidget *parent = nullptr);

    void saveName();
    void changeName();
    void deleteName();
    void findByInitials();

protected:
    void firstShow() override;

private:
    bool reloadAt(int id);
    void clearFields();

    Session &m_session;
    QLineEdit *m_name;
    QLineEdit *m_initials;
    FooterGrid *m_grid;
    int m_chosen = 0; // the row double-clicked for "修改(&E)"
};
