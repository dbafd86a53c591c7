#pragma once

#include "Globals.h"
#include "TData.h"

#include <QDir>

// What every window and operation works with: the data module and the global values.
class Session
{
public:
    Session(TData &data, Globals &globals) : m_data(data), m_globals(globals) {}

    TData &data() const { return m_data; }
    Globals &globals() const { return m_globals; }
    // The working connection (the chosen account set).
    QSqlDatabase db() const { return m_data.Conn_zv(); }

    // The program's working folder and its parts.
    QString workFolder() const { return m_data.settings().workFolder; }
    QString workPath(const QString &relative) const
    {
        return QDir(workFolder()).filePath(relative);
    }
    // A file under TempIni/ (grid layouts and other per-installation window settings).
    QString tempIni(const QString &fileName) const
    {
        return workPath(QStringLiteral("TempIni/") + fileName);
    }

private:
    TData &m_data;
    Globals &m_globals;
};
