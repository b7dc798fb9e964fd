/*
 * Splits names at their last slash and last dot, purely as text without touching the disk.
 */
#include "base/FileNames.h"

namespace FileNames {

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString baseNameWithoutExtension(const QString &path)
{
    const QString base = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}

QString extension(const QString &path)
{
    const QString base = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // The dot is kept: "a/b.tar.GZ" gives ".gz", and a file named just ".mp3" is all extension.
    return dot < 0 ? QString() : base.mid(dot).trimmed().toLower();
}

} // namespace FileNames
