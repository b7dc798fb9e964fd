// vplinq-playlist: reads playlists through the same code as the player, and converts them.
//
//   vplinq-playlist read [--tags] FILE
//   vplinq-playlist convert [--tags] IN OUT
#include "base/ConsolePrompts.h"
#include "mpeg/MPEGAudio.h"
#include "songs/AnalyserTagReader.h"
#include "songs/PlaylistReader.h"
#include "songs/PlaylistWriter.h"
#include "songs/SongLists.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: vplinq-playlist read [--tags] FILE\n"
               "       vplinq-playlist convert [--tags] IN OUT\n"
               "\n"
               "read     prints each song the player would add from FILE, as\n"
               "         song name<TAB>file name\n"
               "convert  reads IN and writes OUT as .m3u, .pls, .htm/.html or a text list,\n"
               "         chosen by OUT's extension\n"
               "--tags   the setting \"use ID3-Tag's\" on: titled songs are named from their\n"
               "         tags, and written M3U files get play times\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    const bool tags = args.removeAll(QStringLiteral("--tags")) > 0;
    const bool read = command == QLatin1String("read") && args.size() == 1;
    const bool convert = command == QLatin1String("convert") && args.size() == 2;
    if (!read && !convert)
        return usage();

    ConsolePrompts prompts;
    TMPEGAudio analyser(&prompts);
    AnalyserTagReader tagReader(analyser);
    SongLists lists;
    lists.setTagReader(&tagReader);
    QString lastPlaylist;
    PlaylistReader reader(lists, prompts, lastPlaylist);
    reader.setUseId3Tags(tags);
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
        QByteArray out;
        for (const SongEntry &e : lists.available().entries()) {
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
    const std::vector<SongEntry> &entries = lists.available().entries();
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
