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
    // The answer to the next Yes/No/Cancel question showing `text`. Unanswered ones get Cancel.
    void answer(const QString &text, YesNoCancel choice);
    // The answer to the next input box with this prompt; nothing means Cancel, which is also
    // what unanswered input boxes get.
    void input(const QString &prompt, std::optional<QString> value);
    // What a notice returns (true: OK was pressed).
    void setNoticeResult(bool ok) { m_noticeResult = ok; }

    // Answers for the next file, folder and colour choosers (each used once, in order).
    void prepareSaveFile(const QString &path, int filterIndex)
    {
        m_saveFiles.append({path, filterIndex});
    }
    void prepareOpenFile(const QString &path) { m_openFiles.append(path); }
    void prepareFolder(const QString &path) { m_folders.append(path); }
    void prepareColour(quint32 rgb) { m_colours.append(rgb); }

    const QList<Box> &boxes() const { return m_boxes; }
    // The texts of the boxes shown, in order.
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

    bool notice(const QString &caption, const QString &text, MessageIcon icon) override;
    bool confirm(const QString &caption, const QString &text, MessageIcon icon) override;
    YesNoCancel ask(const QString &caption, const QString &text, MessageIcon icon) override;
    std::optional<QString> input(const QString &title, const QString &prompt, bool masked) override;
    std::optional<FileChoice> saveFile(const QString &title, const QString &fileName,
                                       const QStringList &filters) override;
    std::optional<QString> openFile(const QString &title, const QStringList &filters) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &start) override;
    std::optional<quint32> chooseColour(quint32 initial) override;
    // Records the path instead of opening it.
    bool openWithDesktop(const QString &path) override
    {
        m_opened.append(path);
        return true;
    }
    // The files opened with the desktop's program, in order.
    const QStringList &opened() const { return m_opened; }

private:
    QStringList m_opened;
    ScopedMessageHook m_installed;
    QList<Box> m_boxes;
    QList<QPair<QString, bool>> m_answers;
    QList<QPair<QString, YesNoCancel>> m_choices;
    QList<QPair<QString, std::optional<QString>>> m_inputs;
    bool m_noticeResult = true;
    QList<FileChoice> m_saveFiles;
    QStringList m_openFiles;
    QStringList m_folders;
    QList<quint32> m_colours;
};
