#pragma once

#include <QString>

// Small rules on file and folder names that several commands share.
namespace FileNames {

// The folder with one "/" at its end (an empty name becomes "/").
QString withTrailingSlash(QString folder);

// The last component of a path without its extension (the part from its last dot).
QString baseNameWithoutExtension(const QString &path);

// The extension of the last component, from its last dot, trimmed and in lower case (".mp3");
// empty when it has no dot.
QString extension(const QString &path);

} // namespace FileNames
