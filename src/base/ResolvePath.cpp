/*
 * Turns a name from a setting into a file or folder that exists, and a chosen file back into the
 * settings' form. Each spelling of the name is tried as it stands, then below the program folder
 * and the root, and the first hit wins. Only when the whole name finds nothing is it split at a
 * bar and each half resolved by the same steps.
 */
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

// On Nothing, path keeps the caller's text, untrimmed, and rest is empty.
ResolvePath::Kind resolveOne(QString &path, QString &rest, const QString &programFolder, int depth)
{
    rest.clear();
    QString s = path.trimmed();
    if (s.isEmpty())
        return ResolvePath::Nothing;
    if (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);

    // With the program folder /opt/p/, \Tunes\a.mp3 is tried as Tunes\a.mp3 and then as
    // Tunes/a.mp3, which can hit /opt/p/Tunes/a.mp3.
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

    // The bar comes last, so a file whose own name contains one is still found whole.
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

QString ResolvePath::settingsForm(const QString &fullName, const QString &programFolder)
{
    // Cleaned before the comparison, or /opt/p/../x would pass for a name below /opt/p/.
    const QString name = QDir::cleanPath(fullName);
    if (!programFolder.isEmpty() && name.startsWith(programFolder, Qt::CaseSensitive))
        return QLatin1Char('\\') + name.mid(programFolder.size());
    return name;
}

QString ResolvePath::chooserStart(const QString &text, const QString &programFolder)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return programFolder;
    if (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A full name does not preset the chooser.
    if (s.isEmpty() || QDir::isAbsolutePath(s))
        return programFolder;
    // The program folder wins over the root, and a folder of that name does not count.
    for (const QString &candidate : {programFolder + s, QLatin1Char('/') + s})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    return programFolder;
}
