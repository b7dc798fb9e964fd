#pragma once

#include <QString>
#include <QStringView>

// The text rules group selection compares by: trimming, ASCII-only lower-casing, the cleaning of
// names for duplicate finding and the last component of a file name.
class SelectText
{
public:
    // The 31 special characters, in the order they are deleted.
    static const QString &specials();

    // Without leading and trailing characters with codes up to 32.
    static QStringView trimmed(QStringView text);
    // A to Z become a to z; every other character stays as it is.
    static QString asciiLower(QStringView text);
    // Deletes the special characters (when specials is on), then the digits (when digits is on).
    static QString cleaned(QStringView text, bool specials, bool digits);
    // The text after the last "/" (the whole text when it holds none).
    static QStringView lastComponent(QStringView fileName);

    // The song name as duplicate finding compares it.
    static QString songKey(QStringView songName, bool caseSensitive, bool specials, bool digits);
    // The file name as duplicate finding compares it: its last component, lower-cased, cleaned.
    static QString fileKey(QStringView fileName, bool specials, bool digits);
};
