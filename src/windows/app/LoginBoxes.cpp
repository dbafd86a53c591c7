/*
 * Works on the boxes of the calling window and keeps no state of its own; failed tries are counted
 * by LoginThrottle. A login passes the blank checks, then the waiting time, then the database.
 */
#include "LoginBoxes.h"

#include "DatabaseError.h"
#include "LoginThrottle.h"
#include "Messages.h"
#include "Session.h"
#include "TForm_user.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

namespace login_boxes {

void titledNotice(const QString &text, MessageIcon icon)
{
    // Without a message hook the text goes to standard error, and the caption and icon are
    // dropped.
    if (MessageHook *hook = messageHook())
        hook->notice(TForm_user::applicationTitle(), text, icon);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

void fill(Session &session, QComboBox *users)
{
    const QString typed = users->currentText();
    users->clear();
    auto names = login_user_names(session.db(), session.globals());
    if (database_ok(names))
        users->addItems(*names);
    // Filling the list may select its first name, so the selection is removed first and the typed
    // text put back last.
    users->setCurrentIndex(-1);
    users->setEditText(typed);
}

void clear(QComboBox *users, QLineEdit *password)
{
    users->setCurrentIndex(-1);
    users->setEditText(QString());
    password->clear();
    users->setFocus();
}

std::optional<LoginUser> check(Session &session, QComboBox *users, QLineEdit *password)
{
    const QString name = users->currentText().trimmed();
    if (name.isEmpty()) {
        titledNotice(QStringLiteral("【用户】不能为空！"));
        users->setFocus();
        return std::nullopt;
    }
    if (password->text().trimmed().isEmpty()) {
        titledNotice(QStringLiteral("【密码】不能为空！"));
        password->setFocus();
        return std::nullopt;
    }
    // After several wrong passwords each further try waits longer; a try made too early is not
    // checked at all.
    LoginThrottle &throttle = LoginThrottle::program();
    if (const qint64 wait = throttle.remainingWaitMs(); wait > 0) {
        // Rounds up to whole seconds: 1 ms shows as 1 and 1500 ms as 2, never 0.
        msg::notice(
            QStringLiteral("密码错误次数太多,请等待 %1 秒后再登录！").arg((wait + 999) / 1000));
        password->clear();
        password->setFocus();
        return std::nullopt;
    }
    auto user = check_login(session.db(), session.globals(), name, password->text());
    // A database error counts neither as a failed nor as a successful try.
    if (!database_ok(user))
        return std::nullopt;
    if (!user->has_value()) {
        throttle.failed();
        msg::notice(QStringLiteral("您输入的用户或密码不正确？"));
        clear(users, password);
        return std::nullopt;
    }
    throttle.succeeded();
    return **user;
}

} // namespace login_boxes
