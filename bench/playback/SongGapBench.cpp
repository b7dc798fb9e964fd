// From the end of one song to the start of the next as heard on the sound server's monitor.
// Plays a play list of two 1 s songs through the playback controller with the real decoder
// library ("Autostart" and "Autoremove" on), records the default sink's monitor meanwhile and
// measures the silence between the two songs in the recording. Needs the private sound server:
//   source scripts/sound-server; sound_server_start; build/bin/playback_song_gap_bench;
//   sound_server_stop
#include "base/ConsolePrompts.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "songs/SongLists.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Loud = 1000; // the songs' tones peak near 16000

class MonitorRecorder
{
public:
    bool start()
    {
        pa_sample_spec ss{PA_SAMPLE_S16LE, Rate, 2};
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = Rate / 100 * 4; // 10 ms
        int error = 0;
        m_pa = pa_simple_new(nullptr, "VPlinq gap bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                             "monitor", &ss, nullptr, &attr, &error);
        if (!m_pa) {
            std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
            return false;
        }
        m_thread = std::thread([this] {
            std::vector<int16_t> block(Rate / 100 * 2);
            int readError = 0;
            while (m_running) {
                if (pa_simple_read(m_pa, block.data(), block.size() * 2, &readError) < 0)
                    break;
                std::lock_guard lock(m_mutex);
                for (size_t i = 0; i < block.size(); i += 2)
                    m_left.push_back(block[i]);
            }
        });
        return true;
    }
    std::vector<int16_t> stop()
    {
        m_running = false;
        m_thread.join();
        pa_simple_free(m_pa);
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{true};
    std::mutex m_mutex;
    std::vector<int16_t> m_left;
};

// The longest quiet stretch between the first and the last loud sample, in milliseconds; -1 when
// there is no sound.
double longestGapMs(const std::vector<int16_t> &s)
{
    const auto loud = [](int16_t v) { return std::abs(int(v)) > Loud; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    if (first == s.end())
        return -1;
    const size_t end = size_t(s.rend() - last);
    size_t best = 0, run = 0;
    for (size_t i = size_t(first - s.begin()); i < end; ++i) {
        run = loud(s[i]) ? 0 : run + 1;
        best = std::max(best, run);
    }
    return 1000.0 * double(best) / Rate;
}

double measure(int pollMs, bool meterOpen)
{
    ConsolePrompts prompts;
    SongLists lists;
    TMPEGPlayer player;
    RandomSource random(1);
    player.SetPathToDLL(QStringLiteral(VPLINQ_BIN_DIR));
    player.SetTimerFreq(pollMs);
    player.SetUseTimer(true);
    player.LoadDecoder();
    PlaybackController controller(lists, player, prompts, random);
    controller.setRandom(false);
    if (!meterOpen)
        controller.peakPanelCollapsed();
    player.OnPosUpdate = [&](qint32 p, qint32 l) { controller.positionUpdate(p, l); };
    player.OnPlayEnd = [&](TMPEGPlayer *) { controller.playEnd(); };
    for (const char *n : {"song-a-1s.mp3", "song-b-1s.mp3"})
        lists.playList().append(QString::fromLatin1(n),
                                QStringLiteral(VPLINQ_FIXTURES "/playback/") + QLatin1String(n));
    lists.selectInPlayList(0);

    MonitorRecorder recorder;
    if (!recorder.start())
        std::exit(1);
    QThread::msleep(300);
    controller.play();
    QDeadlineTimer deadline(4000 + 3 * pollMs);
    while (!(lists.playList().isEmpty() && !controller.state().stopEnabled) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QThread::msleep(300);
    const std::vector<int16_t> samples = recorder.stop();
    player.Close();
    if (lists.history().size() != 2)
        return -1;
    return longestGapMs(samples);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qgetenv("VPLINQ_SOUND_SERVER") != "1") {
        std::fprintf(stderr, "no sound server: source scripts/sound-server; sound_server_start\n");
        return 0;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    measure(100, true); // the first stream of a fresh server is held back; not counted
    std::printf("%-10s %-8s %8s %8s %8s %10s\n", "poll (ms)", "meter", "min", "median", "max",
                "budget");
    for (const int poll : {1000, 250, 100}) {
        for (const bool meter : {false, true}) {
            std::vector<double> gaps;
            for (int i = 0; i < runs; ++i)
                gaps.push_back(measure(poll, meter));
            std::sort(gaps.begin(), gaps.end());
            std::printf("%-10d %-8s %8.0f %8.0f %8.0f %10d\n", poll, meter ? "open" : "closed",
                        gaps.front(), gaps[gaps.size() / 2], gaps.back(), poll + 150);
            std::fflush(stdout);
        }
    }
    return 0;
}
