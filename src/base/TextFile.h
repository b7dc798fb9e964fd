#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the system reads and writes its text files: a UTF-8 byte-order mark is stripped; bytes
// that are valid UTF-8 are read as UTF-8, anything else as Windows-1252; CR LF, LF and CR all end
// lines. Written text is UTF-8 with CR LF line ends.
namespace TextFile {

QString decode(const QByteArray &bytes);
QStringList splitLines(const QString &text);

} // namespace TextFile
