// The window during a long start-up load: the main window opens with a playlist on its command
// line, as the program does, while a 1 ms timer notes every time events run. Prints the longest
// stretch without event processing from the first event after show until the list is complete,
// when the first rows reached the view, and when the load ended.
// Usage: QT_QPA_PLATFORM=offscreen bench_load_gap PLAYLIST ENTRIES
#include "ui/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench_load_gap PLAYLIST ENTRIES\n", stderr);
        return 2;
    }
    const int expected = std::atoi(argv[2]);
    QTemporaryDir dir;
    TMainForm::Options o;
    o.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    o.currentFolder = dir.path();
    o.configHome = dir.path();
    o.checkSingleInstance = false;
    o.arguments = QStringList{QString::fromLocal8Bit(argv[1])};
    TMainForm form(o);

    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    qint64 longest = 0;
    qint64 longestAt = 0;
    qint64 firstRows = -1;
    qint64 complete = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && now - last > longest) {
            longest = now - last;
            longestAt = now;
        }
        last = now;
        const int rows = form.songLists().available().rowCount();
        if (firstRows < 0 && rows > 0)
            firstRows = now;
        if (complete < 0 && rows >= expected)
            complete = now;
        if (complete >= 0 && now - complete > 200'000'000)
            app.quit();
    });
    tick.start();
    form.showForStartState();
    app.exec();
    std::printf("longest_gap_ms=%.1f at_ms=%.1f first_rows_ms=%.1f complete_ms=%.1f rows=%d\n",
                longest / 1e6, longestAt / 1e6, firstRows / 1e6, complete / 1e6,
                form.songLists().available().rowCount());
    return 0;
}
