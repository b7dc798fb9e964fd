// Saving a long list as extended M3U with play times ("use ID3-Tag's" on), as the Save command
// does it: the file work beside the waiting thread, which runs the real event pump. A 1 ms timer
// stands for the window's events; the largest gap between its ticks is how long the window went
// unanswered. The baseline is reading and checking the same songs on one thread: the regular-file
// check and one analyser load per entry, what the save cannot do without.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_playlist_save [ENTRIES...] [--dir WORKDIR]
#include "base/EventPump.h"
#include "SongTree.h"
#include "base/ConsolePrompts.h"
#include "mpeg/MPEGAudio.h"
#include "songs/PlaylistWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

double readAndCheck(const std::vector<SongEntry> &entries)
{
    TMPEGAudio analyser;
    QElapsedTimer t;
    t.start();
    quint64 seconds = 0;
    for (const SongEntry &e : entries) {
        if (!QFileInfo(e.fileName).isFile())
            continue;
        analyser.SetFileName(e.fileName);
        if (analyser.LastResult() == 0 && analyser.IsValid())
            seconds += analyser.Duration();
    }
    const double s = t.elapsed() / 1000.0;
    if (seconds == 0)
        std::fprintf(stderr, "no play time read\n");
    return s;
}

struct Saved
{
    double seconds = 0;
    qint64 maxGapMs = 0;
};

Saved save(const std::vector<SongEntry> &entries, const QString &path)
{
    ConsolePrompts prompts;
    QtEventPump pump;
    pump.setUserInput(false);
    PlaylistWriter writer(PlaylistWriter::Format::M3U);
    writer.setPlayTimes(true, &prompts, &pump);
    QElapsedTimer clock;
    qint64 lastTick = -1;
    Saved saved;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0)
            saved.maxGapMs = std::max(saved.maxGapMs, now - lastTick);
        lastTick = now;
    });
    tick.start();
    clock.start();
    QCoreApplication::processEvents();
    const PlaylistWriter::Result result = writer.write(path, entries);
    saved.seconds = clock.elapsed() / 1000.0;
    QCoreApplication::processEvents();
    saved.maxGapMs = std::max(saved.maxGapMs, clock.elapsed() - lastTick);
    if (result != PlaylistWriter::Result::Written)
        std::fprintf(stderr, "write failed: %s\n", qUtf8Printable(writer.errorString()));
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench-save-XXXXXX"));
    QString root = temp.path();
    if (const qsizetype at = args.indexOf(QStringLiteral("--dir"));
        at >= 0 && at + 1 < args.size()) {
        root = args.at(at + 1);
        args.remove(at, 2);
        QDir().mkpath(root);
    }
    std::vector<qsizetype> sizes;
    for (const QString &a : args)
        sizes.push_back(a.toLongLong());
    if (sizes.empty())
        sizes = {100'000, 1'000'000};

    const QStringList files = makeSongTree(root);
    for (const qsizetype n : sizes) {
        std::vector<SongEntry> entries;
        entries.reserve(std::size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            entries.push_back(
                {NoSong, QStringLiteral("Artist %1 - Title").arg(i), files.at(i % files.size())});
        const double floor = readAndCheck(entries);
        const Saved saved = save(entries, root + QStringLiteral("/saved.m3u"));
        std::printf("%lld entries: read and check %.2f s; save %.2f s (%.2fx); longest stretch "
                    "without events %lld ms\n",
                    qlonglong(n), floor, saved.seconds, saved.seconds / floor,
                    qlonglong(saved.maxGapMs));
        std::fflush(stdout);
    }
    return 0;
}
