#pragma once

#include <QString>
#include <QStringList>

// What the program starts on the desktop and which web pages it opens: the calculator and the
// text editor of the tools menu, the web site and forum of the help menu. Kept in desktop.ini
// beside the connection settings; an empty program falls back on a usual one found on PATH.
struct DesktopSettings
{
    QString calculator; // a command line: program and arguments, no shell
    QString textEditor;
    QString website; // web addresses ("" = none configured)
    QString forum;

    static QString defaultPath();
    // A missing file gives empty settings.
    static DesktopSettings load(const QString &path);

    // The program and arguments to start; empty when nothing is configured or found.
    QStringList calculatorCommand() const;
    QStringList textEditorCommand() const;
};
