#pragma once

#include <QString>

// The error log in the working folder: what went wrong in the database, with the engine's own
// text and the statement, for support. Written only once a file is set (the program and
// shopadmin set it from the working folder); readable by its owner alone. Values bound to a
// statement are never written.
namespace error_log {

// The file to write to ("" stops logging).
void setFile(const QString &path);
QString file();
// The usual file in a working folder.
QString fileIn(const QString &workFolder);

// Appends an entry: the time, what happened and the detail.
void write(const QString &what, const QString &detail);

} // namespace error_log
