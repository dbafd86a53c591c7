#pragma once

#include <QByteArray>
#include <QString>

// A minimal OLE2 compound file (version 3, 512-byte sectors) holding one stream in the root
// storage: the container of Excel 97-2003 workbooks. The stream is kept in regular sectors; a
// stream shorter than the 4096-byte mini-stream cutoff is padded up to it (readers of a workbook
// stop at its end-of-file record), so no mini stream is ever needed.
QByteArray compound_file_with_stream(const QString &streamName, QByteArray stream);
