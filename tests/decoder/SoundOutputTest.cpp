// The real library playing to the default output of a private sound server, recorded from the
// null sink's monitor with libpulse.
#include "Pcm.h"
#include "decoder/mpegdll.h"

#include <QFile>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool soundServerRequired()
{
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

bool soundServerUp()
{
    const char *up = std::getenv("VPLINQ_SOUND_SERVER");
    return up && std::string(up) == "1";
}

#define REQUIRE_SOUND_SERVER()                                                                     \
    do {                                                                                           \
        if (!soundServerUp()) {                                                                    \
            if (soundServerRequired())                                                             \
                FAIL()                                                                             \
                    << "no sound server (VPLINQ_SOUND_SERVER is not 1); scripts/test starts one";  \
            GTEST_SKIP() << "no sound server; run through scripts/test";                           \
        }                                                                                          \
    } while (false)

TEST(SoundOutput, AToneThroughTheDefaultOutputReachesTheSink)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER"); // the default driver order, which finds the server

    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 44100, 2};
    int error = 0;
    pa_simple *rec = pa_simple_new(nullptr, "vplinq-test", PA_STREAM_RECORD, "null.monitor",
                                   "monitor", &sampleSpec, nullptr, nullptr, &error);
    ASSERT_NE(rec, nullptr) << pa_strerror(error);

    std::atomic<bool> stop{false};
    std::vector<int16_t> recorded;
    std::thread recorder([&] {
        std::vector<int16_t> block(4410 * 2); // 100 ms
        while (!stop) {
            if (pa_simple_read(rec, block.data(), block.size() * 2, nullptr) < 0)
                break;
            recorded.insert(recorded.end(), block.begin(), block.end());
        }
    });

    ASSERT_NE(init(), 0);
    Open(QFile::encodeName(QStringLiteral(VPLINQ_FIXTURES "/decoder/tone-1k-2s.mp3")).constData(),
         0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    uint8_t ended = 0;
    const int32_t played = Play(0, 0, &ended);
    const int32_t playError = LastError();
    const bool finished = played == 0 && waitEnded(ended, 10000);
    Close();
    deinit();
    stop = true;
    recorder.join();
    pa_simple_free(rec);
    ASSERT_EQ(played, 0) << "error " << playError;
    ASSERT_TRUE(finished);

    // Peak and frequency of the left channel where the tone is.
    int peak = 0;
    for (size_t i = 0; i < recorded.size(); i += 2)
        peak = std::max(peak, std::abs(int(recorded[i])));
    EXPECT_GT(peak, 16384);
    size_t first = recorded.size(), last = 0;
    for (size_t i = 0; i < recorded.size(); i += 2) {
        if (std::abs(int(recorded[i])) > peak / 2) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last);
    const double seconds = double(last - first) / 2 / 44100;
    ASSERT_GT(seconds, 1.5) << "the recording lacks most of the tone";
    int crossings = 0;
    for (size_t i = first + 2; i <= last; i += 2) {
        if (recorded[i - 2] < 0 && recorded[i] >= 0)
            ++crossings;
    }
    EXPECT_NEAR(crossings / seconds, 1000.0, 20.0);
}

// On a live output the position follows what is heard, not what the device has been handed.
TEST(SoundOutput, SeekAndPauseKeepThePositionAsHeard)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    ASSERT_NE(init(), 0);
    Open(QFile::encodeName(QStringLiteral(VPLINQ_FIXTURES "/decoder/sweep-vbr-3s.mp3")).constData(),
         0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    uint8_t ended = 0;
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return GetCurrentPos() >= 300; }, 10000));
    QElapsedTimer sinceSeek;
    sinceSeek.start();
    Seek(1500);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_GE(GetCurrentPos(), 1500);
    // Heard, not handed over: never ahead of the clock since the seek, however much the device
    // was given.
    ASSERT_TRUE(QTest::qWaitFor([] { return GetCurrentPos() >= 1600; }, 10000));
    const int32_t afterSeek = GetCurrentPos();
    EXPECT_LE(afterSeek, 1500 + sinceSeek.elapsed() + 1);
    Pause(0);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    const int32_t held = GetCurrentPos(); // stands still from the moment Pause returns
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PAUSED);
    EXPECT_GE(held, afterSeek);
    // Nothing moves while paused: the wait for a change runs out.
    EXPECT_FALSE(QTest::qWaitFor([&] { return GetCurrentPos() != held; }, 300))
        << GetCurrentPos() << " after pausing at " << held;
    Pause(1);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PLAYING);
    EXPECT_TRUE(waitEnded(ended, 10000));
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    Close();
    deinit();
}

// The last moments of a song, when everything is decoded and the output still plays what it
// holds: a seek or a pause then still counts, and the position after the end is the end.
TEST(SoundOutput, SeekAndPauseInTheLastMomentsOfASong)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    ASSERT_NE(init(), 0);
    Open(
        QFile::encodeName(QStringLiteral(VPLINQ_FIXTURES "/playback/tone-full-3s.mp3")).constData(),
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    const int32_t length = GetLength();
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    uint8_t ended = 0;
    const auto nearTheEnd = [&] {
        // Heard this far, the rest (less than the device holds) has all been handed over.
        return QTest::qWaitFor([&] { return GetCurrentPos() >= length - 120; }, 20000);
    };

    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(nearTheEnd());
    Seek(1000);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_TRUE(waitEnded(ended, 20000));
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    // Played on from the seek to the end; not the seek target left standing.
    EXPECT_GE(GetCurrentPos(), length - 30);
    EXPECT_LE(GetCurrentPos(), length);

    Restart();
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    ASSERT_TRUE(nearTheEnd());
    Pause(0);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    const int32_t held = GetCurrentPos();
    // Nothing moves and nothing ends while paused: the wait for either runs out.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return GetCurrentPos() != held || __atomic_load_n(&ended, __ATOMIC_ACQUIRE) != 0; },
        500))
        << "moved to " << GetCurrentPos() << " or ended while paused at " << held;
    EXPECT_EQ(GetCurrentPos(), held);
    EXPECT_EQ(__atomic_load_n(&ended, __ATOMIC_ACQUIRE), 0);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PAUSED);
    Pause(1);
    EXPECT_TRUE(waitEnded(ended, 20000));
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    Close();
    deinit();
}

QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A null sink of the test's own on the private server, the default sink of the streams this
// process opens while it lives. Optionally suspended: it then takes nothing, and a write to it
// waits for as long as the sink stays so.
class PrivateSink
{
public:
    explicit PrivateSink(bool suspended)
        : m_name(QStringLiteral("vplinq_test_%1_%2").arg(::getpid()).arg(++s_count))
    {
        m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=") + m_name});
        const QStringList sinks =
            pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                .split(QLatin1Char('\n'));
        for (const QString &line : sinks) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > 1 && fields[1] == m_name)
                m_index = fields[0];
        }
        if (suspended && !m_index.isEmpty())
            pactl({QStringLiteral("suspend-sink"), m_name, QStringLiteral("1")});
        qputenv("PULSE_SINK", m_name.toUtf8());
    }
    ~PrivateSink()
    {
        qunsetenv("PULSE_SINK");
        if (!m_module.isEmpty())
            pactl({QStringLiteral("unload-module"), m_module});
    }
    bool ok() const { return !m_module.isEmpty() && !m_index.isEmpty(); }
    const QString &name() const { return m_name; }
    void resume() { pactl({QStringLiteral("suspend-sink"), m_name, QStringLiteral("0")}); }
    // The playback streams on this sink now, as the server lists them.
    int streams() const { return int(streamIds().size()); }
    QStringList streamIds() const
    {
        QStringList ids;
        const QStringList inputs =
            pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
                .split(QLatin1Char('\n'));
        for (const QString &line : inputs) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > 1 && fields[1] == m_index)
                ids << fields[0];
        }
        return ids;
    }

private:
    static inline int s_count = 0;
    QString m_name;
    QString m_module;
    QString m_index;
};

// Runs a call of the library on a thread of its own and says whether it came back; a call that
// stays away is let go by waking the sink, so that the test can end.
bool returns(PrivateSink &sink, const std::function<void()> &call)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    sink.resume();
    done.wait();
    return false;
}

QByteArray fixture(const char *name)
{
    return QFile::encodeName(QStringLiteral(VPLINQ_FIXTURES "/") + QLatin1String(name));
}

// Stop, Close and a Next (Stop, Close, Open, Play) come back while the server takes nothing at
// all, as it does in the first seconds of a stream; and the stream is gone from the sink when
// they return, so nothing of it plays on.
TEST(SoundOutput, StopCloseAndNextReturnWhileTheServerTakesNothing)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    PrivateSink sink(true);
    ASSERT_TRUE(sink.ok());
    ASSERT_NE(init(), 0);
    const QByteArray song = fixture("playback/tone-full-3s.mp3");
    const QByteArray next = fixture("decoder/tone-1k-2s.mp3");
    uint8_t ended = 0;
    const auto start = [&](const QByteArray &file) {
        Open(file.constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
        ASSERT_EQ(Play(0, 0, &ended), 0) << "error " << LastError();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sink.streams() == 1; }, 10000));
    };

    start(song);
    ASSERT_TRUE(returns(sink, [] { Stop(); })) << "Stop waited for the server";
    EXPECT_EQ(sink.streams(), 0);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_STOPPED);
    EXPECT_EQ(ended, 0);

    ResetPlayerMode();
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.streams() == 1; }, 10000));
    ASSERT_TRUE(returns(sink, [&] {
        Stop();
        Close();
        Open(next.constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
        Play(0, 0, &ended);
    })) << "Next waited for the server";
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PLAYING);
    EXPECT_EQ(sink.streams(), 1); // the new song's stream only

    ASSERT_TRUE(returns(sink, [] { Close(); })) << "Close waited for the server";
    EXPECT_EQ(sink.streams(), 0);
    deinit();
}

// The next song of the same rate and channels goes on in the stream the last one played to its
// end in, under its own name; another format gets a stream of its own; and with no song after
// the end, the kept stream leaves the server by itself.
TEST(SoundOutput, ASongOfTheSameFormatGoesOnInTheStreamTheLastOneEndedIn)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    PrivateSink sink(false);
    ASSERT_TRUE(sink.ok());
    ASSERT_NE(init(), 0);
    uint8_t ended = 0;
    const auto playToTheEnd = [&](const char *file) {
        Open(fixture(file).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr);
        ASSERT_EQ(LastError(), MPD_ERR_NONE) << file;
        SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
        ASSERT_EQ(Play(0, 0, &ended), 0) << "error " << LastError();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sink.streams() == 1; }, 10000)) << file;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return __atomic_load_n(&ended, __ATOMIC_ACQUIRE); }, 20000))
            << file;
        EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
        EXPECT_EQ(GetCurrentPos(), GetLength()) << file << ": played to its end";
    };

    playToTheEnd("playback/song-a-1s.mp3");
    const QStringList first = sink.streamIds();
    Close();
    playToTheEnd("playback/song-b-1s.mp3");
    EXPECT_EQ(sink.streamIds(), first) << "the same stream went on";
    QString inputs;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            inputs = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
            return inputs.contains(QStringLiteral("\"VPlinq - song-b-1s\""));
        },
        10000))
        << inputs.toStdString();
    Close();

    playToTheEnd("decoder/mono-22k-layer2.mp2");
    const QStringList other = sink.streamIds();
    EXPECT_NE(other, first) << "mono at 22.05 kHz needs a stream of its own";
    Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sink.streams() == 0; }, 30000))
        << "the kept stream stays on the server";
    deinit();
}

// Stopped early in a song on a sink that plays: the sink's monitor falls silent and stays so.
TEST(SoundOutput, StopSilencesTheSinkAtOnce)
{
    REQUIRE_SOUND_SERVER();
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    PrivateSink sink(false);
    ASSERT_TRUE(sink.ok());

    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 44100, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = 441 * 4 * 2; // 20 ms
    int error = 0;
    pa_simple *rec = pa_simple_new(nullptr, "vplinq-test", PA_STREAM_RECORD,
                                   (sink.name() + QStringLiteral(".monitor")).toUtf8().constData(),
                                   "monitor", &sampleSpec, nullptr, &attr, &error);
    ASSERT_NE(rec, nullptr) << pa_strerror(error);
    std::atomic<bool> stop{false};
    std::atomic<int> loudBlocks{0}, blocks{0};
    std::vector<bool> loud; // one entry per 10 ms block, owned by the recorder until it ends
    std::thread recorder([&] {
        std::vector<int16_t> block(441 * 2);
        while (!stop) {
            if (pa_simple_read(rec, block.data(), block.size() * 2, nullptr) < 0)
                break;
            int peak = 0;
            for (int16_t sample : block)
                peak = std::max(peak, std::abs(int(sample)));
            loud.push_back(peak > 1000);
            loudBlocks += peak > 1000;
            ++blocks;
        }
    });

    ASSERT_NE(init(), 0);
    Open(fixture("playback/tone-full-3s.mp3").constData(), 0, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    uint8_t ended = 0;
    ASSERT_EQ(Play(0, 0, &ended), 0);
    const bool heard = QTest::qWaitFor([&] { return loudBlocks >= 5; }, 10000);
    Stop();
    const int streamsAfterStop = sink.streams();
    // A second of the monitor after the stop: what was already on its way to the recorder may
    // come first, then nothing but silence.
    const int stoppedAt = blocks;
    const bool recorded = QTest::qWaitFor([&] { return blocks >= stoppedAt + 100; }, 20000);
    stop = true;
    recorder.join();
    pa_simple_free(rec);
    Close();
    deinit();

    ASSERT_TRUE(heard) << "the tone never reached the sink";
    ASSERT_TRUE(recorded);
    EXPECT_EQ(streamsAfterStop, 0);
    EXPECT_EQ(ended, 0);
    const auto lastLoud = std::find(loud.rbegin(), loud.rend(), true);
    const int lastLoudBlock = int(loud.rend() - lastLoud) - 1;
    EXPECT_LT(lastLoudBlock, stoppedAt + 50)
        << "the tone went on in the second half second after Stop";
}

} // namespace
