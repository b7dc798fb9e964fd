#pragma once

#include "base/TextFile.h"

#include <QByteArray>
#include <QString>

class EventPump;

// Reads the lines of an open file one at a time, with the rules of TextFile: the encoding comes
// from the byte-order mark, a line of an 8-bit file is UTF-8 when valid and Windows-1252
// otherwise, and CR LF, LF and CR end lines. It reads with pread at an offset of its own, so
// several readers can walk one descriptor at once, and keeps only the current line: memory stays
// bounded whatever the file holds. A line longer than maxLineBytes can be nothing the system
// reads; it is skipped and reads as an empty line.
class TextLineReader
{
public:
    static constexpr qsizetype maxLineBytes = qsizetype(1) << 20;

    // fd must stay open while the reader is used; it is not closed here.
    explicit TextLineReader(int fd);

    // Runs pump before every block read after the first, so a file that takes long to read (a huge
    // line, a slow disk) keeps the window answering; once the program is ending the reader stops as
    // at the end of the file.
    void setEventPump(EventPump *pump) { m_pump = pump; }

    // Moves to the next line; false at the end of the file or on a read error.
    bool next();
    // The current line as bytes (without its line end) and as text.
    QByteArrayView raw() const { return m_line; }
    QString text() const { return TextFile::decodeLine(m_line, m_encoding); }
    // The first code unit of the current line above blank (0x20), or -1 when it is all blank.
    int firstNonBlank() const;

    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    bool fill();
    int unitAt(qsizetype i) const;

    int m_fd;
    EventPump *m_pump = nullptr;
    qint64 m_offset = 0;
    QByteArray m_buffer;
    qsizetype m_begin = 0; // start of the unread bytes in m_buffer
    bool m_eof = false;
    bool m_sniffed = false;
    TextFile::Encoding m_encoding = TextFile::Encoding::Bytes;
    int m_unit = 1;
    QByteArrayView m_line;
    QString m_error;
};
