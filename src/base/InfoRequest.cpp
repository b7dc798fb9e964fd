/*
 * Tells from the command line alone whether a run should only print text, and supplies the two
 * texts; the argument is compared first, so the disk is searched only after a match.
 */
#include "base/InfoRequest.h"

#include "base/ResolvePath.h"

InfoRequest::Kind InfoRequest::of(const QStringList &arguments, const QString &programFolder)
{
    if (arguments.size() != 1)
        return None;
    const QString &arg = arguments.first();
    const Kind kind = arg == QLatin1String("--version") ? Version
                      : arg == QLatin1String("--help")  ? Help
                                                        : None;
    if (kind == None)
        return None;
    // resolve() takes both strings by reference and may rewrite them, so it works on a copy. Only
    // File cancels the request: with a folder named "--help", the answer is still Help.
    QString path = arg;
    QString rest;
    return ResolvePath::resolve(path, rest, programFolder) == ResolvePath::File ? None : kind;
}

QString InfoRequest::versionText()
{
    // The version macro must be a string literal, since it is joined to its neighbours at compile
    // time.
    return QStringLiteral("vplinq " VPLINQ_VERSION "\n");
}

QString InfoRequest::helpText()
{
    return QStringLiteral(
        "usage: vplinq [PLAYLIST | SONG...]\n"
        "       vplinq --help | --version\n"
        "\n"
        "Vorlix-Plinq, an MP3 jukebox: two song lists side by side and a play queue.\n"
        "\n"
        "  PLAYLIST   an M3U or PLS playlist read into the available songs at start;\n"
        "             several arguments are joined with blanks into one name\n"
        "  SONG...    song files, one per argument, added to the available songs\n"
        "  --help     prints this text\n"
        "  --version  prints the version\n"
        "\n"
        "Settings: VPlinq.ini in the current folder, else beside the program, else\n"
        "$XDG_CONFIG_HOME/VPlinq/VPlinq.ini. A file named --help or --version opens as a\n"
        "playlist. See vplinq(1).\n");
}
