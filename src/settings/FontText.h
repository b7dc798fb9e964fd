#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

// Fonts and colours as the settings file holds them.
//
// A colour value is a signed 32-bit number. Zero or more is an RGB colour laid out as 0x00BBGGRR
// (red in the lowest byte). A value with the top bit set names a system colour by the index in
// its low byte and is written as a negative decimal number. A negative value read from the file
// is never applied: the control keeps the colour it has. The widgets therefore keep, per styled
// control, the colour value it shows (starting from its design value below) and write that value
// back, so a control still showing its system colour is written back negative.
namespace SystemColor {
inline constexpr qint32 WindowText = qint32(0x80000008); // -2147483640
inline constexpr qint32 Window = qint32(0x80000005);     // -2147483643
inline constexpr qint32 ButtonFace = qint32(0x8000000F); // -2147483633
inline constexpr qint32 Navy = 0x00800000;               // not a system colour: the player's design
} // namespace SystemColor

// The colour to apply for a stored value, or nothing for a negative (system) value.
std::optional<QColor> colorFromValue(qint32 value);
// The stored value of an RGB colour (alpha is dropped).
qint32 colorToValue(const QColor &color);
// What a value looks like on screen: system colours are looked up in the palette.
QColor resolveColor(qint32 value, const QPalette &palette);

// A font with the colour its text is drawn in: QFont carries no colour of its own.
struct FontValue
{
    QFont font;
    qint32 color = SystemColor::WindowText;

    bool operator==(const FontValue &other) const = default;
};

// Reads a font text ("colour;size;bold;italic;underline;strikeout;name") into value field by
// field. Fields before a failure stay changed, so texts read one after the other into one value
// inherit what the earlier texts set. Returns true only when all seven fields were reached; only
// then should the caller apply the value to a control. A name holding ";" cannot be stored.
bool TextToFont(const QString &text, FontValue &value);
// The seven-field text of a font: colour, point size, the four style flags as 1/0, family.
QString FontToText(const FontValue &value);
