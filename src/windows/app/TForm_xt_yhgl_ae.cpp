/*
 * Edits one user in a dialog with two modes, chosen by whether a user row was passed in. Saving
 * gathers the fields into one input record, gives it to UserAdmin to add or modify, and lets
 * user_outcome_saved show a failure or refusal, which leaves the dialog open. On success the saved
 * signal goes out first; add mode then empties the fields for the next user, while modify mode
 * closes the dialog.
 */
#include "TForm_xt_yhgl_ae.h"

#include "DatabaseError.h"
#include "Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *field(QWidget *parent, const QString &name, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TForm_xt_yhgl_ae::TForm_xt_yhgl_ae(Session &session, std::optional<UserRow> user, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_user(std::move(user))
{
    setObjectName(QStringLiteral("TForm_xt_yhgl_ae"));
    setCaption(isAdding() ? QStringLiteral("系统用户(新增)") : QStringLiteral("系统用户(修改)"));

    auto *form = new QFormLayout;
    m_dm = field(this, QStringLiteral("DM"));
    m_mc = field(this, QStringLiteral("MC"));
    m_mm = field(this, QStringLiteral("MM"), true);
    m_mmConfirm = field(this, QStringLiteral("MM_QR"), true);
    m_bz = field(this, QStringLiteral("BZ"));
    m_gly = new QCheckBox(QStringLiteral("更改他人单据"), this);
    m_gly->setObjectName(QStringLiteral("GLY_YESNO"));
    m_syxt = new QCheckBox(QStringLiteral("有效标志"), this);
    m_syxt->setObjectName(QStringLiteral("SYXT_YESNO"));
    form->addRow(QStringLiteral("用户代码:"), m_dm);
    form->addRow(QStringLiteral("用户名称:"), m_mc);
    form->addRow(QStringLiteral("用户密码:"), m_mm);
    form->addRow(QStringLiteral("确认密码:"), m_mmConfirm);
    form->addRow(QStringLiteral("备注:"), m_bz);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_gly);
    flags->addWidget(m_syxt);
    flags->addStretch();
    form->addRow(QString(), flags);

    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("But_save"));
    m_close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    m_close->setObjectName(QStringLiteral("But_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &TForm_xt_yhgl_ae::But_saveClick);
    connect(m_close, &QPushButton::clicked, this, &TForm_xt_yhgl_ae::reject);
    enableFocusChain();

    if (isAdding()) {
        clearForNext();
    } else {
        // Both password boxes stay empty in modify mode and are passed on empty unless something
        // is typed.
        m_dm->setText(m_user->DM);
        m_dm->setReadOnly(true);
        m_mc->setText(m_user->MC);
        m_bz->setText(m_user->BZ);
        // A flag counts as set only when its text is exactly the mark √; an empty or other text
        // shows as unticked.
        m_gly->setChecked(m_user->GLY_YESNO == u"√");
        m_syxt->setChecked(m_user->SYXT_YESNO == u"√");
    }
}

bool user_outcome_saved(const UserOutcome &out, QLineEdit *password, QLineEdit *confirmation,
                        const std::function<QWidget *(UserOutcome::Field)> &fieldOf)
{
    if (out.kind == UserOutcome::Failed) {
        showDatabaseError(out.message);
        return false;
    }
    if (out.kind == UserOutcome::Refused) {
        msg::notice(out.message);
        if (out.clearPasswords) {
            password->clear();
            confirmation->clear();
        }
        // fieldOf may return null for a refusal that belongs to no field; the focus then stays
        // where it is.
        if (QWidget *field = fieldOf(out.focus))
            field->setFocus();
        return false;
    }
    return true;
}

void TForm_xt_yhgl_ae::firstShow()
{
    (isAdding() ? m_dm : m_mc)->setFocus();
}

// Run by the constructor and again after each added user, so every new entry starts from the same
// state: empty fields, the valid flag ticked and the other one not.
void TForm_xt_yhgl_ae::clearForNext()
{
    for (QLineEdit *e : {m_dm, m_mc, m_mm, m_mmConfirm, m_bz})
        e->clear();
    m_gly->setChecked(false);
    m_syxt->setChecked(true);
    m_dm->setFocus();
}

void TForm_xt_yhgl_ae::But_saveClick()
{
    UserInput in;
    in.DM = m_dm->text();
    in.MC = m_mc->text();
    in.MM = m_mm->text();
    in.MM_QR = m_mmConfirm->text();
    in.BZ = m_bz->text();
    in.GLY_YESNO = m_gly->isChecked();
    in.SYXT_YESNO = m_syxt->isChecked();

    UserAdmin admin(m_session);
    // The id is read in modify mode alone, because m_user is empty while adding.
    const UserOutcome out = isAdding() ? admin.add(in) : admin.modify(m_user->id, in);
    const bool stored =
        user_outcome_saved(out, m_mm, m_mmConfirm, [this](UserOutcome::Field f) -> QWidget * {
            // A refusal about neither the code nor the name puts the focus in the password box.
            return f == UserOutcome::Code ? m_dm : f == UserOutcome::Name ? m_mc : m_mm;
        });
    if (!stored)
        return;
    // The mode decides what follows the signal: listeners reload while the dialog is still open,
    // and only then is it cleared or closed.
    const bool added = isAdding();
    Q_EMIT saved(out.id, added, out.loggedInUser);
    if (added)
        clearForNext();
    else
        accept();
}
