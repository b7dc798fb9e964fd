// Appending and sorting many entries in the available songs list, alone and in the shown window.
// Usage: bench_songlists [entries=100000] [distinct files=100000] [model|window|both]
// Run model and window separately for honest memory figures (freed memory is reused).
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// CPU time of the calling thread: on a busy machine a steadier figure than the elapsed time.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}
// Each timed step overwrites this, so main copies the append figure before it sorts.
double g_cpu = 0; // CPU seconds of the last timed step

// The second field of statm counts resident pages: 5000 pages of 4096 bytes give 20000 KB. An
// unreadable file gives 0.
long residentKb()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The two lists run in parallel: names[i] belongs to files[i].
struct Input
{
    QStringList files;
    QStringList names;
};

// Creates the empty files first, then hands them out in rotation: 5 entries over 2 files use files
// 0, 1, 0, 1, 0. Names come from the global random generator, so the order to be sorted differs
// from run to run.
Input makeInput(const QString &dir, int entries, int distinct)
{
    Input in;
    QStringList made;
    for (int i = 0; i < distinct; ++i) {
        // For i = 100 this gives "Artist 3/Album 9/000100 Track title number 100.mp3". As 97 and
        // 13 share no factor, the files spread over up to 1261 folders.
        const QString path = QStringLiteral("%1/Artist %2/Album %3/%4 Track title number %5.mp3")
                                 .arg(dir)
                                 .arg(i % 97)
                                 .arg(i % 13)
                                 .arg(i, 6, 10, QLatin1Char('0'))
                                 .arg(i);
        // mkpath succeeds on a folder that is already there, so the extra call at each thousandth
        // file does no harm.
        if (i % 1000 == 0 || !QDir().exists(QFileInfo(path).path()))
            QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        made << path;
    }
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < entries; ++i) {
        // Entries that repeat a file share one string buffer here. That is why fill() builds its
        // strings from the raw characters.
        in.files << made[i % distinct];
        in.names << QStringLiteral("Band %1 - Song %2")
                        .arg(rng->bounded(5000))
                        .arg(rng->bounded(100000));
    }
    return in;
}

double fill(SongLists &lists, const Input &in)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpu();
    // Fresh copies, as a playlist reader makes them, so the measured memory is the lists' own.
    for (int i = 0; i < in.files.size(); ++i)
        lists.addSongEntry(SongLists::Target::Available,
                           QString(in.files[i].constData(), in.files[i].size()),
                           QString(in.names[i].constData(), in.names[i].size()), false);
    // Flushed inside the timed span, so that work put off until the flush counts as part of
    // appending.
    lists.flush();
    g_cpu = threadCpu() - cpu;
    return t.nsecsElapsed() / 1e9;
}

// A baseline to hold against fill(): one lookup on disk per entry, repeated files included,
// without touching any list.
double checkFiles(const Input &in)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpu();
    int n = 0;
    for (const QString &f : in.files)
        n += QFileInfo(f).isFile();
    g_cpu = threadCpu() - cpu;
    // The count is used here so that the results of the lookups are not simply dropped; the
    // condition holds for every count.
    return n >= 0 ? t.nsecsElapsed() / 1e9 : 0;
}

double sortByName(SongLists &lists)
{
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpu();
    lists.sortAvailable(SongListModel::SongNameColumn);
    g_cpu = threadCpu() - cpu;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? atoi(argv[1]) : 100000;
    // By default each entry has its own file up to 100000; 250000 entries then share 100000 files.
    const int distinct = argc > 2 ? atoi(argv[2]) : std::min(entries, 100000);
    const QString mode = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("both");
    // Holds the song files and serves as the window's configuration folder. It is declared before
    // the form, so it is removed after the form is gone.
    QTemporaryDir dir;
    std::printf("making %d files...\n", distinct);
    const Input in = makeInput(dir.path(), entries, distinct);

    const double checks = checkFiles(in);
    std::printf("file checks alone: %.3f s (cpu %.3f s)\n", checks, g_cpu);
    if (mode != QLatin1String("window")) {
        // Declared before the lists that are given its address, so it outlives them.
        QtEventPump pump;
        SongLists lists;
        lists.setEventPump(&pump);
        const long before = residentKb();
        const double append = fill(lists, in);
        // sortByName() replaces g_cpu, so the append figure is saved here.
        const double appendCpu = g_cpu;
        const long after = residentKb();
        const double sort = sortByName(lists);
        std::printf("model alone : %d entries appended in %.3f s, sorted by song name in %.3f s, "
                    "+%.1f MB resident (cpu %.3f s, %.3f s)\n",
                    entries, append, sort, (after - before) / 1024.0, appendCpu, g_cpu);
    }
    if (mode != QLatin1String("model")) {
        TMainForm::Options o;
        o.programFolder = QCoreApplication::applicationDirPath() + "/"; // holds libmpegdll.so
        o.currentFolder = dir.path();
        o.configHome = dir.path();
        o.checkSingleInstance = false;
        TMainForm form(o);
        form.showForStartState();
        // An unexposed window would not be painted, and the figures would not describe a shown
        // one, so the run ends with 1.
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        // Lets events left over from showing the window run before the memory baseline is read.
        QTest::qWait(50);
        const long before = residentKb();
        const double append = fill(form.songLists(), in);
        const double appendCpu = g_cpu;
        // Handles the events posted while appending before memory is read. Their memory is
        // counted, but their time is not, as fill() has already stopped its clock.
        QApplication::processEvents();
        const long after = residentKb();
        const double sort = sortByName(form.songLists());
        QApplication::processEvents();
        std::printf("shown window: %d entries appended in %.3f s, sorted by song name in %.3f s, "
                    "+%.1f MB resident (cpu %.3f s, %.3f s)\n",
                    entries, append, sort, (after - before) / 1024.0, appendCpu, g_cpu);
    }
    return 0;
}
