/*
 * Reads the desktop programs and web addresses from an INI file and turns the two program settings
 * into commands that can be started. load only copies the text; PATH is searched on each call of a
 * command method, so a program installed later is found without loading again.
 */
#include "DesktopSettings.h"

#include "ConnectionSettings.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

QStringList commandOrFirstFound(const QString &configured, const QStringList &usual)
{
    // A setting of blanks counts as none. A configured command is split into program and
    // arguments, with quotes keeping a path with spaces together, but is not checked for
    // existence.
    if (!configured.trimmed().isEmpty())
        return QProcess::splitCommand(configured);
    // The order of the list is the order of preference; the first hit is returned as a full path
    // without arguments.
    for (const QString &program : usual) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return {path};
    }
    return {};
}

} // namespace

QString DesktopSettings::defaultPath()
{
    return QFileInfo(ConnectionSettings::defaultPath()).absolutePath() +
           QStringLiteral("/desktop.ini");
}

DesktopSettings DesktopSettings::load(const QString &path)
{
    DesktopSettings s;
    if (!QFileInfo::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
    // A missing key reads as an empty string, which the command methods treat as not configured.
    s.calculator = ini.value(QStringLiteral("programs/calculator")).toString();
    s.textEditor = ini.value(QStringLiteral("programs/editor")).toString();
    s.website = ini.value(QStringLiteral("links/website")).toString();
    s.forum = ini.value(QStringLiteral("links/forum")).toString();
    return s;
}

QStringList DesktopSettings::calculatorCommand() const
{
    return commandOrFirstFound(calculator,
                               {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
}

QStringList DesktopSettings::textEditorCommand() const
{
    return commandOrFirstFound(
        textEditor, {QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"),
                     QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                     QStringLiteral("xed"), QStringLiteral("leafpad")});
}
