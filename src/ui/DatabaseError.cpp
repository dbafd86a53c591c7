#include "DatabaseError.h"

#include "Messages.h"

#include <cstdio>

void showDatabaseError(const QString &text)
{
    // Straight to the hook: the database's text is shown as it is, never read as a message code.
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
