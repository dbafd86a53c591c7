/*
 * Asks for the first user's name, that user's password and the maintenance password, and passes
 * them to create_first_users in one call. The checks follow the order of the form and stop at the
 * first failure, with a notice and the focus on the box concerned. The dialog is accepted only
 * after the creation succeeded, so an accepted dialog means the users exist.
 */
#include "FirstStartDialog.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Session.h"
#include "UserAccounts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void notice(const QString &text)
{
    msg::notice(text);
}

// A password typed twice: not blank, and the same both times (else both boxes are emptied).
bool passwordPairOk(QLineEdit *first, QLineEdit *again, const QString &name,
                    const QString &againName)
{
    // Blankness is judged on the trimmed text, but the comparison below uses the texts as typed.
    // Three spaces are refused as blank, while "abc" and "abc " count as different.
    if (first->text().trimmed().isEmpty()) {
        notice(QStringLiteral("【%1】不能为空！").arg(name));
        first->setFocus();
        return false;
    }
    if (first->text() != again->text()) {
        notice(QStringLiteral("【%1】和【%2】不一致！").arg(name, againName));
        first->clear();
        again->clear();
        first->setFocus();
        return false;
    }
    return true;
}

} // namespace

FirstStartDialog::FirstStartDialog(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FirstStartDialog"));
    setCaption(QStringLiteral("首次使用设置"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("欢迎使用!这是一套新安装的系统,请设置第一个用户和维护密码。\n"
                       "第一个用户拥有全部权限。维护密码用于数据转移、删除数据等维护操作,"
                       "也是隐藏用户【%1】的登录密码,请牢记。")
            .arg(super_administrator_name()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    // Creates a line edit, names it and adds it as the next form row, so the order of the calls
    // below is the order on screen.
    auto edit = [&](const char *name, const QString &label, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        form->addRow(label, e);
        return e;
    };
    m_name = edit("first_username", QStringLiteral("用户名称:"), false);
    m_password = edit("first_password", QStringLiteral("用户密码:"), true);
    m_passwordAgain = edit("first_password_qr", QStringLiteral("确认密码:"), true);
    m_maintenance = edit("maint_password", QStringLiteral("维护密码:"), true);
    m_maintenanceAgain = edit("maint_password_qr", QStringLiteral("确认维护密码:"), true);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    ok->setObjectName(QStringLiteral("But_ok"));
    auto *cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    cancel->setObjectName(QStringLiteral("But_cancel"));
    // Keeps Enter in a line edit from pressing these buttons, which a QDialog would otherwise
    // allow.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &FirstStartDialog::But_okClick);
    connect(cancel, &QPushButton::clicked, this, &FirstStartDialog::reject);
    enableFocusChain();
    setMinimumWidth(420);
}

void FirstStartDialog::But_okClick()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        notice(QStringLiteral("【用户名称】不能为空！"));
        m_name->setFocus();
        return;
    }
    // This name belongs to the hidden user who logs in with the maintenance password, so the first
    // user cannot take it. The comparison is exact and case-sensitive, on the trimmed name.
    if (name == super_administrator_name()) {
        notice(QStringLiteral("【用户名称】己存在,请重新输入！"));
        m_name->setFocus();
        return;
    }
    // The || stops at the first bad pair, so one click shows at most one notice and the
    // maintenance boxes are not judged until the user password is in order.
    if (!passwordPairOk(m_password, m_passwordAgain, QStringLiteral("用户密码"),
                        QStringLiteral("确认密码")) ||
        !passwordPairOk(m_maintenance, m_maintenanceAgain, QStringLiteral("维护密码"),
                        QStringLiteral("确认维护密码")))
        return;
    // The name goes in trimmed and the passwords as typed. login_boxes::check treats its boxes the
    // same way, and the two must stay in step, or a password with outer spaces could no longer be
    // entered.
    Status created = create_first_users(m_session.db(), m_session.globals(), name,
                                        m_password->text(), m_maintenance->text());
    // On a database error the dialog stays open with its boxes filled for another try.
    if (!database_ok(created))
        return;
    accept();
}
