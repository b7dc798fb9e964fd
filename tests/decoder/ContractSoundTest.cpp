// The outside client on the default output of the private sound server: pause, seek, restart
// and stop as a player would use them.
#include "ContractClient.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Reads the position over and over until at least ms have gone by; true when it never moved
// from held. A busy machine only makes the watch longer.
bool staysAt(ContractClient &lib, int32_t held, int ms)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < ms) {
        if (lib.GetCurrentPos() != held)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lib.GetCurrentPos() == held;
}

bool envIs(const char *name, const char *value)
{
    const char *v = std::getenv(name);
    return v && std::string(v) == value;
}

TEST(ContractSound, PausesSeeksRestartsAndStopsOnTheDefaultOutput)
{
    if (!envIs("VPLINQ_SOUND_SERVER", "1")) {
        if (envIs("CI", "true"))
            FAIL() << "no sound server (VPLINQ_SOUND_SERVER is not 1); scripts/test starts one";
        GTEST_SKIP() << "no sound server; run through scripts/test";
    }
    unsetenv("VPLINQ_AUDIO_DRIVER");
    ContractClient lib;
    ASSERT_TRUE(lib.load(VPLINQ_BIN_DIR "/libmpegdll.so")) << lib.problem;
    ASSERT_NE(lib.init() & 0xff, 0);
    lib.openFile(VPLINQ_FIXTURES "/playback/tone-full-3s.mp3");
    ASSERT_EQ(lib.LastError(), 0);
    ASSERT_EQ(lib.GetLength(), 3000);
    lib.SetOutputDevice(0, "");
    ASSERT_EQ(lib.Play(0, 0, &lib.endedByte), 0);
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPlaying);

    // Several pauses, so that one of them falls while the output is still taking a block.
    int32_t held = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lib.GetCurrentPos() >= 300 * (i + 1); }, 10000));
        lib.Pause(0);
        ASSERT_EQ(lib.LastError(), 0);
        EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPaused);
        held = lib.GetCurrentPos(); // stands still from the moment Pause returns
        EXPECT_TRUE(staysAt(lib, held, 300));
        lib.Pause(1);
        ASSERT_EQ(lib.LastError(), 0);
        EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPlaying);
    }
    EXPECT_GE(held, 900);

    // As heard: from the target on, never faster than the clock.
    QElapsedTimer sinceSeek;
    sinceSeek.start();
    lib.Seek(2000);
    ASSERT_EQ(lib.LastError(), 0);
    const int32_t afterSeek = lib.GetCurrentPos();
    EXPECT_GE(afterSeek, 2000);
    EXPECT_LE(afterSeek, 2000 + sinceSeek.elapsed() + 1);
    EXPECT_FALSE(lib.ended());
    ASSERT_TRUE(lib.waitEnded(10000));
    EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPlaying);
    EXPECT_LE(lib.GetCurrentPos(), lib.GetLength());

    // Again from the start, then stopped: the ended byte stays clear.
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    lib.Restart();
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_FALSE(lib.ended());
    EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.GetCurrentPos() > 0; }, 10000));
    EXPECT_LE(lib.GetCurrentPos(), sinceRestart.elapsed() + 1);
    lib.Stop(); // joins the playback thread: nothing can set the byte afterwards
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPlaying);
    EXPECT_FALSE(lib.ended());
    lib.Close();
    EXPECT_EQ(lib.LastError(), 0);
    EXPECT_EQ(lib.GetPlayerMode(), 0);
    lib.deinit();
}

} // namespace
