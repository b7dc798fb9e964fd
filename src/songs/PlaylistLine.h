#pragma once

#include <QString>

namespace PlaylistLine {

// Playlist lines are CR LF terminated; a line break inside a name would split it into lines of
// its own (and so into headers or file names when read back), so it is written as a blank.
QString oneLine(const QString &text);

} // namespace PlaylistLine
