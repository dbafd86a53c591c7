#pragma once

#include "Messages.h"

#include <QList>
#include <QPair>
#include <QStringList>

// A message hook for tests: records every box shown and answers confirmations and input boxes
// as the test told it, by their text. It is installed for its own lifetime.
class RecordingMessageHook : public MessageHook
{
public:
    struct Box
    {
        enum Type
        {
            Notice,
            Confirm,
            Input
        };
        Type type = Notice;
        QString caption; // an input box's title
        QString text;    // an input box's prompt
        MessageIcon icon = MessageIcon::Information;
        bool masked = false;
    };

    RecordingMessageHook();

    // The answer to the next confirmation showing `text`. Unanswered confirmations get No.
    void answer(const QString &text, bool yes);
    // The answer to the next input box with this prompt; nothing means Cancel, which is also
    // what unanswered input boxes get.
    void input(const QString &prompt, std::optional<QString> value);
    // What a notice returns (true: OK was pressed).
    void setNoticeResult(bool ok) { m_noticeResult = ok; }

    const QList<Box> &boxes() const { return m_boxes; }
    // The texts of the boxes shown, in order.
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

    bool notice(const QString &caption, const QString &text, MessageIcon icon) override;
    bool confirm(const QString &caption, const QString &text, MessageIcon icon) override;
    std::optional<QString> input(const QString &title, const QString &prompt, bool masked) override;

private:
    ScopedMessageHook m_installed;
    QList<Box> m_boxes;
    QList<QPair<QString, bool>> m_answers;
    QList<QPair<QString, std::optional<QString>>> m_inputs;
    bool m_noticeResult = true;
};
