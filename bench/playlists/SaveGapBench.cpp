// The real main window saving a long list: the available songs list is loaded from a playlist on
// the command line, as the program does, then Save writes it as extended M3U with play times
// ("use ID3-Tag's" on by default) while a 1 ms timer notes every time events run. Prints the
// longest stretch without event processing during the save and how long the save took.
// Usage: QT_QPA_PLATFORM=offscreen bench_save_gap ENTRIES [WORKDIR]
#include "base/Prompts.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers the save dialog with the target and every question with its first button.
class SavePrompts : public Prompts
{
public:
    explicit SavePrompts(QString target) : m_target(std::move(target)) {}
    Button message(Icon, const QString &, const QString &t, Buttons b, Button) override
    {
        if (!b.testFlag(Yes))
            std::fprintf(stderr, "message: %s\n", qUtf8Printable(t));
        return b.testFlag(Yes) ? Yes : b.testFlag(Ignore) ? Ignore : Ok;
    }
    std::optional<FileAnswer> file(const FileRequest &) override
    {
        return FileAnswer{{m_target}, 0};
    }
    std::optional<QString> directory(const QString &, const QString &) override { return {}; }
    std::optional<QString> text(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &, const QFont &) override { return std::nullopt; }
    std::optional<QColor> color(const QString &, const QColor &) override { return std::nullopt; }

private:
    QString m_target;
};

// A playlist of entries lines over 10,000 hard links to one fixture in 100 folders.
QString makePlaylist(const QString &root, int entries)
{
    const QString fixture = QStringLiteral(VPLINQ_FIXTURES "/mpeg/cbr128-stereo-44k.mp3");
    const QByteArray source = QFile::encodeName(fixture);
    QStringList files;
    for (int d = 0; d < 100; ++d) {
        const QString dir =
            QStringLiteral("%1/songs/d%2").arg(root).arg(d, 3, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        for (int i = 0; i < 100; ++i) {
            const QString f =
                QStringLiteral("%1/Song %2.mp3").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(f) &&
                ::link(source.constData(), QFile::encodeName(f).constData()) != 0)
                QFile::copy(fixture, f);
            files << f;
        }
    }
    const QString list = root + QStringLiteral("/list.m3u");
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "#EXTM3U\r\n";
    for (int i = 0; i < entries; ++i)
        text += "#EXTINF:3,Artist " + QByteArray::number(i) + " - Title\r\n" +
                files.at(i % files.size()).toUtf8() + "\r\n";
    out.write(text);
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_save_gap ENTRIES [WORKDIR]\n", stderr);
        return 2;
    }
    const int entries = std::atoi(argv[1]);
    QTemporaryDir temp;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir().mkpath(root);
    const QString list = makePlaylist(root, entries);
    const QString target = root + QStringLiteral("/saved.m3u");
    QFile::remove(target);

    SavePrompts prompts(target);
    TMainForm::Options o;
    o.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    o.currentFolder = root;
    o.configHome = root;
    o.checkSingleInstance = false;
    o.mediaPlayerInterface = false;
    o.prompts = &prompts;
    o.arguments = QStringList{list};
    TMainForm form(o);

    QElapsedTimer clock;
    clock.start();
    bool saving = false;
    qint64 last = -1, longest = 0, ticks = 0, saveStart = 0, saveEnd = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (saving) {
            ++ticks;
            if (last >= 0)
                longest = std::max(longest, now - last);
        }
        last = now;
    });
    // A timer does not fire again inside its own handler: the save starts from another one.
    QTimer start;
    start.setInterval(10);
    QObject::connect(&start, &QTimer::timeout, [&] {
        if (form.songLists().available().rowCount() < entries)
            return;
        start.stop();
        // Loaded: Save, as a click runs it.
        saving = true;
        saveStart = last = clock.nsecsElapsed();
        form.findChild<QToolButton *>(QStringLiteral("ButtonSave"))->click();
        saveEnd = clock.nsecsElapsed();
        longest = std::max(longest, saveEnd - last);
        saving = false;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    start.start();
    tick.start();
    form.showForStartState();
    app.exec();
    std::printf("entries=%d save_s=%.2f longest_gap_ms=%.1f ticks=%lld saved_bytes=%lld\n", entries,
                (saveEnd - saveStart) / 1e9, longest / 1e6, ticks,
                qlonglong(QFileInfo(target).size()));
    return 0;
}
