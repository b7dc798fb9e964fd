// The outside client on the default output of the private sound server: pause, seek, restart
// and stop as a player would use them.
#include "ContractClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
        sleepMs(300);
        lib.Pause(0);
        ASSERT_EQ(lib.LastError(), 0);
        EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPaused);
        held = lib.GetCurrentPos(); // stands still from the moment Pause returns
        sleepMs(30);
        EXPECT_EQ(lib.GetCurrentPos(), held);
        sleepMs(300);
        EXPECT_EQ(lib.GetCurrentPos(), held);
        lib.Pause(1);
        ASSERT_EQ(lib.LastError(), 0);
        EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPlaying);
    }
    EXPECT_LT(held, 1500);

    lib.Seek(2000);
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_NEAR(lib.GetCurrentPos(), 2000, 100);
    EXPECT_FALSE(lib.ended());
    ASSERT_TRUE(lib.waitEnded(10000));
    EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPlaying);
    EXPECT_LE(lib.GetCurrentPos(), lib.GetLength());

    // Again from the start, then stopped: the ended byte stays clear.
    lib.Restart();
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_FALSE(lib.ended());
    EXPECT_EQ(lib.GetPlayerMode(), ContractClient::kPlaying);
    sleepMs(300);
    EXPECT_LT(lib.GetCurrentPos(), 1000);
    lib.Stop();
    ASSERT_EQ(lib.LastError(), 0);
    EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPlaying);
    sleepMs(200);
    EXPECT_FALSE(lib.ended());
    lib.Close();
    EXPECT_EQ(lib.LastError(), 0);
    EXPECT_EQ(lib.GetPlayerMode(), 0);
    lib.deinit();
}

} // namespace
