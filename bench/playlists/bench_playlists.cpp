// Timings of playlist reading, exports and adding a folder tree, with a shown song list view and
// the real event pump. Run: QT_QPA_PLATFORM=offscreen build/bin/bench_playlists [WORKDIR]
// The song files are hard links to one fixture, so 100,000 of them cost no disk space.
#include "base/EventPump.h"
#include "mpeg/MPEGAudio.h"
#include "songs/AnalyserTagReader.h"
#include "songs/DirectoryWalker.h"
#include "songs/PlaylistReader.h"
#include "songs/PlaylistWriter.h"
#include "songs/SongLists.h"
#include "ui/SongListView.h"

#include "base/ConsolePrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// VPLINQ_FIXTURES has to be defined by the build as a string literal, since it is joined to the
// path by literal concatenation. analyserAlone expects a tag with an artist in every song, so a
// replacement fixture needs both.
const QString kFixture = QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v1-only.mp3");

// Returns the paths of folders × perFolder songs, for example d0003/Song 00042.mp3 under root, and
// creates them unless the marker file "done" is there. The marker holds no counts, so each tree
// needs its own root, as main gives with /big, /tree and /flat.
QStringList makeSongs(const QString &root, int folders, int perFolder)
{
    QStringList files;
    const bool made = QFileInfo::exists(root + QStringLiteral("/done"));
    const QByteArray source = QFile::encodeName(kFixture);
    for (int d = 0; d < folders; ++d) {
        const QString dir = QStringLiteral("%1/d%2").arg(root).arg(d, 4, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        for (int i = 0; i < perFolder; ++i) {
            const QString f =
                QStringLiteral("%1/Song %2.mp3").arg(dir).arg(i, 5, 10, QLatin1Char('0'));
            if (!made && ::link(source.constData(), QFile::encodeName(f).constData()) != 0)
                QFile::copy(kFixture, f); // another file system: a real copy
            files << f;
        }
    }
    // Written after the loop, so an interrupted run leaves no marker and the next one goes through
    // all names again. For songs already there the link fails and QFile::copy does not overwrite,
    // so they stay as they are.
    QFile done(root + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    return files;
}

// Shows a view on the available songs and lets its first events run before the caller starts a
// clock. Callers declare it after the lists, so the view is destroyed before the models it shows.
struct Window
{
    explicit Window(SongLists &lists)
    {
        view.setSongModel(&lists.available(), &lists.availableSelection());
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
    }
    SongListView view;
};

// Times one read into fresh lists, with the objects and the window built before the clock starts.
// The number of songs that arrived is handed back through entries.
double readPlaylist(const QString &list, bool tags, int &entries)
{
    ConsolePrompts prompts;
    QtEventPump pump;
    TMPEGAudio analyser(&prompts, &pump);
    AnalyserTagReader tagReader(analyser);
    SongLists lists;
    lists.setTagReader(&tagReader);
    lists.setEventPump(&pump);
    Window window(lists);
    QString last;
    PlaylistReader reader(lists, prompts, last);
    reader.setEventPump(&pump);
    reader.setUseId3Tags(tags);
    QElapsedTimer t;
    t.start();
    reader.ReadPlaylist(list, true);
    // Flushed before the time is taken, so work the pump still held back counts as part of the
    // read.
    pump.flush();
    entries = lists.available().count();
    return t.elapsed() / 1000.0;
}

// Baseline for the read with tags: one analyser loads each file in turn, without lists, view or
// event pump. All songs are the same fixture, so fewer tagged files than files means the baseline
// did not do the full work, which is reported on stderr.
double analyserAlone(const QStringList &files)
{
    ConsolePrompts prompts;
    TMPEGAudio analyser(&prompts);
    QElapsedTimer t;
    t.start();
    int tagged = 0;
    for (const QString &f : files) {
        analyser.SetFileName(f);
        if (analyser.IsValid() && analyser.HasTag() && !analyser.GetArtist().isEmpty())
            ++tagged;
    }
    const double s = t.elapsed() / 1000.0;
    if (tagged != files.size())
        std::fprintf(stderr, "analyser found %d tags of %lld\n", tagged, qlonglong(files.size()));
    return s;
}

// The writer is made before the clock starts. A failed write is reported on stderr and its time
// still returned, so the printed figure counts only when stderr stays silent.
double save(PlaylistWriter::Format format, const std::vector<SongEntry> &entries,
            const QString &path)
{
    PlaylistWriter writer(format);
    QElapsedTimer t;
    t.start();
    if (writer.write(path, entries) != PlaylistWriter::Result::Written)
        std::fprintf(stderr, "write failed: %s\n", qUtf8Printable(writer.errorString()));
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With a folder given, the song trees are kept there and made only once.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    // The temporary folder is removed with its trees when main returns; a folder named on the
    // command line stays for later runs.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    if (!QDir().mkpath(root))
        return 1;

    QElapsedTimer setup;
    setup.start();
    const QStringList files = makeSongs(root + QStringLiteral("/big"), 100, 1000);
    const QString list = root + QStringLiteral("/big.m3u");
    {
        // The inner block closes the file, and so writes out its buffer, before any read opens the
        // list. One header line and two lines per song give 1 + 2 × 100,000 = 200,001 lines.
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray out = "#EXTM3U\r\n";
        for (int i = 0; i < files.size(); ++i)
            out += "#EXTINF:180,Artist " + QByteArray::number(i) + " - Title\r\n" +
                   files.at(i).toUtf8() + "\r\n";
        f.write(out);
    }
    std::printf("setup: %lld files in %.1f s\n", qlonglong(files.size()), setup.elapsed() / 1000.0);

    int n = 0;
    if (qEnvironmentVariableIsSet("BENCH_READ_ONLY")) { // for profiling the read alone
        std::printf("read, tags off: %.3f s\n", readPlaylist(list, false, n));
        return 0;
    }
    // Kept in a variable because the call also fills n: inside the printf the order of evaluating
    // the two arguments would be unspecified.
    const double off = readPlaylist(list, false, n);
    std::printf("read extended M3U, 100,000 entries (200,001 lines), tags off, shown list: %.3f s "
                "(%d entries)\n",
                off, n);
    const double on = readPlaylist(list, true, n);
    // Goes over the same files as the read before it, so a ratio of 1.00 would mean that lists,
    // view and parsing added nothing to the analyser's time.
    const double alone = analyserAlone(files);
    std::printf("read with tags on: %.3f s; analyser alone on the same files: %.3f s; ratio %.2f\n",
                on, alone, on / alone);

    std::vector<SongEntry> entries;
    entries.reserve(std::size_t(files.size()));
    for (int i = 0; i < files.size(); ++i)
        entries.push_back({NoSong, QStringLiteral("Artist %1 - Title").arg(i), files.at(i)});
    std::printf("save 100,000 entries as PLS: %.3f s\n",
                save(PlaylistWriter::Format::PLS, entries, root + "/o.pls"));
    std::printf("save 100,000 entries as M3U (tags off): %.3f s\n",
                save(PlaylistWriter::Format::M3U, entries, root + "/o.m3u"));
    std::printf("save 100,000 entries as HTML: %.3f s\n",
                save(PlaylistWriter::Format::HTML, entries, root + "/o.html"));

    // Adding a folder tree: a 1 ms timer stands for the window's events; the largest gap
    // between its ticks is how long the window went unanswered.
    const auto walk = [](const QString &folder, bool readTags, const char *what) {
        ConsolePrompts prompts;
        QtEventPump pump;
        TMPEGAudio analyser(&prompts, &pump);
        AnalyserTagReader tagReader(analyser);
        SongLists lists;
        lists.setTagReader(&tagReader);
        lists.setEventPump(&pump);
        Window window(lists);
        DirectoryWalker walker(lists);
        walker.setEventPump(&pump);
        QElapsedTimer clock;
        // lastTick is -1 until the first tick, which therefore only sets the starting point. Times
        // are in nanoseconds: ticks at 3,000,000 and 8,000,000 make a gap of 5.0 ms.
        qint64 lastTick = -1, maxGap = 0;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        // The lambda holds references to the locals above; the timer is declared after them and so
        // is destroyed first.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastTick >= 0)
                maxGap = std::max(maxGap, now - lastTick);
            lastTick = now;
            ++ticks;
        });
        // Started before any events can run, because the tick reads this clock and an unstarted
        // QElapsedTimer has no defined elapsed time.
        clock.start();
        timer.start();
        QApplication::processEvents();
        const int added = walker.AddDirectory(folder, "*.mp*", readTags, true);
        pump.flush();
        const double s = clock.elapsed() / 1000.0;
        std::printf("%s: %.3f s, %d entries, %d event rounds, largest gap %.1f ms\n", what, s,
                    added, ticks, maxGap / 1e6);
    };
    // The returned paths are not needed, as the walker finds the songs on disk. The marker file
    // lies in the walked folder too, but its name does not fit the pattern *.mp*.
    makeSongs(root + QStringLiteral("/tree"), 100, 100);
    walk(root + QStringLiteral("/tree"), true, "add 10,000-file tree with tags");
    makeSongs(root + QStringLiteral("/flat"), 1, 100000);
    walk(root + QStringLiteral("/flat"), false, "add one folder of 100,000 files, tags off");
    return 0;
}
