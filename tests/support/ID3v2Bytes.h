#pragma once

// Builds ID3v2 tags byte by byte for tests.
#include <QByteArray>
#include <QList>

namespace ID3v2Bytes {

inline QByteArray syncsafe(quint32 n)
{
    const char bytes[4] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F),
                           char(n & 0x7F)};
    return QByteArray(bytes, 4);
}

inline QByteArray bigEndian(quint32 n, int bytes)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((n >> (8 * i)) & 0xFF));
    return b;
}

// A frame of the given version: 2.2 has three-letter names and three-byte sizes, 2.3 plain
// four-byte sizes, 2.4 syncsafe ones.
inline QByteArray frame(int version, const QByteArray &id, const QByteArray &body,
                        QByteArray flags = QByteArray(2, '\0'))
{
    if (version == 2)
        return id + bigEndian(quint32(body.size()), 3) + body;
    return id +
           (version == 4 ? syncsafe(quint32(body.size())) : bigEndian(quint32(body.size()), 4)) +
           flags + body;
}

// A text frame in ISO-8859-1 (encoding byte 0).
inline QByteArray text(int version, const QByteArray &id, const QByteArray &latin1)
{
    return frame(version, id, '\0' + latin1);
}

// Inserts a zero byte after every 0xFF that is followed by a byte of 0xE0 or more or by zero,
// and after a final 0xFF.
inline QByteArray unsynchronised(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (quint8(bytes[i]) == 0xFF &&
            (i + 1 == bytes.size() || quint8(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0'))
            out.append('\0');
    }
    return out;
}

// A whole tag: header, then body (an extended header and frames, already in their final form),
// then padding zero bytes.
inline QByteArray tag(int version, const QByteArray &body, quint8 flags = 0, int padding = 0)
{
    const QByteArray all = body + QByteArray(padding, '\0');
    return QByteArray("ID3") + char(version) + '\0' + char(flags) + syncsafe(quint32(all.size())) +
           all;
}

} // namespace ID3v2Bytes
