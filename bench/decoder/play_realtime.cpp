// Plays a song through libmpegdll.so to the default output in real time and reports the CPU the
// whole process used (user + system seconds / wall seconds) and how long Play, the playing itself
// and Close took. Needs a sound server (scripts/sound-server) or VPLINQ_AUDIO_DRIVER.
//   play_realtime FILE
#include "decoder/mpegdll.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
using Clock = std::chrono::steady_clock;
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (!init()) {
        std::fprintf(stderr, "init failed: %d\n", LastError());
        return 1;
    }
    Open(argv[1], 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (LastError()) {
        std::fprintf(stderr, "Open failed: %d\n", LastError());
        return 1;
    }
    const int32_t length = GetLength();
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    uint8_t ended = 0;
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    if (Play(0, 0, &ended) != 0) {
        std::fprintf(stderr, "Play failed: %d\n", LastError());
        return 1;
    }
    const double playCall = since(t0);
    while (!__atomic_load_n(&ended, __ATOMIC_ACQUIRE))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double wall = since(t0);
    const double cpu = cpuSeconds() - cpu0;
    const auto c0 = Clock::now();
    Close();
    const double closeCall = since(c0);
    std::printf("length %.3f s, wall %.3f s (Play %.3f s, Close %.3f s)\n", length / 1000.0, wall,
                playCall, closeCall);
    std::printf("cpu %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / wall);
    deinit();
    return 0;
}
