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
    YesNoCancel ask(const QString &caption, const QString &text, MessageIcon icon) override;
    std::optional<QString> input(const QString &title, const QString &prompt, bool masked) override;
    std::optional<FileChoice> saveFile(const QString &title, const QString &fileName,
                                       const QStringList &filters) override;
    std::optional<QString> openFile(const QString &title, const QStringList &filters) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &start) override;
    std::optional<quint32> chooseColour(quint32 initial) override;
    bool openWithDesktop(const QString &path) override;

    // A "名称(*.xls)|*.xls" filter as the file dialog reads it: "名称(*.xls)"; the patterns in
    // the label's parentheses are separated by blanks ("网页(*.htm; *.html)" -> "网页(*.htm
    // *.html)").
    static QString qtFilter(const QString &filter);
};
