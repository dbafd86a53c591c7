#pragma once

#include "Messages.h"

class QWidget;

// The message hook of the running program: real message boxes, input boxes and choosers,
// parented to the active window.
class QtMessageHook : public MessageHook
{
public:
    bool notice(const QString &caption, const QString &text, MessageIcon icon) override;
    bool confirm(const QString &caption, const QString &text, MessageIcon icon) override;
    std::optional<QString> input(const QString &title, const QString &prompt, bool masked) override;
    std::optional<FileChoice> saveFile(const QString &title, const QString &fileName,
                                       const QStringList &filters) override;
    std::optional<QString> openFile(const QString &title, const QStringList &filters) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &start) override;
    std::optional<quint32> chooseColour(quint32 initial) override;
};
