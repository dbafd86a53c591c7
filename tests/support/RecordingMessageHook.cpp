/*
 * Stands in for the program's message boxes and file choosers: notices, confirmations and input
 * boxes are recorded in m_boxes, and replies come from queues the test fills beforehand. Nothing
 * waits for a person; an empty queue gives the cautious reply, such as No or Cancel.
 */
#include "RecordingMessageHook.h"

namespace {

// Takes the first queued answer for `text` out of the queue.
template <typename T>
std::optional<T> takeAnswer(QList<QPair<QString, T>> &queue, const QString &text)
{
    // Matches the whole text and removes the entry, so each answer serves once. With A: yes, B:
    // no, A: no queued, asking A gives yes, then no, then nothing.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (queue.at(i).first == text)
            return queue.takeAt(i).second;
    }
    return std::nullopt;
}

} // namespace

RecordingMessageHook::RecordingMessageHook() : m_installed(this) {}

void RecordingMessageHook::answer(const QString &text, bool yes)
{
    m_answers.append({text, yes});
}

void RecordingMessageHook::answer(const QString &text, YesNoCancel choice)
{
    m_choices.append({text, choice});
}

void RecordingMessageHook::input(const QString &prompt, std::optional<QString> value)
{
    m_inputs.append({prompt, std::move(value)});
}

QStringList RecordingMessageHook::texts() const
{
    QStringList out;
    for (const Box &b : m_boxes)
        out << b.text;
    return out;
}

bool RecordingMessageHook::notice(const QString &caption, const QString &text, MessageIcon icon)
{
    m_boxes.append({Box::Notice, caption, text, icon, false});
    return m_noticeResult;
}

bool RecordingMessageHook::confirm(const QString &caption, const QString &text, MessageIcon icon)
{
    m_boxes.append({Box::Confirm, caption, text, icon, false});
    return takeAnswer(m_answers, text).value_or(false);
}

YesNoCancel RecordingMessageHook::ask(const QString &caption, const QString &text, MessageIcon icon)
{
    m_boxes.append({Box::Confirm, caption, text, icon, false});
    // Uses a queue of its own; a yes/no answer queued for the same text is not considered here.
    return takeAnswer(m_choices, text).value_or(YesNoCancel::Cancel);
}

std::optional<QString> RecordingMessageHook::input(const QString &title, const QString &prompt,
                                                   bool masked)
{
    m_boxes.append({Box::Input, title, prompt, MessageIcon::Question, masked});
    // The queue holds optional values, so the lookup yields a nested optional. A queued Cancel and
    // a missing entry both come out as std::nullopt.
    return takeAnswer(m_inputs, prompt).value_or(std::nullopt);
}

std::optional<MessageHook::FileChoice>
RecordingMessageHook::saveFile(const QString &, const QString &, const QStringList &)
{
    // Choices are handed out in the order they were prepared, whatever the dialog's arguments;
    // with none left, the dialog counts as cancelled.
    if (m_saveFiles.isEmpty())
        return std::nullopt;
    return m_saveFiles.takeFirst();
}

std::optional<QString> RecordingMessageHook::openFile(const QString &, const QStringList &)
{
    if (m_openFiles.isEmpty())
        return std::nullopt;
    return m_openFiles.takeFirst();
}

std::optional<QString> RecordingMessageHook::chooseFolder(const QString &, const QString &)
{
    if (m_folders.isEmpty())
        return std::nullopt;
    return m_folders.takeFirst();
}

std::optional<quint32> RecordingMessageHook::chooseColour(quint32)
{
    if (m_colours.isEmpty())
        return std::nullopt;
    return m_colours.takeFirst();
}
