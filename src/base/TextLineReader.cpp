#include "base/TextLineReader.h"

#include "base/EventPump.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
constexpr qsizetype kChunk = qsizetype(1) << 16;
}

TextLineReader::TextLineReader(int fd) : m_fd(fd) {}

bool TextLineReader::fill()
{
    if (m_eof || failed())
        return false;
    // Past the first block only: a short file costs no event round of its own.
    if (m_pump && m_offset >= kChunk) {
        m_pump->pump();
        if (m_pump->isEnding())
            return false;
    }
    if (m_begin > 0) {
        m_buffer.remove(0, m_begin);
        m_begin = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    ssize_t n;
    do
        n = ::pread(m_fd, m_buffer.data() + old, std::size_t(kChunk), m_offset);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_buffer.resize(old);
        return false;
    }
    m_buffer.resize(old + n);
    m_offset += n;
    if (n == 0)
        m_eof = true;
    return n > 0;
}

// For UTF-16 the byte at i + 1 must be in the buffer too; callers check that a whole unit is left.
int TextLineReader::unitAt(qsizetype i) const
{
    const auto b = [this](qsizetype k) { return int(static_cast<unsigned char>(m_buffer.at(k))); };
    switch (m_encoding) {
    case TextFile::Encoding::Utf16LE:
        return b(i) | b(i + 1) << 8;
    case TextFile::Encoding::Utf16BE:
        return b(i) << 8 | b(i + 1);
    case TextFile::Encoding::Bytes:
        break;
    }
    return b(i);
}

bool TextLineReader::next()
{
    m_line = {};
    if (!m_sniffed) {
        // A read may return fewer bytes than asked for, so this goes on until the longest mark
        // fits or the file ends.
        while (m_buffer.size() < 3 && fill()) {
        }
        const auto [encoding, bom] = TextFile::sniff(m_buffer);
        m_encoding = encoding;
        m_unit = encoding == TextFile::Encoding::Bytes ? 1 : 2;
        m_begin = bom;
        m_sniffed = true;
    }
    bool tooLong = false;
    qsizetype scanned = 0; // bytes of the current line looked at, counted from m_begin
    for (;;) {
        for (;;) {
            const qsizetype available = m_buffer.size() - m_begin;
            if (m_unit == 1 && scanned < available) {
                // 8-bit text: jump to the next line end in one search.
                const char *from = m_buffer.constData() + m_begin + scanned;
                const qsizetype left = available - scanned;
                const auto *lf = static_cast<const char *>(std::memchr(from, '\n', left));
                const qsizetype upTo = lf ? lf - from : left;
                // The CR is sought only before the LF found, so the nearer of the two ends the
                // line.
                const auto *cr = static_cast<const char *>(std::memchr(from, '\r', upTo));
                scanned += cr ? cr - from : upTo;
            }
            // Less than a whole unit is left, such as half of a UTF-16 character, so more must be
            // read first.
            if (scanned + m_unit > available)
                break;
            const int u = unitAt(m_begin + scanned);
            if (u != '\r' && u != '\n') {
                scanned += m_unit;
                continue;
            }
            // A CR at the end of the buffer may be the first half of a CR LF.
            if (u == '\r' && scanned + 2 * m_unit > available && fill())
                continue;
            if (!tooLong && scanned <= maxLineBytes)
                m_line = QByteArrayView(m_buffer).sliced(m_begin, scanned);
            qsizetype after = m_begin + scanned + m_unit;
            if (u == '\r' && after + m_unit <= m_buffer.size() && unitAt(after) == '\n')
                after += m_unit;
            m_begin = after;
            return true;
        }
        if (scanned > maxLineBytes) {
            // Nothing is kept of an over-long line; its end is still to come.
            tooLong = true;
            // The bytes are given up but the flag stays, so the buffer does not grow with the
            // line, and its end still yields one empty line.
            m_begin += scanned;
            scanned = 0;
        }
        if (!fill())
            break;
    }
    // The end of the file (or a read error): what is left is the last line, when there is any.
    if (m_begin >= m_buffer.size() && !tooLong)
        return false;
    // After a read error the part read so far still comes out as a line; failed() tells this from
    // a normal end.
    if (!tooLong && m_buffer.size() - m_begin <= maxLineBytes)
        m_line = QByteArrayView(m_buffer).sliced(m_begin);
    m_begin = m_buffer.size();
    return true;
}

int TextLineReader::firstNonBlank() const
{
    // An odd last byte of a UTF-16 line is left out, which keeps i + 1 in range. In 8-bit text the
    // result is a raw byte, not a decoded character.
    for (qsizetype i = 0; i + m_unit <= m_line.size(); i += m_unit) {
        const int a = static_cast<unsigned char>(m_line.at(i));
        int u = a;
        if (m_encoding == TextFile::Encoding::Utf16LE)
            u = a | static_cast<unsigned char>(m_line.at(i + 1)) << 8;
        else if (m_encoding == TextFile::Encoding::Utf16BE)
            u = a << 8 | static_cast<unsigned char>(m_line.at(i + 1));
        if (u > 0x20)
            return u;
    }
    return -1;
}
