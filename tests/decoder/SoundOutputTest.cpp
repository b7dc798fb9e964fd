// The real library playing to the default output of a private sound server, recorded from the
// null sink's monitor with libpulse.
#include "Pcm.h"
#include "decoder/mpegdll.h"

#include <QFile>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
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
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 300) {
        ASSERT_EQ(GetCurrentPos(), held);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 500) {
        ASSERT_EQ(GetCurrentPos(), held);
        ASSERT_EQ(__atomic_load_n(&ended, __ATOMIC_ACQUIRE), 0) << "ended while paused";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PAUSED);
    Pause(1);
    EXPECT_TRUE(waitEnded(ended, 20000));
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    Close();
    deinit();
}

} // namespace
