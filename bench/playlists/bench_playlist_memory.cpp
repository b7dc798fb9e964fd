// Peak memory while reading one playlist. Run one kind per process, since the peak (VmHWM) only
// grows: build/bin/bench_playlist_memory blank|junk|songs MEGABYTES [WORKDIR]
//   blank  a file of empty lines
//   junk   random bytes (line ends included by chance)
//   songs  lines that name one existing song file, with a blank line between
#include "base/ConsolePrompts.h"
#include "songs/PlaylistReader.h"
#include "songs/SongLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Value of one line of /proc/self/status in kB, or -1 if the file or the key is missing. The key
// is matched as a prefix, so pass it with its colon: "VmHWM:" on "VmHWM:   5120 kB" leaves "5120
// kB" after trimming, and the first word gives 5120.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s blank|junk|songs MEGABYTES [WORKDIR]\n", argv[0]);
        return 2;
    }
    const QByteArray kind = argv[1];
    // Fractions are accepted: 0.5 gives 524288 bytes.
    const qint64 bytes = qint64(std::atof(argv[2]) * 1024 * 1024);
    QTemporaryDir tmp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/memXXXXXX")
                               : QDir::tempPath() + QStringLiteral("/memXXXXXX"));
    const QString list = tmp.filePath(QStringLiteral("list.m3u"));
    const QString song = tmp.filePath(QStringLiteral("a.mp3"));
    QFile::copy(QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3"), song);
    {
        // The enclosing scope closes and flushes the list before the reader opens it, and frees
        // the block before the first memory reading.
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block;
        if (kind == "blank") {
            block = QByteArray(1 << 20, '\n');
        } else if (kind == "junk") {
            block.resize(1 << 20);
            // The fixed seed gives the same junk on every run, so results can be compared.
            QRandomGenerator gen(42);
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        } else {
            const QByteArray line = song.toUtf8() + "\n\n";
            // Only whole lines go in, so the block can be repeated without breaking a path at the
            // seam.
            while (block.size() + line.size() <= (1 << 20))
                block += line;
        }
        // The last write is cut to what remains: 2.5 MB of blank lines goes out as two full blocks
        // and half a one.
        for (qint64 written = 0; written < bytes; written += block.size())
            out.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    }

    ConsolePrompts prompts;
    SongLists lists;
    QString last;
    PlaylistReader reader(lists, prompts, last);
    // Baseline for both differences printed below, taken once the reader and its lists exist.
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const auto result = reader.ReadPlaylist(list, false);
    const qint64 ms = timer.elapsed();
    const long peak = statusKb("VmHWM:");
    // Read while lists is still alive, so the growth over the baseline includes the entries it
    // holds. The peak also covers memory already released again.
    const long after = statusKb("VmRSS:");
    std::printf("%s %.1f MB: result %d, %lld entries, %lld ms, peak RSS %.1f MB (+%.1f MB over "
                "the start), entries hold +%.1f MB\n",
                kind.constData(), double(bytes) / (1024 * 1024), int(result),
                qlonglong(lists.available().count()), qlonglong(ms), peak / 1024.0,
                (peak - before) / 1024.0, (after - before) / 1024.0);
    return 0;
}
