/*
 * Lets the logged-in user replace his password. The window only collects the three password texts;
 * UserAdmin decides whether they are accepted, and user_outcome_saved turns its answer into a yes
 * or no for the window. After a refusal the window stays open for another try, and after a success
 * it confirms and closes.
 */
#include "TForm_xt_xgmm.h"

#include "Messages.h"
#include "Session.h"
#include "TForm_xt_yhgl_ae.h"
#include "UserAdmin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_xt_xgmm::TForm_xt_xgmm(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_xt_xgmm"));
    setCaption(QStringLiteral("修改密码"));

    auto edit = [this](const QString &name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_username = edit(QStringLiteral("username"), false);
    m_username->setText(session.globals().CurrentUserName);
    m_username->setReadOnly(true);
    // Read-only text could still take the focus, so this keeps the name out of the Tab order and
    // clicks.
    m_username->setFocusPolicy(Qt::NoFocus);
    m_current = edit(QStringLiteral("userpassword"), true);
    m_new = edit(QStringLiteral("userpasswordnew"), true);
    m_confirm = edit(QStringLiteral("userpasswordnewok"), true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称:"), m_username);
    form->addRow(QStringLiteral("当前密码:"), m_current);
    form->addRow(QStringLiteral("新密码:"), m_new);
    form->addRow(QStringLiteral("密码确认:"), m_confirm);

    auto *save = new QPushButton(QStringLiteral("修改(&S)"), this);
    save->setObjectName(QStringLiteral("But_save"));
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    close->setObjectName(QStringLiteral("But_close"));
    connect(save, &QPushButton::clicked, this, &TForm_xt_xgmm::But_saveClick);
    connect(close, &QPushButton::clicked, this, &TForm_xt_xgmm::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    enableFocusChain();
}

void TForm_xt_xgmm::firstShow()
{
    m_current->setFocus();
}

void TForm_xt_xgmm::But_saveClick()
{
    UserAdmin admin(m_session);
    // The name box is for display only: its text is not passed on, so changing that box cannot
    // change whose password is set.
    const UserOutcome out =
        admin.changePassword(m_current->text(), m_new->text(), m_confirm->text());
    const bool saved =
        user_outcome_saved(out, m_new, m_confirm, [this](UserOutcome::Field f) -> QWidget * {
            // Maps the field named in the outcome to its box: CurrentPassword gives the
            // current-password box, and any other field gives the new-password box.
            return f == UserOutcome::CurrentPassword ? m_current : m_new;
        });
    if (!saved)
        return;
    msg::notice(QStringLiteral("密码修改成功,请牢记您的新密码！"));
    accept();
}
