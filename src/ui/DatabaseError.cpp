#include "DatabaseError.h"

#include "ErrorLog.h"
#include "Messages.h"

#include <cstdio>

void showDatabaseError(const QString &text)
{
    // What the user was shown, for support (the failure itself is logged where it happened).
    error_log::write(QStringLiteral("显示：") + message_split_detail(text).first.simplified(),
                     QString());
    // Straight to the hook: the text is shown as it is, never read as a message code. Its detail
    // (the database's own text) goes behind the box's details button.
    if (MessageHook *hook = messageHook()) {
        hook->notice(message_caption(), text, MessageIcon::Error);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(message_caption()), qUtf8Printable(text));
}

bool database_ok(const Status &status)
{
    if (status.ok())
        return true;
    showDatabaseError(status.error());
    return false;
}
