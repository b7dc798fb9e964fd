/*
 * Reads a signed 32-bit number from text: parse strips the blanks, sign and "$", and fromDigits
 * must then use up the whole remainder or give nothing.
 */
#include "base/IntegerText.h"

#include <limits>

std::optional<qint32> IntegerText::parse(QStringView field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && field[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (field[i] == u'+' || field[i] == u'-')) {
        negative = field[i] == u'-';
        ++i;
    }
    const bool hex = i < n && field[i] == u'$';
    if (hex)
        ++i;
    return fromDigits(field.mid(i), negative, hex);
}

std::optional<qint32> IntegerText::fromDigits(QStringView digits, bool negative, bool hex)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (const QChar ch : digits) {
        const char16_t c = ch.unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        // Checked after each digit, so the next multiplication starts from at most 32 bits and
        // cannot overflow 64, however long the text.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Hex numbers are 32-bit patterns, so 0xFFFFFFFF reads as -1.
    if (hex) {
        const quint32 bits = quint32(magnitude);
        // Unsigned negation wraps, so "-$1" becomes 0xFFFFFFFF and reads as -1.
        return qint32(negative ? 0u - bits : bits);
    }
    // Negated in 64 bits so that -2147483648 is accepted while 2147483648 is refused.
    const qint64 v = negative ? -qint64(magnitude) : qint64(magnitude);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}
