/*
 * Converts fonts and colours between the settings text and the Qt types. TextToFont cuts a text at
 * its semicolons and hands each piece with its number, 1 to 7, to applyField, which changes one
 * aspect of the value; FontToText writes the same seven fields in the same order. Colour numbers
 * are unpacked and packed by colorFromValue and colorToValue, and resolveColor turns to the
 * palette for the negative ones.
 */
#include "settings/FontText.h"

#include "base/IntegerText.h"

namespace {

// Fields 1 to 6 need a number: a field that does not parse leaves n empty, which equals neither 0
// nor 1, so the value keeps what it had. Field 7 uses the text itself.
void applyField(int k, const QString &field, FontValue &value)
{
    const std::optional<qint32> n = IntegerText::parse(field);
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
        // Both 0 and 1 also clear the three later styles, which wipes flags inherited from an
        // earlier text. Fields 4 to 6 can therefore only switch on, and must come after this one.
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
    const quint32 v = quint32(value);
    // 0x00800000 gives red 0, green 0 and blue 128.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 colorToValue(const QColor &color)
{
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
}

QColor resolveColor(qint32 value, const QPalette &palette)
{
    if (auto c = colorFromValue(value))
        return *c;
    // 0x8000000F has low byte 15 and gives the Button colour; an index not listed falls back to
    // Window.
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
    // "255;" sets the colour, leaves rest empty and stops with k at 2, so the result is false.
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
    return k > 7;
}

QString FontToText(const FontValue &value)
{
    const QFont &f = value.font;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    int size = f.pointSize();
    // A font sized in pixels reports -1 for both point sizes and is written as 8.
    if (size <= 0)
        size = qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 8.0);
    return QStringList{
        QString::number(value.color), QString::number(size), flag(f.bold()), flag(f.italic()),
        flag(f.underline()),          flag(f.strikeOut()),   f.family()}
        .join(u';');
}
