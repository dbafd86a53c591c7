/*
 * Appends timed entries to one text file. A single mutex covers the path and each whole write, so
 * threads neither interleave entries nor rotate the file twice, and a new path takes effect from
 * the next entry.
 */
#include "ErrorLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace error_log {
namespace {

// Past this size the log moves to one older copy, so that it never fills the disk.
constexpr qint64 kMaxSize = 1024 * 1024;

QMutex g_mutex;
QString g_file;

} // namespace

void setFile(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_file = path;
}

QString file()
{
    QMutexLocker lock(&g_mutex);
    return g_file;
}

QString fileIn(const QString &workFolder)
{
    return QDir(workFolder).filePath(QStringLiteral("errors.log"));
}

void write(const QString &what, const QString &detail)
{
    QMutexLocker lock(&g_mutex);
    if (g_file.isEmpty())
        return;
    if (QFileInfo(g_file).size() > kMaxSize) {
        const QString old = g_file + QStringLiteral(".1");
        // QFile::rename does not overwrite an existing file, so the previous copy has to go first.
        QFile::remove(old);
        QFile::rename(g_file, old);
    }
    QFile f(g_file);
    // Asked before open(), which creates the file; permissions are then set only on a new log.
    const bool created = !f.exists();
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    if (created)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                    QStringLiteral("  ") + what + u'\n';
    for (const QString &line : detail.split(u'\n', Qt::SkipEmptyParts))
        entry += QStringLiteral("    ") + line + u'\n';
    f.write(entry.toUtf8());
}

} // namespace error_log
