/*
 * Converts between Windows-1252 bytes and text, with one table for 0x80 to 0x9F and equal values
 * everywhere else. Decoding indexes the table; encoding searches it backwards and leaves the
 * handling of characters without a byte to the shared loops.
 */
#include "base/Windows1252.h"

#include <QList>

#include <array>
#include <optional>

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encodeOne(char32_t c)
{
    // U+0080 to U+009F must go through the table: U+0081 is in it and gets its byte, U+0080 is not
    // and gets none.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString Windows1252::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // Byte 0x80 takes entry 0, U+20AC, while 0xE9 stays U+00E9.
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray Windows1252::encode(QStringView text)
{
    return SingleByte::encode(text, encodeOne);
}

std::optional<QByteArray> Windows1252::encodeExact(QStringView text)
{
    return SingleByte::encodeExact(text, encodeOne);
}
