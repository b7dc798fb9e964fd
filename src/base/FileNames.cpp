#include "base/FileNames.h"

#include <QFile>

#include <sys/stat.h>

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
    return dot < 0 ? QString() : base.mid(dot).trimmed().toLower();
}

bool isCleanAbsolute(const QString &path)
{
    const qsizetype n = path.size();
    if (n < 2 || path.at(0) != QLatin1Char('/') || path.at(n - 1) == QLatin1Char('/'))
        return false;
    const QChar *c = path.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] != QLatin1Char('/'))
            continue;
        // A part starts at i + 1: it may be neither empty nor "." nor "..".
        const qsizetype rest = n - i - 1;
        const QChar *part = c + i + 1;
        if (rest == 0 || part[0] == QLatin1Char('/'))
            return false;
        if (part[0] == QLatin1Char('.')) {
            if (rest == 1 || part[1] == QLatin1Char('/'))
                return false;
            if (part[1] == QLatin1Char('.') && (rest == 2 || part[2] == QLatin1Char('/')))
                return false;
        }
    }
    return true;
}

bool isRegularFile(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace FileNames
