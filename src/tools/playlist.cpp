// vplinq-playlist: reads playlists through the same code as the player, and converts them.
//
//   vplinq-playlist read [--tags] FILE
//   vplinq-playlist convert [--tags] IN OUT
//   vplinq-playlist select [--tags] [OPTIONS] FILE
//   vplinq-playlist --help
#include "base/ConsolePrompts.h"
#include "mpeg/Genres.h"
#include "mpeg/MPEGAudio.h"
#include "select/GroupSelectOptions.h"
#include "select/GroupSelectionRun.h"
#include "songs/AnalyserTagReader.h"
#include "songs/PlaylistReader.h"
#include "songs/PlaylistWriter.h"
#include "songs/SongLists.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs one playlist command from arguments to exit code. The command word is taken first and
// "--tags" is removed; for "select" the options are then parsed and checked, so a bad command line
// ends with 2 before a playlist is opened. The input is loaded into one SongLists, which both
// outcomes share: "read" and "select" print rows of it to stdout, "convert" hands its entries to a
// PlaylistWriter. A load that does not finish returns 1 before anything is printed or written.
void printUsage(std::FILE *to)
{
    std::fputs("usage: vplinq-playlist read [--tags] FILE\n"
               "       vplinq-playlist convert [--tags] IN OUT\n"
               "       vplinq-playlist select [--tags] [OPTIONS] FILE\n"
               "       vplinq-playlist --help\n"
               "\n"
               "read     prints each song the player would add from FILE, as\n"
               "         song name<TAB>file name\n"
               "convert  reads IN and writes OUT as .m3u, .pls, .htm/.html or a text list,\n"
               "         chosen by OUT's extension\n"
               "select   prints the songs of FILE that group selection selects, in list order,\n"
               "         as song name<TAB>file name; OPTIONS as in the dialog \"Select group\":\n"
               "           --duplicates  only select duplicates, with --no-songname,\n"
               "             --whole-songname, --case-songname, --no-filename,\n"
               "             --whole-filename, --keep-specials, --ignore-digits\n"
               "           otherwise masks: --songname-mask M, --songname-case,\n"
               "             --filename-mask M, --filename-case,\n"
               "             --id3 ignore|with|without|filter, and with --id3 filter\n"
               "             --artist M, --title M, --album M, --year M, --track M,\n"
               "             --genre M (\"*\" or a genre name), --comment M\n"
               "--tags   the setting \"use ID3-Tag's\" on: titled songs are named from their\n"
               "         tags, and written M3U files get play times\n"
               "--help   prints this text\n"
               "\n"
               "Exit status: 0 on success, 1 when a playlist is missing or unreadable or OUT\n"
               "cannot be written, 2 on a usage error.\n",
               to);
}

// For a command line of the wrong shape, where no single argument is to blame. The text goes to
// stderr, so stdout stays empty for a program reading the songs. The code is returned so that
// callers can end with "return usage()".
int usage()
{
    printUsage(stderr);
    return 2;
}

// For one option that can be named. It returns 2, which is never the 0 that selectOptions gives
// for success, so its result can be passed straight up to main.
int usageError(const QString &message)
{
    std::fprintf(stderr, "vplinq-playlist: %s\n", qUtf8Printable(message));
    return 2;
}

// Reads the options of "select" into o; the remaining argument is the playlist. Returns 0, or
// the exit code of a usage error (the message printed).
int selectOptions(QStringList &args, GroupSelectOptions &o)
{
    QStringList rest;
    // These two record which family of options was seen, not what they were set to. They are
    // compared with o.duplicates only after the loop, so order does not matter: "--no-songname
    // --duplicates" is as good as the other way round.
    bool dupOption = false;
    bool maskOption = false;
    QString tagOption;
    // dup chooses the family to mark, value is what the option sets: the "--no-..." and
    // "--keep-specials" options switch a field off, the others switch one on.
    const auto flag = [&](bool &target, bool value, bool dup) {
        target = value;
        (dup ? dupOption : maskOption) = true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Takes the next argument whatever it looks like and moves i past it, so a mask may itself
        // begin with "--": "--artist --title" sets the artist mask to "--title". It fails only
        // when the option comes last, and then leaves target and i as they were.
        const auto value = [&](QString &target) {
            if (i + 1 >= args.size())
                return false;
            target = args.at(++i);
            return true;
        };
        if (a == QLatin1String("--duplicates"))
            o.duplicates = true;
        else if (a == QLatin1String("--no-songname"))
            flag(o.dupSongname, false, true);
        else if (a == QLatin1String("--whole-songname"))
            flag(o.dupWholeSongname, true, true);
        else if (a == QLatin1String("--case-songname"))
            flag(o.dupCaseSensitive, true, true);
        else if (a == QLatin1String("--no-filename"))
            flag(o.dupFilename, false, true);
        else if (a == QLatin1String("--whole-filename"))
            flag(o.dupWholeFilename, true, true);
        else if (a == QLatin1String("--keep-specials"))
            flag(o.dupIgnoreSpecials, false, true);
        else if (a == QLatin1String("--ignore-digits"))
            flag(o.dupIgnoreNrs, true, true);
        else if (a == QLatin1String("--songname-case"))
            flag(o.songnameCaseSensitive, true, false);
        else if (a == QLatin1String("--filename-case"))
            flag(o.filenameCaseSensitive, true, false);
        else if (a == QLatin1String("--songname-mask") || a == QLatin1String("--filename-mask")) {
            if (!value(a == QLatin1String("--songname-mask") ? o.songnameMask : o.filenameMask))
                return usageError(a + QStringLiteral(" needs a mask"));
            maskOption = true;
        } else if (a == QLatin1String("--id3")) {
            QString mode;
            if (!value(mode))
                return usageError(QStringLiteral("--id3 needs ignore, with, without or filter"));
            using Mode = GroupSelectOptions::Id3Mode;
            // Modes are matched exactly, in lower case. When --id3 is repeated, the last one
            // counts.
            if (mode == QLatin1String("ignore"))
                o.id3 = Mode::Ignore;
            else if (mode == QLatin1String("with"))
                o.id3 = Mode::WithTag;
            else if (mode == QLatin1String("without"))
                o.id3 = Mode::WithoutTag;
            else if (mode == QLatin1String("filter"))
                o.id3 = Mode::Filter;
            else
                return usageError(QStringLiteral("--id3 needs ignore, with, without or filter"));
            // Set for "ignore" too, so --duplicates refuses --id3 in each of its modes.
            maskOption = true;
        } else if (QString *mask = a == QLatin1String("--artist")    ? &o.tagArtist
                                   : a == QLatin1String("--title")   ? &o.tagTitle
                                   : a == QLatin1String("--album")   ? &o.tagAlbum
                                   : a == QLatin1String("--year")    ? &o.tagYear
                                   : a == QLatin1String("--track")   ? &o.tagTrack
                                   : a == QLatin1String("--genre")   ? &o.tagGenre
                                   : a == QLatin1String("--comment") ? &o.tagComment
                                                                     : nullptr) {
            if (!value(*mask))
                return usageError(a + QStringLiteral(" needs a mask"));
            // Kept for the message after the loop, as --id3 filter may still follow. With several
            // tag masks the last one is named: "--artist A --title B" without the filter complains
            // about --title.
            tagOption = a;
            maskOption = true;
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2)
            return usageError(QStringLiteral("unknown option ") + a);
        else
            rest << a;
    }
    // Names are what is left: arguments without a leading "--", and a bare "--" as well. None, or
    // more than one, gets the usage text.
    if (rest.size() != 1)
        return usage();
    // From here args holds exactly the playlist, which main relies on when it reads args.at(0)
    // without checking the count for "select".
    args = rest;
    if (o.duplicates && maskOption)
        return usageError(QStringLiteral("masks and --id3 do not go with --duplicates"));
    if (!o.duplicates && dupOption)
        return usageError(QStringLiteral("the duplicate options need --duplicates"));
    if (!tagOption.isEmpty() && o.id3 != GroupSelectOptions::Id3Mode::Filter)
        return usageError(tagOption + QStringLiteral(" needs --id3 filter"));
    if (o.tagGenre != QLatin1String("*")) {
        // The dialog offers the names as a list: take one of them, in the table's spelling.
        const QStringList &names = Genres::names();
        const auto it = std::find_if(names.begin(), names.end(), [&](const QString &n) {
            return n.compare(o.tagGenre, Qt::CaseInsensitive) == 0;
        });
        if (it == names.end())
            return usageError(QStringLiteral("--genre takes \"*\" or a genre name, not ") +
                              o.tagGenre);
        o.tagGenre = *it;
    }
    // Comes last, as it judges the options as a whole and not one argument.
    if (o.nothingToLookFor())
        return usageError(QStringLiteral("Not given what to look for: songname or filename?"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // The command has to come first: with "--tags read FILE" the command would be "--tags", which
    // ends in the usage text.
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help")) {
        printUsage(stdout);
        // Flushing here, and not at exit, lets a failed write of the buffered text still become
        // exit code 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Accepted anywhere after the command, and more than once. It must be gone before
    // selectOptions, which would report it as an unknown option, and before the names are counted
    // below.
    const bool tags = args.removeAll(QStringLiteral("--tags")) > 0;
    const bool select = command == QLatin1String("select");
    GroupSelectOptions options;
    if (select)
        if (const int code = selectOptions(args, options))
            return code;
    // "select" counts as reading because it prints the same way; its single name was checked in
    // selectOptions. An unknown command makes both flags false.
    const bool read = (command == QLatin1String("read") && args.size() == 1) || select;
    const bool convert = command == QLatin1String("convert") && args.size() == 2;
    if (!read && !convert)
        return usage();

    // Each object is declared after those it is given, so it is destroyed before them. Keep this
    // order.
    ConsolePrompts prompts;
    TMPEGAudio analyser(&prompts);
    AnalyserTagReader tagReader(analyser);
    SongLists lists;
    lists.setTagReader(&tagReader);
    QString lastPlaylist;
    PlaylistReader reader(lists, prompts, lastPlaylist);
    reader.setUseId3Tags(tags);
    // Only a missing file gets its message here; the other failures just set the exit code.
    // Stopped counts as a failure, so a partly read list is never printed or converted, and OUT is
    // not touched.
    switch (reader.ReadPlaylist(args.at(0), true)) {
    case PlaylistReader::Result::NotFound:
        std::fprintf(stderr, "%s: no such playlist file\n", qUtf8Printable(args.at(0)));
        return 1;
    case PlaylistReader::Result::OpenFailed:
    case PlaylistReader::Result::ReadFailed:
    case PlaylistReader::Result::Stopped:
        return 1;
    case PlaylistReader::Result::Done:
        break;
    }

    if (read) {
        QList<int> rows;
        if (select) {
            // An empty playlist skips the selection, prints nothing and still exits with 0.
            if (!lists.available().isEmpty())
                GroupSelectionRun(lists, nullptr, &prompts, nullptr).run(options);
            rows = lists.selectedAvailableRows();
        } else {
            for (int r = 0; r < lists.available().count(); ++r)
                rows << r;
        }
        // Lines are gathered as UTF-8 bytes, so the names do not pass through the locale's
        // encoding on their way out.
        QByteArray out;
        for (int r : rows) {
            const SongEntry &e = lists.available().at(r);
            out += e.songName.toUtf8();
            out += '\t';
            out += e.fileName.toUtf8();
            out += '\n';
        }
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const QString target = args.at(1);
    PlaylistWriter writer(PlaylistWriter::formatFor(target));
    writer.setPlayTimes(tags, &prompts);
    // A reference into lists, not a copy: lists must stay unchanged until the writer is done.
    const std::vector<SongEntry> &entries = lists.available().entries();
    // Only Written returns 0. The other results report through prompts and break to the shared
    // return of 1 below.
    switch (writer.write(target, entries)) {
    case PlaylistWriter::Result::Written:
        return 0;
    case PlaylistWriter::Result::OpenFailed:
        prompts.error(QStringLiteral("Write-Error"),
                      QStringLiteral("Can't write the chosen file..."));
        break;
    case PlaylistWriter::Result::WriteFailed:
        prompts.error(QStringLiteral("I/O-Error"), writer.errorString());
        break;
    case PlaylistWriter::Result::NotRegularFile:
        prompts.error(QStringLiteral("Write-Error"),
                      QStringLiteral("Can't write the chosen file...\n%1 is not a regular file.")
                          .arg(target));
        break;
    case PlaylistWriter::Result::CommitFailed:
        prompts.error(QStringLiteral("Save-Error"),
                      QStringLiteral("Can't write into the chosen file..."));
        break;
    }
    return 1;
}
