/*
 * Turns the bytes of text files into strings and strings into lines. The byte-order mark settles
 * the encoding first; UTF-16 is then decoded in one go, while 8-bit text is cut at its line ends
 * so that each line gets its own choice between UTF-8 and Windows-1252.
 */
#include "base/TextFile.h"

#include "base/Windows1252.h"

#include <QStringDecoder>

namespace TextFile {

// Needs the first three bytes to recognise a UTF-8 mark; with fewer, that mark goes unnoticed and
// the skip length is 0.
std::pair<Encoding, int> sniff(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Bytes, 3};
    if (start.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (start.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, 2};
    return {Encoding::Bytes, 0};
}

QString decodeLine(QByteArrayView line, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(line);
    case Encoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(line);
    case Encoding::Bytes:
        break;
    }
    bool ascii = true;
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(line);
    // Strict UTF-8 is the test: 0xE9 followed by a space is no valid sequence, so the whole line
    // falls back to Windows-1252, which has a character for every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (!utf8.hasError())
        return text;
    return Windows1252::decode(line);
}

QString decode(const QByteArray &raw)
{
    const auto [encoding, bom] = sniff(raw);
    const QByteArrayView bytes = QByteArrayView(raw).sliced(bom);
    if (encoding != Encoding::Bytes)
        return decodeLine(bytes, encoding);
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    // Cutting at single bytes cannot split a UTF-8 character, whose later bytes are all 0x80 or
    // above. CR LF is cut twice, with an empty line between, so both characters are kept.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            text += decodeLine(bytes.sliced(start, i - start), encoding);
            text += QLatin1Char(c);
            start = i + 1;
        }
    }
    text += decodeLine(bytes.sliced(start), encoding);
    return text;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // A line end closes a line and opens none: "a\r\nb\n" gives "a" and "b", without an empty
    // third line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace TextFile
