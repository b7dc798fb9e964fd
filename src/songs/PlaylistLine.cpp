#include "songs/PlaylistLine.h"

namespace PlaylistLine {

QString oneLine(const QString &text)
{
    // Most names hold no break: they are handed back without a copy.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

} // namespace PlaylistLine
