#pragma once

#include "Messages.h"
#include "UserAccounts.h"

#include <optional>

class QComboBox;
class QLineEdit;
class Session;

// The user and password boxes that the login window and the change-user window share: the
// user list, emptying the boxes, and the checks of a login with their notices.
namespace login_boxes {

// A message box of the login: its caption is the application title.
void titledNotice(const QString &text, MessageIcon icon = MessageIcon::Information);

// Fills the user list from the current account set (what was typed stays).
void fill(Session &session, QComboBox *users);
// Empties both boxes and focuses the user box.
void clear(QComboBox *users, QLineEdit *password);
// Checks what was typed: a blank user or password gets its notice (with the application title
// as caption) and the focus; a wrong pair gets "您输入的用户或密码不正确？" and empties both
// boxes. After several wrong passwords a try made before its wait is over is refused unchecked
// (LoginThrottle). The user on success; nothing otherwise (a database error was shown).
std::optional<LoginUser> check(Session &session, QComboBox *users, QLineEdit *password);

} // namespace login_boxes
