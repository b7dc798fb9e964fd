// End-of-song latency: TMPEGPlayer with the real libmpegdll.so and the poll interval of the
// settings (1000 ms), playing a song to the default output several times. A watcher thread sees
// the library's mode turn "ended" (the moment the last sample has drained to the output); the
// figure is the time from there to OnPlayEnd.
//   play_end FILE [RUNS] [POLL_MS]
#include "decoder/mpegdll.h"
#include "player/MPEGPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS] [POLL_MS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int poll = argc > 3 ? std::atoi(argv[3]) : 1000;

    TMPEGPlayer player;
    player.SetPathToDLL(QCoreApplication::applicationDirPath());
    player.SetTimerFreq(poll);
    player.SetUseTimer(true);
    try {
        player.LoadDecoder();
    } catch (const TMPEGError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::atomic<bool> watching{true};
    std::atomic<int64_t> endedAt{0};
    // The bench links the same libmpegdll.so the player loaded, so this sees the player's state;
    // the library serialises its calls.
    std::thread watcher([&] {
        while (watching) {
            // endedAt is cleared before each start; the first "ended" seen after that counts.
            if (endedAt == 0 && GetPlayerMode() == MPD_MODE_ENDED)
                endedAt = Clock::now().time_since_epoch().count();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    std::vector<double> latencies;
    int run = 0;
    player.OnPlayEnd = [&](TMPEGPlayer *) {
        const auto now = Clock::now().time_since_epoch().count();
        // The end can reach the player before the watcher's next look: the mode stays "ended"
        // until the next Play, so the watcher sees it all the same, a little later.
        while (endedAt == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        latencies.push_back(std::max(0.0, double(now - endedAt.load()) / 1e6));
        if (++run < runs) {
            QTimer::singleShot(0, [&] {
                endedAt = 0;
                player.Play(); // plays it again (Restart)
            });
        } else
            app.quit();
    };
    player.SetStreamName(QString::fromLocal8Bit(argv[1]));
    try {
        player.Open();
        player.Play();
    } catch (const TMPEGError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    app.exec();
    watching = false;
    watcher.join();
    player.Close();

    double sum = 0, worst = 0;
    for (double l : latencies) {
        std::printf("ended -> OnPlayEnd: %7.1f ms\n", l);
        sum += l;
        worst = std::max(worst, l);
    }
    std::printf("poll %d ms, %zu runs: mean %.1f ms, worst %.1f ms (limit %d ms)\n", poll,
                latencies.size(), sum / double(latencies.size()), worst, poll + 50);
    return worst <= poll + 50 ? 0 : 1;
}
