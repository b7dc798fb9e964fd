#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The integer form of font texts and "#EXTINF:" lengths: optional leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits. Decimal values must fit 32 signed bits;
// hexadecimal ones spell the 32 bits ("$80000008" is negative).
namespace IntegerText {

std::optional<qint32> parse(QStringView text);

// The digits alone, in base 16 or 10, with the sign already read: the loop the settings reader
// shares with parse. Empty digits or any other character give no number.
std::optional<qint32> fromDigits(QStringView digits, bool negative, bool hex);

} // namespace IntegerText
