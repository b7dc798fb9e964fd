#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The loops every single-byte code page shares, over its own byte-for-a-character function.
namespace SingleByte {

// One byte per code point; a character the page cannot hold becomes "?".
template <class EncodeOne> QByteArray encode(QStringView text, EncodeOne encodeOne)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4())
        bytes.append(encodeOne(c).value_or('?'));
    return bytes;
}

// Nothing when a character has no byte in the page.
template <class EncodeOne>
std::optional<QByteArray> encodeExact(QStringView text, EncodeOne encodeOne)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const auto b = encodeOne(c);
        if (!b)
            return std::nullopt;
        bytes.append(*b);
    }
    return bytes;
}

} // namespace SingleByte

// ID3v1 text is Windows-1252. Qt 6.4 has no converter for it without ICU, so the table lives
// here. Decoding maps every byte to one character and back again: the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same value, so a
// field read and written back is unchanged byte for byte.
namespace Windows1252 {

QString decode(QByteArrayView bytes);
// One byte per code point; a character the code page cannot hold becomes "?".
QByteArray encode(QStringView text);
// Nothing when a character has no byte in the code page.
std::optional<QByteArray> encodeExact(QStringView text);

} // namespace Windows1252
