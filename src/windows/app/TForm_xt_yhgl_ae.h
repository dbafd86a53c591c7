#pragma once

#include "ShopDialog.h"
#include "UserAdmin.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Session;

// Add/edit dialog of the users window: one user's code, name, password, remark and flags.
class TForm_xt_yhgl_ae : public ShopDialog
{
    Q_OBJECT
public:
    // Add mode without a row; modify mode for the given user.
    TForm_xt_yhgl_ae(Session &session, std::optional<UserRow> user, QWidget *parent = nullptr);

    bool isAdding() const { return !m_user.has_value(); }
    // "保存(&S)".
    void But_saveClick();

Q_SIGNALS:
    // A user was saved: the list reloads and shows that row. `loggedInUser`: it was the
    // logged-in user's own row.
    void saved(int id, bool added, bool loggedInUser);

protected:
    void firstShow() override;

private:
    void clearForNext();

    Session &m_session;
    std::optional<UserRow> m_user;
    QLineEdit *m_dm;
    QLineEdit *m_mc;
    QLineEdit *m_mm;
    QLineEdit *m_mmConfirm;
    QLineEdit *m_bz;
    QCheckBox *m_gly;
    QCheckBox *m_syxt;
    QPushButton *m_save;
    QPushButton *m_close;
};

// Shows why a user save or password change did not happen: a database error in the standard
// error box; a refusal as a notice that empties `password` and `confirmation` when it says so
// and focuses the field `fieldOf` gives for it. True when the change was saved.
bool user_outcome_saved(const UserOutcome &out, QLineEdit *password, QLineEdit *confirmation,
                        const std::function<QWidget *(UserOutcome::Field)> &fieldOf);
