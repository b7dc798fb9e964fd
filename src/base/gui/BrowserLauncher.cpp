/*
 * Turns a link into a detached browser process or an error box. openLink drives the rest:
 * findBrowser builds a command from the environment given at construction, launch vets it through
 * checkProgram before starting it, and failureText words the resulting Failure for the prompt.
 * When no command comes back, the user is asked and the link goes to the replaceable
 * m_openDocument handler instead.
 */
#include "base/gui/BrowserLauncher.h"
#include "base/AppTitle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

BrowserLauncher::BrowserLauncher(QProcessEnvironment environment)
    : m_environment(std::move(environment)),
      m_openDocument([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    // applicationDirPath() needs an application object; without one the folder stays empty and the
    // browser starts in the current folder.
    if (QCoreApplication::instance())
        m_programFolder = QCoreApplication::applicationDirPath();
}

QString BrowserLauncher::findOnPath(const QString &name) const
{
    // Relative entries of $PATH (".", "") would find a file in whatever folder VPlinq was
    // started from: only absolute folders count.
    QStringList folders;
    const QStringList entries =
        m_environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : entries)
        if (QDir::isAbsolutePath(entry))
            folders << entry;
    // findExecutable() given an empty list searches the process's own PATH, which would bring back
    // the entries just filtered out.
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, folders);
}

BrowserLauncher::Command BrowserLauncher::findBrowser(const QString &link) const
{
    const QString browsers = m_environment.value(QStringLiteral("BROWSER"));
    // Later entries are not tried: "foo:bar" yields "foo", and ":bar" has an empty first entry, so
    // it falls through to xdg-open.
    const QString first = browsers.section(QLatin1Char(':'), 0, 0).trimmed();
    if (!first.isEmpty()) {
        // Split before the link goes in, so spaces or quotes within the link cannot break it into
        // several arguments.
        QStringList words = QProcess::splitCommand(first);
        if (!words.isEmpty()) {
            Command command;
            command.program = words.takeFirst();
            bool placed = false;
            // The program word is already taken off, so "%s" is replaced in arguments only: "foo
            // --url=%s" gives the one argument "--url=" plus the link, while plain "foo" gets the
            // link appended.
            for (QString &word : words) {
                if (word.contains(QLatin1String("%s"))) {
                    word.replace(QLatin1String("%s"), link);
                    placed = true;
                }
            }
            if (!placed)
                words << link;
            command.arguments = words;
            // A bare name is looked up on $PATH; one that is not there stays as named, so the
            // start reports it missing. Paths are taken as they stand.
            if (!command.program.contains(QLatin1Char('/'))) {
                const QString found = findOnPath(command.program);
                if (!found.isEmpty())
                    command.program = found;
            }
            return command;
        }
    }
    const QString opener = findOnPath(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return {};
    return {opener, {link}};
}

BrowserLauncher::Failure BrowserLauncher::checkProgram(const QString &program)
{
    // Never resolved against the current folder: a relative name names nothing here.
    if (!QDir::isAbsolutePath(program))
        return Failure::FileNotFound;
    const QByteArray path = QFile::encodeName(program);
    struct stat info
    {
    };
    // stat() follows symbolic links, so a dangling one counts as not found.
    if (::stat(path.constData(), &info) != 0) {
        switch (errno) {
        case ENOENT:
            return Failure::FileNotFound;
        // A parent in the path is not a folder; a missing parent gives ENOENT and so reads as a
        // missing file.
        case ENOTDIR:
            return Failure::PathNotFound;
        case EACCES:
            return Failure::AccessDenied;
        default:
            return Failure::Unknown;
        }
    }
    // Must come before the access() test, since on a folder the execute bit means search
    // permission and would pass.
    if (S_ISDIR(info.st_mode))
        return Failure::AccessDenied;
    if (::access(path.constData(), X_OK) != 0)
        return errno == EACCES ? Failure::AccessDenied : Failure::Unknown;
    return Failure::None;
}

BrowserLauncher::Failure BrowserLauncher::launch(const Command &command,
                                                 const QString &workingFolder)
{
    const Failure failure = checkProgram(command.program);
    if (failure != Failure::None)
        return failure;
    // The child inherits this process's environment, not m_environment. A start that fails despite
    // the check, such as a script whose interpreter is missing, ends as Unknown.
    if (!QProcess::startDetached(command.program, command.arguments, workingFolder))
        return Failure::Unknown;
    return Failure::None;
}

QString BrowserLauncher::failureText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::FileNotFound:
        return QStringLiteral("The specified file or dir was not found.");
    case Failure::PathNotFound:
        return QStringLiteral("The specified path was not found.");
    case Failure::AccessDenied:
        return QStringLiteral("Access denied.");
    case Failure::NoAssociation:
        return QStringLiteral("There is no application associated with the given filename "
                              "extension.");
    // Leaves the switch for the shared text below; with no default label, compilers can warn about
    // an unhandled new enumerator.
    case Failure::Unknown:
        break;
    }
    return QStringLiteral("unknown Error...");
}

void BrowserLauncher::openLink(const QString &link, Prompts &prompts) const
{
    const Command browser = findBrowser(link);
    Failure failure = Failure::None;
    if (browser.isEmpty()) {
        const Prompts::Button answer =
            prompts.message(Prompts::Icon::Question, appTitle(),
                            QStringLiteral("no web-browser found...\nExec the Url nevertheless?"),
                            Prompts::Yes | Prompts::Cancel, Prompts::Yes);
        if (answer != Prompts::Yes)
            return;
        // fromUserInput() adds a scheme to a bare host name. An empty handler set through
        // setOpenDocument() would throw here.
        if (!m_openDocument(QUrl::fromUserInput(link)))
            failure = Failure::NoAssociation;
    } else {
        failure = launch(browser, m_programFolder);
    }
    if (failure != Failure::None)
        prompts.error(QStringLiteral("Can't go to web..."), failureText(failure));
}
