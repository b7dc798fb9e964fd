#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <utility>

// How the system reads and writes its text files. A UTF-16 file (with its byte-order mark) is
// read as UTF-16. Any other file is read line by line: a line that is valid UTF-8 is UTF-8, any
// other line Windows-1252, so one stray Latin-1 byte costs one line its UTF-8 reading, never the
// whole file. A UTF-8 byte-order mark is stripped. CR LF, LF and CR all end lines. Written text
// is UTF-8 with CR LF line ends.
namespace TextFile {

enum class Encoding { Bytes, Utf16LE, Utf16BE };

// The encoding a file's first bytes announce, and the length of the byte-order mark to skip.
std::pair<Encoding, int> sniff(QByteArrayView start);
// One line without its line end, in the file's encoding.
QString decodeLine(QByteArrayView line, Encoding encoding);

// A whole file's text, line ends kept as they stand.
QString decode(const QByteArray &bytes);
QStringList splitLines(const QString &text);

} // namespace TextFile
