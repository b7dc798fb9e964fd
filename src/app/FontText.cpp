/*
 * Converts between a font setting's text and a FontValue, and between colour numbers and QColor.
 * The text has seven fields parted by semicolons: colour, size, bold, italic, underline,
 * strike-out and family. TextToFont cuts them off one at a time and passes them to applyField,
 * which changes the caller's value in place and reads numbers through fontInteger. FontToText
 * writes the same order back. Colour numbers keep red in the low byte, and negative ones stand for
 * palette colours that resolveColor looks up.
 */
#include "FontText.h"

#include <limits>

namespace {

// Optional leading blanks, an optional sign, then decimal digits or "$" and hex digits.
std::optional<qint32> fontInteger(const QString &field)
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
    // A sign or "$" without digits is no number. Blanks are skipped only in front, so "12 " fails
    // in the loop below.
    if (i == n)
        return std::nullopt;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = field[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checked after every digit, so the magnitude is below 2^32 before each multiplication and
        // cannot overflow 64 bits however long the field is.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        // Hex spells the 32 bits, so $80000008 is the window-text colour.
        const qint32 bits = qint32(quint32(magnitude));
        // Negated as unsigned, because negating the lowest 32-bit value as signed would overflow.
        // "-$1" gives -1.
        return negative ? qint32(0u - quint32(bits)) : bits;
    }
    const qint64 v = negative ? -qint64(magnitude) : qint64(magnitude);
    // Decimal text must fit the signed range: -2147483648 passes, 2147483648 does not.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

// An invalid number is an empty optional, which equals neither 0 nor 1, so the font keeps what it
// had.
void applyField(int k, const QString &field, FontValue &value)
{
    const std::optional<qint32> n = fontInteger(field);
    switch (k) {
    case 1:
        if (n)
            value.color = *n;
        break;
    case 2:
        // A size QFont cannot take leaves the size, as any other invalid field does.
        if (n && *n > 0)
            value.font.setPointSize(*n);
        break;
    case 3:
        // Field 3 sets or clears bold and clears the other three styles; fields 4 to 6 can then
        // only switch theirs on. "1;0;1;0" from here gives bold and underlined. Any other number
        // leaves all styles as they were.
        if (n == 0) {
            value.font.setBold(false);
            value.font.setItalic(false);
            value.font.setUnderline(false);
            value.font.setStrikeOut(false);
        } else if (n == 1) {
            value.font.setBold(true);
            value.font.setItalic(false);
            value.font.setUnderline(false);
            value.font.setStrikeOut(false);
        }
        break;
    case 4:
        if (n == 1)
            value.font.setItalic(true);
        break;
    case 5:
        if (n == 1)
            value.font.setUnderline(true);
        break;
    case 6:
        if (n == 1)
            value.font.setStrikeOut(true);
        break;
    case 7:
        if (!field.isEmpty())
            value.font.setFamily(field);
        break;
    }
}

} // namespace

std::optional<QColor> colorFromValue(qint32 value)
{
    if (value < 0)
        return std::nullopt;
    // 255 is pure red and 16711680 pure blue. Bits above the lowest 24 are ignored.
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Alpha is dropped. The top byte stays 0, so the result is never negative and colorFromValue
// accepts it.
qint32 colorToValue(const QColor &color)
{
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
}

QColor resolveColor(qint32 value, const QPalette &palette)
{
    if (auto c = colorFromValue(value))
        return *c;
    // Only the low byte selects the colour: $80000008 gives 8, the window text. Numbers not listed
    // fall back to the window background.
    switch (quint32(value) & 0xFF) {
    case 5:
        return palette.color(QPalette::Active, QPalette::Base);
    case 8:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case 15:
        return palette.color(QPalette::Active, QPalette::Button);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 18:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    default:
        return palette.color(QPalette::Active, QPalette::Window);
    }
}

bool TextToFont(const QString &text, FontValue &value)
{
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return false;
    int k = 1;
    for (; k <= 7 && !rest.isEmpty(); ++k) {
        const qsizetype semicolon = rest.indexOf(u';');
        QString field;
        if (semicolon >= 0) {
            field = rest.left(semicolon);
            rest = rest.mid(semicolon + 1).trimmed();
        } else {
            // The last field stays in place and is given again to every later field number.
            field = rest;
        }
        applyField(k, field, value);
    }
    // True once all seven fields were given. "255;12;" runs out after the second and returns
    // false, with colour and size already changed, so a caller that needs the old value must keep
    // a copy.
    return k > 7;
}

QString FontToText(const FontValue &value)
{
    const QFont &f = value.font;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // pointSize() is -1 for a font sized in pixels, and so is pointSizeF(); such a font is written
    // as size 8.
    int size = f.pointSize();
    if (size <= 0)
        size = qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 8.0);
    return QStringList{
        QString::number(value.color), QString::number(size), flag(f.bold()), flag(f.italic()),
        flag(f.underline()),          flag(f.strikeOut()),   f.family()}
        .join(u';');
}
