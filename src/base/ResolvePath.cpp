#include "base/ResolvePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

ResolvePath::Kind probe(const QString &candidate, QString &path, bool fullName)
{
    const QFileInfo info(candidate);
    if (info.isFile() || info.isDir()) {
        path = fullName ? info.absoluteFilePath() : candidate;
        return info.isDir() ? ResolvePath::Folder : ResolvePath::File;
    }
    return ResolvePath::Nothing;
}

ResolvePath::Kind resolveOne(QString &path, QString &rest, const QString &programFolder, int depth)
{
    rest.clear();
    QString s = path.trimmed();
    if (s.isEmpty())
        return ResolvePath::Nothing;
    if (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);

    QStringList forms{s};
    if (s.contains(QLatin1Char('\\')))
        forms << QString(s).replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString &form : forms) {
        if (const auto kind = probe(form, path, true))
            return kind;
        const bool absolute = QDir::isAbsolutePath(form);
        if (!absolute) {
            if (const auto kind = probe(programFolder + form, path, false))
                return kind;
            if (const auto kind = probe(QLatin1Char('/') + form, path, false))
                return kind;
        }
    }

    const int bar = s.indexOf(QLatin1Char('|'));
    if (bar >= 0 && depth < 8) {
        QString first = s.left(bar);
        QString second = s.mid(bar + 1);
        if (second.startsWith(QLatin1Char('|')))
            second.remove(0, 1);
        QString ignored;
        if (!first.isEmpty())
            resolveOne(first, ignored, programFolder, depth + 1);
        if (!second.isEmpty())
            resolveOne(second, ignored, programFolder, depth + 1);
        path = first;
        rest = second;
        return ResolvePath::Alternatives;
    }
    return ResolvePath::Nothing;
}

} // namespace

ResolvePath::Kind ResolvePath::resolve(QString &path, QString &rest, const QString &programFolder)
{
    return resolveOne(path, rest, programFolder, 0);
}
