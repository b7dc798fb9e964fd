#pragma once

#include "base/Prompts.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Opens a web or mail link in the user's browser: finds the browser, decides before the start
// why a start would fail (QProcess reports no errno), starts it detached without a shell and
// tells the user what went wrong.
class BrowserLauncher
{
public:
    struct Command
    {
        QString program; // absolute when found; as named otherwise; empty without a browser
        QStringList arguments;
        bool isEmpty() const { return program.isEmpty(); }
    };

    enum class Failure { None, FileNotFound, PathNotFound, AccessDenied, NoAssociation, Unknown };

    // Hands a link to the desktop as a document; true when something took it.
    using OpenDocument = std::function<bool(const QUrl &)>;

    explicit BrowserLauncher(
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // The first entry of $BROWSER (a colon-separated list; "%s" in it stands for the link, else
    // the link is the one argument), its program found on the absolute folders of $PATH; else
    // xdg-open from $PATH; else empty.
    Command findBrowser(const QString &link) const;

    // Why starting this program would fail, decided from the file system.
    static Failure checkProgram(const QString &program);
    // Checks the program, then starts it detached with its arguments, no shell involved, in
    // workingFolder (the current one when empty).
    static Failure launch(const Command &command, const QString &workingFolder = {});
    static QString failureText(Failure failure);

    // A click on a link: find the browser; without one ask whether the link should be opened
    // anyway (Cancel changes nothing) and hand it to the desktop; start the browser; report a
    // failure under "Can't go to web...".
    void openLink(const QString &link, Prompts &prompts) const;
    void setOpenDocument(OpenDocument open) { m_openDocument = std::move(open); }
    // The browser starts in the program's folder (by default the folder of the running program).
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

private:
    QString findOnPath(const QString &name) const;

    QProcessEnvironment m_environment;
    OpenDocument m_openDocument;
    QString m_programFolder;
};
