// The silence between two songs as heard on the sound server's monitor. Plays a play list of two
// 1 s songs through the playback controller and the real decoder library at the program's
// default settings (random button down, "Autostart", "Autoremove", "Autorandom", peak panel
// collapsed; poll 1000 ms), in the event loop as the program runs it, records the default sink's
// monitor meanwhile and measures the longest silence between the first and the last sound. The
// same files played by mpg123 in one run are the baseline. Needs the private sound server:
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
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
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

QString fixture(const char *name)
{
    return QStringLiteral(VPLINQ_FIXTURES "/playback/") + QLatin1String(name);
}

const char *const Songs[] = {"song-a-1s.mp3", "song-b-1s.mp3"};

// Runs the event loop until done() holds (checked on every change of the panel and every 10 ms)
// or the time is up.
template <class Done> bool runUntil(PlaybackController &controller, Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check, deadline;
    const auto test = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&controller, &PlaybackController::stateChanged, &loop, test);
    QObject::connect(&check, &QTimer::timeout, &loop, test);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(10);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    test();
    if (!done())
        loop.exec();
    return done();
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
    if (!meterOpen)
        controller.peakPanelCollapsed();
    for (const char *n : Songs)
        lists.playList().append(QString::fromLatin1(n), fixture(n));
    lists.selectInPlayList(0);

    MonitorRecorder recorder;
    if (!recorder.start())
        std::exit(1);
    QThread::msleep(300);
    controller.play();
    runUntil(
        controller,
        [&] { return lists.playList().isEmpty() && !controller.state().stopEnabled; },
        4000 + 3 * pollMs);
    QThread::msleep(300);
    const std::vector<int16_t> samples = recorder.stop();
    player.Close();
    if (lists.history().size() != 2)
        return -1;
    return longestGapMs(samples);
}

// The same two files played by mpg123 in one run, on the same server.
double measureMpg123()
{
    MonitorRecorder recorder;
    if (!recorder.start())
        std::exit(1);
    QThread::msleep(300);
    QProcess mpg123;
    mpg123.start(QStringLiteral("mpg123"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                            QStringLiteral("pulse"), fixture(Songs[0]),
                                            fixture(Songs[1])});
    const bool ran = mpg123.waitForFinished(20000) && mpg123.exitCode() == 0;
    QThread::msleep(300);
    const std::vector<int16_t> samples = recorder.stop();
    return ran ? longestGapMs(samples) : -1;
}

void printRow(const char *what, const char *meter, std::vector<double> gaps, int target)
{
    std::sort(gaps.begin(), gaps.end());
    std::printf("%-22s %-8s %8.0f %8.0f %8.0f %8d %6s\n", what, meter, gaps.front(),
                gaps[gaps.size() / 2], gaps.back(), target,
                gaps.front() >= 0 && gaps.back() <= target ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qgetenv("VPLINQ_SOUND_SERVER") != "1") {
        std::fprintf(stderr, "no sound server: source scripts/sound-server; sound_server_start\n");
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    measure(100, true); // the first stream of a fresh server is held back; not counted
    std::printf("%-22s %-8s %8s %8s %8s %8s %6s\n", "poll (ms)", "meter", "min", "median", "max",
                "target", "met");
    for (const int poll : {1000, 250, 100}) {
        for (const bool meter : {false, true}) {
            std::vector<double> gaps;
            for (int i = 0; i < runs; ++i)
                gaps.push_back(measure(poll, meter));
            printRow(std::to_string(poll).c_str(), meter ? "open" : "closed", gaps, 100);
        }
    }
    std::vector<double> gaps;
    for (int i = 0; i < runs; ++i)
        gaps.push_back(measureMpg123());
    printRow("mpg123 -o pulse a b", "-", gaps, 100);
    return 0;
}
