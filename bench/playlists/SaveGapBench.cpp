// The real main window saving a long list: the available songs list is loaded from a playlist on
// the command line, as the program does, then Save writes it as extended M3U with play times
// ("use ID3-Tag's" on by default) while a 1 ms timer notes every time events run. Prints the
// longest stretch without event processing during the save and how long the save took.
// Usage: QT_QPA_PLATFORM=offscreen bench_save_gap ENTRIES [WORKDIR]
#include "SongTree.h"
#include "base/ConsolePrompts.h"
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
class SavePrompts : public ConsolePrompts
{
public:
    explicit SavePrompts(QString target) : m_target(std::move(target)) {}
    Button message(Icon icon, const QString &title, const QString &t, Buttons b,
                   Button defaultButton) override
    {
        if (b.testFlag(Yes))
            return Yes;
        return ConsolePrompts::message(icon, title, t, b, defaultButton);
    }
    std::optional<FileAnswer> file(const FileRequest &) override
    {
        return FileAnswer{{m_target}, 0};
    }

private:
    QString m_target;
};

// A playlist of entries lines over 10,000 hard links to one fixture in 100 folders.
QString makePlaylist(const QString &root, int entries)
{
    const QStringList files = makeSongTree(root);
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
