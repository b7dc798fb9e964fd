// ReadPlaylist on arbitrary bytes. The playlist is written to a temporary folder that also holds
// a few song files the input can name relative to it (a.mp3, sub/b.mp3, a FIFO), so the lookup
// paths run. The current folder stays: libFuzzer reads its corpus by relative names.
#include "base/Prompts.h"
#include "mpeg/MPEGAudio.h"
#include "songs/AnalyserTagReader.h"
#include "songs/PlaylistReader.h"
#include "songs/SongLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace {

class SilentPrompts : public Prompts
{
public:
    Button message(Icon, const QString &, const QString &, Buttons buttons, Button) override
    {
        return buttons.testFlag(Ignore) ? Ignore : Ok;
    }
    std::optional<FileAnswer> file(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> directory(const QString &, const QString &) override { return {}; }
    std::optional<QString> text(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &, const QFont &) override { return std::nullopt; }
    std::optional<QColor> color(const QString &, const QColor &) override { return std::nullopt; }
};

struct World
{
    World()
    {
        static int argc = 1;
        static char name[] = "fuzz_playlist";
        static char *argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        const QString root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("sub"));
        for (const char *f : {"a.mp3", "sub/b.mp3"}) {
            QFile file(root + QLatin1String(f));
            file.open(QIODevice::WriteOnly);
            file.write("song");
        }
        ::mkfifo(QFile::encodeName(root + QStringLiteral("fifo.mp3")).constData(), 0600);
        list = root + QStringLiteral("list.m3u");
    }
    QCoreApplication *app;
    QTemporaryDir dir;
    QString list;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World world;
    QFile file(world.list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    SilentPrompts prompts;
    SongLists lists;
    // Tags are read too, so long inputs run the worker threads that read them ahead.
    TMPEGAudio analyser(&prompts);
    AnalyserTagReader tags(analyser);
    lists.setTagReader(&tags);
    QString last;
    PlaylistReader reader(lists, prompts, last);
    reader.setUseId3Tags(size % 2 == 0);
    reader.ReadPlaylist(world.list, true);
    return 0;
}
