// How long Play, Stop, Next (Stop, Close, Open, Play) and Close keep the caller waiting on the
// default output, early in a song.
// Run beside a sound server: build/bin/bench_decoder_stop_latency FILE [ROUNDS]
// With no sound server (PULSE_SERVER pointing nowhere) it times the failing Play instead.
#include "decoder/mpegdll.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (!init())
        return 1;
    double worstPlay = 0, worstStop = 0, worstNext = 0, worstClose = 0;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        Open(argv[1], 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (LastError() != MPD_ERR_NONE)
            return 1;
        SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
        uint8_t ended = 0;
        auto t = std::chrono::steady_clock::now();
        const int rc = Play(0, 0, &ended);
        worstPlay = std::max(worstPlay, msSince(t));
        if (rc != 0) {
            ++failed;
            Close();
            continue;
        }
        // Early in the song, as Next or Stop right after a start.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 40 * i));
        t = std::chrono::steady_clock::now();
        Stop();
        worstStop = std::max(worstStop, msSince(t));
        Play(0, 0, &ended);
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 40 * i));
        // Next, as the player does it: the same file again stands in for the next song.
        t = std::chrono::steady_clock::now();
        Stop();
        Close();
        Open(argv[1], 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
        Play(0, 0, &ended);
        worstNext = std::max(worstNext, msSince(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t = std::chrono::steady_clock::now();
        Close();
        worstClose = std::max(worstClose, msSince(t));
    }
    std::printf("%d rounds, %d failed Plays: worst Play %.1f ms, Stop %.1f ms, Next %.1f ms, "
                "Close %.1f ms\n",
                rounds, failed, worstPlay, worstStop, worstNext, worstClose);
    deinit();
    return 0;
}
