// TMPEGPlayer against the fake decoder library, loaded through the real QLibrary path.
#include "player/MPEGPlayer.h"
#include "FakeDecoderControl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure output for the recorded calls.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Three builds of the fake library, each in its own directory: the usual one, one without the
// ResetPlayerMode export, and one without the volume export. The paths come from the build as
// string macros.
const QString kFakeDir = QStringLiteral(FAKE_DECODER_DIR);
const QString kNoResetDir = QStringLiteral(FAKE_DECODER_NORESET_DIR);
const QString kNoVolumeDir = QStringLiteral(FAKE_DECODER_NOVOLUME_DIR);

// Runs f and returns the TMPEGError it raised; fails the test when it raised none.
TMPEGError raised(const std::function<void()> &f)
{
    // Only TMPEGError is caught, so another exception type leaves this helper and fails the test
    // by itself.
    try {
        f();
    } catch (const TMPEGError &e) {
        return e;
    }
    // ADD_FAILURE records the failure and carries on, because FAIL() returns without a value and
    // cannot be used in a function that returns one. The placeholder's code 255 matches no code
    // the tests expect, so the caller's comparisons fail as well.
    ADD_FAILURE() << "no TMPEGError raised";
    return TMPEGError(QStringLiteral("<none>"), 255);
}

// Drives one player against the fake library and checks both what the player reports and the exact
// calls the library received. The fake control and the player work on the same loaded library, so
// lengths, positions and failures set through fake are what the player meets. A test normally goes
// load(), then openAndPlay(), then calls TimerTick() by hand, as timers fire only while an event
// loop runs. In the call log, calls(true) includes the LastError() checks and calls() leaves them
// out.
class MPEGPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a fake that
        // did not load.
        ASSERT_TRUE(fake.loaded());
        fake.reset();
        fake.setLength(180000);
        player.SetPathToDLL(kFakeDir);
        // The timer settings have to be in place before LoadDecoder, which takes the interval
        // over; a later nonzero frequency does not change it.
        player.SetUseTimer(true);
        player.SetTimerFreq(1000);
        player.SetPlayerPriority(TPlayPriority::AboveNormal);
    }

    // Loads the library and then empties the call log, so tests that use it do not see init() in
    // their expected calls. A test about loading itself calls LoadDecoder directly. The length is
    // given again after the reset.
    void load()
    {
        player.LoadDecoder();
        fake.reset();
        fake.setLength(180000);
    }

    // Needs a loaded player. Afterwards PlayedXTimes() is 2, one for the open and one for the
    // start, and with the timer in use Play has already made one position report.
    void openAndPlay()
    {
        player.SetStreamName(QStringLiteral("/music/song.mp3"));
        player.Open();
        player.Play();
    }

    // Declared before the player so that it is destroyed after it: members go in reverse order,
    // and the player is torn down while the control still exists.
    FakeDecoderControl fake{kFakeDir};
    TMPEGPlayer player;
};

TEST_F(MPEGPlayerTest, LoadBindsTheLibraryAndCallsInitOnceWithTheTimerStopped)
{
    player.SetPathToDLL(kFakeDir + "/"); // a trailing separator is not doubled
    player.LoadDecoder();
    EXPECT_TRUE(player.IsLoaded());
    // init() is the one call made without a LastError() check behind it; its refusal code is
    // reported another way, as the cases of the next test show.
    EXPECT_EQ(fake.calls(true), QStringList{"init()"});
    ASSERT_NE(player.PollTimer(), nullptr);
    EXPECT_FALSE(player.PollTimer()->isActive());
    EXPECT_EQ(player.PollTimer()->interval(), 1000);
    EXPECT_EQ(player.StreamLength(), 0);
}

TEST_F(MPEGPlayerTest, LoadFailuresLeaveThePlayerNotLoaded)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    struct Case
    {
        const char *what;
        QString path;
        std::function<void()> arrange;
        QString message;
        int code;
    };
    // Each case gives the directory, what to set up in the fake, and the error expected. A refused
    // init with code 1 raises that code's message, while a refusal with code 0 is reported as a
    // library that is not loaded.
    const Case cases[] = {
        {"no library file", empty.path(), [] {}, "Can't load MPEG library", 0},
        {"an export missing", kNoResetDir, [] {}, "MPEG library not loaded", 0},
        {"init refused with code 1", kFakeDir, [this] { fake.setInit(0, 1); },
         "Internal decoder error", 1},
        {"init refused without a code", kFakeDir, [this] { fake.setInit(0, 0); },
         "MPEG library not loaded", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before arrange, so an init answer set by the case is still in place when
        // LoadDecoder runs.
        fake.reset();
        c.arrange();
        TMPEGPlayer p;
        p.SetPathToDLL(c.path);
        const TMPEGError e = raised([&] { p.LoadDecoder(); });
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_FALSE(p.IsLoaded());
        // This player has no stream name either, which on a loaded player raises 254. Getting "not
        // loaded" shows that the loaded check comes first.
        const TMPEGError later = raised([&] { p.Open(); });
        EXPECT_EQ(later.Message(), "MPEG library not loaded");
        EXPECT_EQ(later.ErrorCode(), 0);
    }
    // The library without ResetPlayerMode was never initialised.
    FakeDecoderControl noReset(kNoResetDir);
    ASSERT_TRUE(noReset.loaded());
    EXPECT_FALSE(noReset.calls(true).contains("init()"));
}

TEST_F(MPEGPlayerTest, EveryOperationBeforeLoadingRaisesNotLoaded)
{
    // The loaded check comes before the checks of mode and stream: once loaded, Pause(false)
    // raises nothing and Restart raises 2, but here both raise code 0.
    const std::pair<const char *, std::function<void()>> ops[] = {
        {"Open", [&] { player.Open(); }},
        {"Play", [&] { player.Play(); }},
        {"Pause", [&] { player.Pause(false); }},
        {"Restart", [&] { player.Restart(); }},
        {"Close", [&] { player.Close(); }},
        {"Seek", [&] { player.Seek(10); }},
        {"GetFrequency", [&] { player.GetFrequency(); }},
        {"GetBitrate", [&] { player.GetBitrate(); }},
        {"GetPlayerMode", [&] { player.GetPlayerMode(); }},
        {"GetCurrentPos", [&] { player.GetCurrentPos(); }},
        {"GetLength", [&] { player.GetLength(); }},
    };
    for (const auto &[name, op] : ops) {
        SCOPED_TRACE(name);
        const TMPEGError e = raised(op);
        EXPECT_EQ(e.Message(), "MPEG library not loaded");
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    EXPECT_TRUE(fake.calls(true).isEmpty());
}

TEST_F(MPEGPlayerTest, OpenWithoutStreamNameRaises254AndStaysIdle)
{
    load();
    const TMPEGError e = raised([&] { player.Open(); });
    EXPECT_EQ(e.Message(), "Can't play non-specified stream");
    EXPECT_EQ(e.ErrorCode(), 254);
    EXPECT_EQ(player.PlayedXTimes(), 0);
    // The missing name is noticed before the library is asked for anything, so not even a
    // LastError() is logged.
    EXPECT_TRUE(fake.calls(true).isEmpty());
}

TEST_F(MPEGPlayerTest, OpenHandsTheNameAndReadsTheLengthCheckingEachCall)
{
    load();
    // The umlauts, the space and the ampersand must reach the library unchanged, which shows that
    // the name is neither escaped nor reduced to ASCII.
    player.SetStreamName(QStringLiteral("/music/Grüße & so.mp3"));
    player.Open();
    // The 0 after the name says that the input is a file and not a stream, and the seven nulls are
    // the callback arguments, which are filled in only when SetFromStream(true) was called.
    EXPECT_EQ(fake.calls(true),
              (QStringList{"Open(/music/Grüße & so.mp3,0,null,null,null,null,null,null,null)",
                           "LastError()", "GetLength()", "LastError()"}));
    EXPECT_EQ(player.PlayedXTimes(), 1);
    EXPECT_EQ(player.StreamLength(), 180000);
}

TEST_F(MPEGPlayerTest, FailedOpenRaisesTheLibraryCodeAndLeavesTheStreamClosed)
{
    load();
    player.SetStreamName(QStringLiteral("/music/broken.mp3"));
    fake.failNext("Open", 3);
    const TMPEGError e = raised([&] { player.Open(); });
    EXPECT_EQ(e.Message(), "Input stream error");
    EXPECT_EQ(e.ErrorCode(), 3);
    EXPECT_EQ(player.PlayedXTimes(), 0);
    // Empties the log so that the first entry below is the new Open and not the failed one.
    fake.reset();
    player.Play(); // not opened: opens first
    EXPECT_EQ(fake.calls().first(), "Open(/music/broken.mp3,0,null,null,null,null,null,null,null)");
}

TEST_F(MPEGPlayerTest, FirstPlaySetsPriorityAndOutputThenPlaysAndTicksOnce)
{
    load();
    player.SetStreamName(QStringLiteral("/music/song.mp3"));
    player.Open();
    fake.reset();
    fake.setPosition(1234);
    std::vector<std::pair<int, int>> reports;
    player.OnPosUpdate = [&](qint32 pos, qint32 len) { reports.emplace_back(pos, len); };
    player.Play();
    // Priority and output device are handed over before Play. The closing GetCurrentPos() belongs
    // to a tick that Play makes itself, so the position is reported at once instead of a full
    // interval later. The length in that report is the one read by Open, as no GetLength() is
    // logged here.
    EXPECT_EQ(fake.calls(true),
              (QStringList{"SetPriority(1)", "LastError()", "SetOutputDevice(0,)", "LastError()",
                           "Play(0,0,ptr)", "LastError()", "GetCurrentPos()", "LastError()"}));
    EXPECT_EQ(player.PlayedXTimes(), 2);
    EXPECT_TRUE(player.PollTimer()->isActive());
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1234, 180000}}));
}

TEST_F(MPEGPlayerTest, PlayTwiceStartsOnce)
{
    load();
    openAndPlay();
    const QStringList afterFirst = fake.calls(true);
    player.Play();
    // Comparing the whole log, LastError() included, shows that the second Play does not reach the
    // library at all.
    EXPECT_EQ(fake.calls(true), afterFirst);
    EXPECT_EQ(fake.calls().filter(QRegularExpression("^Play\\(")).size(), 1);
    EXPECT_EQ(player.PlayedXTimes(), 2);
}

TEST_F(MPEGPlayerTest, PlayAfterTheEndRestartsAndCountsTheStart)
{
    load();
    openAndPlay();
    bool ended = false;
    player.OnPlayEnd = [&](TMPEGPlayer *sender) {
        ended = true;
        EXPECT_EQ(sender, &player);
    };
    // The library tells the end of play through a byte whose address it got as the last argument
    // of Play. The test sets that byte by hand and then ticks, as the player would on its timer.
    ASSERT_TRUE(fake.setEnded(1));
    player.TimerTick();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(player.PollTimer()->isActive());
    fake.reset();
    player.Play();
    const QStringList calls = fake.calls();
    // The stream is still open after its end, so Play uses Restart() and does not start it anew.
    // The count goes to 3: the open, the first start and this one.
    EXPECT_EQ(calls.first(), "Restart()");
    EXPECT_FALSE(calls.filter(QRegularExpression("^Play\\(")).size());
    EXPECT_EQ(player.PlayedXTimes(), 3);
    EXPECT_TRUE(player.PollTimer()->isActive());
}

TEST_F(MPEGPlayerTest, PlayWhilePausedResumesOnly)
{
    load();
    openAndPlay();
    player.Pause(true);
    EXPECT_TRUE(player.Paused());
    fake.reset();
    player.Play();
    // The library's argument is the reverse of the player's: Pause(1) resumes and Pause(0) pauses.
    EXPECT_EQ(fake.calls(true), (QStringList{"Pause(1)", "LastError()"}));
    EXPECT_FALSE(player.Paused());
}

TEST_F(MPEGPlayerTest, PauseAndStopWhenNotPlaying)
{
    load();
    player.Pause(false); // only clears the flag
    EXPECT_FALSE(player.Paused());
    EXPECT_TRUE(fake.calls(true).isEmpty());
    // Both are refused before the library is called, so the log stays empty. Code 2 stands for an
    // operation that does not fit the current mode.
    for (const auto &op : {std::function<void()>([&] { player.Pause(true); }),
                           std::function<void()>([&] { player.Stop(); })}) {
        const TMPEGError e = raised(op);
        EXPECT_EQ(e.Message(), "Incorrect mode");
        EXPECT_EQ(e.ErrorCode(), 2);
    }
    EXPECT_TRUE(fake.calls(true).isEmpty());
    EXPECT_EQ(raised([&] { player.Restart(); }).ErrorCode(), 2);
}

TEST_F(MPEGPlayerTest, PauseSendsTheNegatedFlagAndStopEndsPlaying)
{
    load();
    openAndPlay();
    fake.reset();
    player.Pause(true);
    player.Pause(false);
    player.Stop();
    EXPECT_EQ(fake.calls(), (QStringList{"Pause(0)", "Pause(1)", "Stop()"}));
    // The first Stop ended playing, so a second one has nothing to stop and raises code 2.
    EXPECT_EQ(raised([&] { player.Stop(); }).ErrorCode(), 2);
}

TEST_F(MPEGPlayerTest, RestartClearsThePausedState)
{
    load();
    openAndPlay();
    player.Pause(true);
    ASSERT_TRUE(player.Paused());
    // If the paused flag outlived the restart, the next Play would take the resume path and send
    // Pause(1) to a stream that is already playing.
    player.Restart();
    EXPECT_FALSE(player.Paused());
    // Playing from the start, not paused: Play has nothing to resume.
    fake.reset();
    player.Play();
    EXPECT_FALSE(fake.calls().join(' ').contains("Pause(")) << qPrintable(fake.calls().join(' '));
    // And a pause now pauses.
    player.Pause(true);
    EXPECT_TRUE(fake.calls().contains("Pause(0)")) << qPrintable(fake.calls().join(' '));
}

TEST_F(MPEGPlayerTest, AnUnassignedPlayEndLeavesTheFlagSetUntilRestart)
{
    load();
    openAndPlay();
    ASSERT_TRUE(fake.setEnded(1));
    player.TimerTick();
    // The end counts even though nobody handled it: Stop and Pause stay refused after the tick
    // until Restart sets the stream playing again.
    EXPECT_EQ(raised([&] { player.Stop(); }).ErrorCode(), 2);
    EXPECT_EQ(raised([&] { player.Pause(true); }).ErrorCode(), 2);
    player.Restart();
    fake.reset();
    player.Stop();
    EXPECT_EQ(fake.calls(), QStringList{"Stop()"});
}

TEST_F(MPEGPlayerTest, EndedFlagWhilePlayingMakesPauseAndStopIncorrect)
{
    load();
    openAndPlay();
    ASSERT_TRUE(fake.setEnded(1)); // no tick yet
    // No tick has run since the byte was set, so Stop and Pause must look at the byte themselves
    // and not wait for the timer to notice the end.
    EXPECT_EQ(raised([&] { player.Stop(); }).ErrorCode(), 2);
    EXPECT_EQ(raised([&] { player.Pause(true); }).ErrorCode(), 2);
}

// Ended byte 2: the output went away; the song did not end, and the stream stays open.
TEST_F(MPEGPlayerTest, ALostOutputIsReportedApartFromTheEndOfPlay)
{
    load();
    openAndPlay();
    int ends = 0, losses = 0;
    player.OnPlayEnd = [&](TMPEGPlayer *) { ++ends; };
    player.OnOutputLost = [&](TMPEGPlayer *sender) {
        ++losses;
        EXPECT_EQ(sender, &player);
    };
    // -1 marks that no report has arrived, so a missing report cannot be mistaken for a position.
    qint32 reported = -1;
    player.OnPosUpdate = [&](qint32 pos, qint32) { reported = pos; };
    ASSERT_TRUE(fake.setEnded(2));
    // Clears the log for the Close() check below. The ended byte set just before survives this
    // reset, or the tick would not see the loss; length and position are given again after it.
    fake.reset();
    fake.setLength(180000);
    fake.setPosition(42000);
    player.TimerTick();
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(reported, 42000) << "where it stopped";
    EXPECT_FALSE(player.PollTimer()->isActive());
    EXPECT_FALSE(fake.calls().contains(QStringLiteral("Close()")));
    EXPECT_TRUE(player.OutputFailure().isEmpty()) << "this library does not tell why";
    player.TimerTick();
    EXPECT_EQ(losses, 1) << "reported once";
    EXPECT_EQ(raised([&] { player.Stop(); }).ErrorCode(), 2) << "nothing plays";
}

// Once the end is nearer than a poll tick, the ended byte is watched closely: the end of play is
// reported without waiting for the next tick (here an hour away).
TEST_F(MPEGPlayerTest, NearTheEndTheEndIsReportedWithoutWaitingForTheTick)
{
    // Set before load() because loading fixes the interval. An hour between ticks means that the
    // poll timer cannot be the one to report the end within the test.
    player.SetTimerFreq(3'600'000);
    load();
    bool ended = false;
    player.OnPlayEnd = [&](TMPEGPlayer *) { ended = true; };
    // At position 0 the rest is 3,610,000 ms, more than the 3,600,000 ms tick, so the tick made by
    // Play leaves the watch off. At 3,000,000 the rest is 610,000 ms, less than a tick, and the
    // next tick turns the watch on.
    fake.setLength(3'610'000);
    fake.setPosition(0);
    openAndPlay();
    EXPECT_FALSE(player.EndWatch()->isActive()) << "the end is more than a tick away";
    fake.setPosition(3'000'000);
    player.TimerTick();
    EXPECT_TRUE(player.EndWatch()->isActive());
    ASSERT_TRUE(fake.setEnded(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_FALSE(player.EndWatch()->isActive());
    EXPECT_FALSE(player.PollTimer()->isActive());
}

TEST_F(MPEGPlayerTest, TickReportsZeroWhenThePositionPassesTheLength)
{
    load();
    openAndPlay();
    std::vector<std::pair<int, int>> reports;
    player.OnPosUpdate = [&](qint32 pos, qint32 len) { reports.emplace_back(pos, len); };
    // A position equal to the length is still reported as it is. One millisecond beyond, 180001
    // against 180000, is reported as 0.
    fake.setPosition(180000);
    player.TimerTick();
    fake.setPosition(180001);
    player.TimerTick();
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{180000, 180000}, {0, 180000}}));
}

TEST_F(MPEGPlayerTest, TheTimerReportsPositionAndEndOnItsOwn)
{
    player.SetTimerFreq(20);
    load();
    int updates = 0;
    bool ended = false;
    player.OnPosUpdate = [&](qint32, qint32) { ++updates; };
    player.OnPlayEnd = [&](TMPEGPlayer *) { ended = true; };
    openAndPlay();
    // This first update comes from Play itself, before any events ran. Reaching three below
    // therefore takes two ticks of the real timer.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates >= 3; }, 10000));
    ASSERT_TRUE(fake.setEnded(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_FALSE(player.PollTimer()->isActive());
}

TEST_F(MPEGPlayerTest, WithoutTheTimerNoReportsAndNoEnd)
{
    struct Case
    {
        const char *what;
        std::function<void(TMPEGPlayer &)> arrange;
    };
    const Case cases[] = {
        {"UseTimer false", [](TMPEGPlayer &p) { p.SetUseTimer(false); }},
        {"TimerFreq 0 at load", [](TMPEGPlayer &p) { p.SetTimerFreq(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake.reset();
        TMPEGPlayer p;
        p.SetPathToDLL(kFakeDir);
        p.SetUseTimer(true);
        p.SetTimerFreq(10);
        // Runs after the timer was switched on at 10 ms and before loading, so the case overrides
        // a setup that would otherwise poll.
        c.arrange(p);
        p.LoadDecoder();
        int updates = 0;
        bool ended = false;
        p.OnPosUpdate = [&](qint32, qint32) { ++updates; };
        p.OnPlayEnd = [&](TMPEGPlayer *) { ended = true; };
        p.SetStreamName(QStringLiteral("/music/song.mp3"));
        p.Open();
        p.Play();
        // With the ended byte set, a poll that did run would call OnPlayEnd, so the silence
        // checked below means something.
        ASSERT_TRUE(fake.setEnded(1));
        // A timer at the same interval ticking three times shows the poll would have run.
        QTimer witness;
        int ticks = 0;
        QObject::connect(&witness, &QTimer::timeout, [&] { ++ticks; });
        witness.start(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
        // Zero updates also covers the tick that Play makes at its start: without the timer that
        // one is left out too.
        EXPECT_EQ(updates, 0);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(p.PollTimer()->isActive());
    }
}

TEST_F(MPEGPlayerTest, TimerFreqAfterLoadingKeepsTheIntervalButZeroSwitchesTheTimerOff)
{
    load();
    player.SetTimerFreq(250);
    // The new frequency does not reach the timer made at loading, which keeps 1000 ms. Zero still
    // has an effect, because it switches UseTimer off.
    EXPECT_EQ(player.PollTimer()->interval(), 1000);
    EXPECT_TRUE(player.UseTimer());
    player.SetTimerFreq(0);
    EXPECT_FALSE(player.UseTimer());
    openAndPlay();
    EXPECT_FALSE(player.PollTimer()->isActive());
    EXPECT_FALSE(fake.calls().contains("GetCurrentPos()"));
}

TEST_F(MPEGPlayerTest, OutputDeviceNeedsTheFileNameFirst)
{
    load();
    player.SetOutputDevice(TOutputDevice::pcmfile); // OutFilename still empty
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
    player.SetOutFilename(QStringLiteral("/tmp/out.wav"));
    // The refused choice is not remembered: giving the file name afterwards does not bring pcmfile
    // back, and it has to be chosen again.
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
    openAndPlay();
    // The file name is handed over with the wavemapper device too, as device 0.
    EXPECT_TRUE(fake.calls().contains("SetOutputDevice(0,/tmp/out.wav)"));

    // The device is handed over at the first start of an opened stream, so the stream is closed to
    // make the next Play open and start it again.
    player.Close();
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::pcmfile);
    fake.reset();
    player.Play();
    EXPECT_TRUE(fake.calls().contains("SetOutputDevice(2,/tmp/out.wav)"));
}

TEST_F(MPEGPlayerTest, WithoutAPriorityGivenThePlayerRunsAboveNormal)
{
    // A separate player is needed because SetUp gives the fixture's player a priority, which would
    // hide the default.
    TMPEGPlayer fresh;
    EXPECT_EQ(fresh.PlayerPriority(), TPlayPriority::AboveNormal);
    fresh.SetPathToDLL(kFakeDir);
    fresh.LoadDecoder();
    fake.reset();
    fake.setLength(180000);
    fresh.SetStreamName(QStringLiteral("/music/song.mp3"));
    fresh.Open();
    fresh.Play();
    EXPECT_TRUE(fake.calls().contains("SetPriority(1)")) << qPrintable(fake.calls().join(' '));
}

TEST_F(MPEGPlayerTest, PriorityMapsTheSevenLevelsAndReachesALoadedLibraryAtOnce)
{
    const std::pair<TPlayPriority, int> levels[] = {
        {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},
        {TPlayPriority::BelowNormal, -1}, {TPlayPriority::Normal, 0},
        {TPlayPriority::AboveNormal, 1},  {TPlayPriority::Highest, 2},
        {TPlayPriority::TimeCritical, 15}};
    // Before loading only stored: nothing reaches the (loaded, shared) fake.
    player.SetPlayerPriority(TPlayPriority::Highest);
    EXPECT_TRUE(fake.calls(true).isEmpty());
    EXPECT_EQ(player.PlayerPriority(), TPlayPriority::Highest);
    load();
    openAndPlay();
    // The level stored before loading is handed over at the first start; Highest becomes 2.
    EXPECT_TRUE(fake.calls().contains("SetPriority(2)"));
    // The stream is already playing here, so each change is sent at once and followed by its error
    // check. The outer levels are not evenly spaced: Idle is -15 and TimeCritical is 15.
    for (const auto &[level, value] : levels) {
        fake.reset();
        player.SetPlayerPriority(level);
        EXPECT_EQ(fake.calls(true),
                  (QStringList{QStringLiteral("SetPriority(%1)").arg(value), "LastError()"}));
        EXPECT_EQ(player.PlayerPriority(), level);
    }
}

TEST_F(MPEGPlayerTest, VolumeIsHandedAtLoadingAndAtOnceAfterwards)
{
    // Before loading only stored.
    player.SetVolume(40);
    EXPECT_TRUE(fake.calls(true).isEmpty());
    EXPECT_FALSE(player.CanSetVolume());
    // Called directly and not through load(), which would empty the log that shows the stored
    // volume being sent right after init().
    player.LoadDecoder();
    EXPECT_TRUE(player.CanSetVolume());
    EXPECT_EQ(fake.calls(), (QStringList{"init()", "SetOutputVolume(40)"}));

    // Pairs of the volume asked for and the one sent. Values are limited to 0 to 100, so 130
    // becomes 100 and -3 becomes 0, and Volume() returns the limited value.
    const std::pair<int, int> values[] = {{75, 75}, {130, 100}, {-3, 0}, {100, 100}};
    for (const auto &[asked, handed] : values) {
        fake.reset();
        player.SetVolume(asked);
        EXPECT_EQ(fake.calls(true),
                  (QStringList{QStringLiteral("SetOutputVolume(%1)").arg(handed), "LastError()"}));
        EXPECT_EQ(player.Volume(), handed);
    }
    fake.failNext("SetOutputVolume", 1);
    EXPECT_EQ(raised([&] { player.SetVolume(20); }).ErrorCode(), 1);
}

TEST_F(MPEGPlayerTest, ALibraryWithoutTheVolumeExportLoadsAndPlaysAtFullVolume)
{
    // This build is a library of its own with its own call log, so the fixture's control cannot
    // see its calls.
    FakeDecoderControl older(kNoVolumeDir);
    ASSERT_TRUE(older.loaded());
    older.reset();
    TMPEGPlayer p;
    p.SetPathToDLL(kNoVolumeDir);
    p.SetVolume(40);
    p.LoadDecoder();
    EXPECT_TRUE(p.IsLoaded());
    // Unlike ResetPlayerMode, whose absence makes loading fail, the volume export is optional.
    // CanSetVolume() tells callers whether a volume will have an effect.
    EXPECT_FALSE(p.CanSetVolume());
    p.SetVolume(60); // kept, no error
    EXPECT_EQ(p.Volume(), 60);
    EXPECT_EQ(older.calls(), QStringList{"init()"});
}

TEST_F(MPEGPlayerTest, LibraryErrorsRaiseTheirMessages)
{
    load();
    openAndPlay();
    // Code 7 has no text of its own and shows the general message with the number in it. A failed
    // Seek leaves the player usable, so the codes can be tried one after another on the same
    // stream.
    const std::pair<int, const char *> codes[] = {
        {1, "Internal decoder error"}, {2, "Incorrect mode"},
        {3, "Input stream error"},     {4, "Input stream is non-seekable"},
        {5, "Output device failure"},  {7, "MPEG library error 7"}};
    for (const auto &[code, message] : codes) {
        fake.failNext("Seek", code);
        const TMPEGError e = raised([&] { player.Seek(5000); });
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.ErrorCode(), code);
    }
    fake.failNext("GetBitrate", 1);
    EXPECT_EQ(raised([&] { player.GetBitrate(); }).ErrorCode(), 1);
    // failNext applies to a single call, so the same query succeeds directly after the failure.
    EXPECT_EQ(player.GetBitrate(), 128000);
    EXPECT_EQ(player.GetFrequency(), 44100);
}

TEST_F(MPEGPlayerTest, FailedPlayLeavesThePlayerNotPlaying)
{
    load();
    player.SetStreamName(QStringLiteral("/music/song.mp3"));
    player.Open();
    // A nonzero result whose LastError() is 0 is raised as "not loaded" with code 0, like an init
    // refused without a code. When the library does give a code, as below, that code decides the
    // message.
    fake.setPlayResult(1); // nonzero without a code
    TMPEGError e = raised([&] { player.Play(); });
    EXPECT_EQ(e.Message(), "MPEG library not loaded");
    EXPECT_EQ(e.ErrorCode(), 0);
    fake.setPlayResult(1);
    fake.failNext("Play", 5);
    e = raised([&] { player.Play(); });
    EXPECT_EQ(e.Message(), "Output device failure");
    EXPECT_EQ(e.ErrorCode(), 5);
    // Only the open was counted; the two failed starts leave the count at 1.
    EXPECT_EQ(player.PlayedXTimes(), 1);
    EXPECT_FALSE(player.PollTimer()->isActive());
    fake.setPlayResult(0);
    fake.reset();
    player.Play(); // still the first start
    EXPECT_TRUE(fake.calls().contains("Play(0,0,ptr)"));
}

TEST_F(MPEGPlayerTest, AFailingTickFromTheTimerStopsItAndIsReported)
{
    player.SetTimerFreq(20);
    load();
    openAndPlay();
    // Called directly, a failing tick raises to its caller. Started by the timer there is no
    // caller to catch it, and an exception must not pass through Qt's event loop, so the player
    // stops the timer and emits TimerTickFailed with the message and code.
    EXPECT_EQ(([&] {
                  fake.failNext("GetCurrentPos", 1);
                  return raised([&] { player.TimerTick(); }).ErrorCode();
              }()),
              1);
    // The spy is connected before the failure is set up. No events run until wait(), so the signal
    // cannot be missed.
    QSignalSpy failed(&player, &TMPEGPlayer::TimerTickFailed);
    fake.failNext("GetCurrentPos", 3);
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.first().at(0).toString(), "Input stream error");
    EXPECT_EQ(failed.first().at(1).toInt(), 3);
    EXPECT_FALSE(player.PollTimer()->isActive());
}

TEST_F(MPEGPlayerTest, StreamNameCloseAndAutoPlay)
{
    load();
    openAndPlay();
    fake.reset();
    player.SetStreamName(QStringLiteral("/music/next.mp3"));
    // A new name closes the stream that is open, which also sets the count back to 0.
    EXPECT_EQ(fake.calls(), QStringList{"Close()"});
    EXPECT_EQ(player.PlayedXTimes(), 0);
    fake.reset();
    player.SetStreamName(QStringLiteral("/music/other.mp3")); // nothing open: no Close
    EXPECT_TRUE(fake.calls().isEmpty());

    // With AutoPlay the open starts the stream by itself. Play must notice this and neither start
    // nor restart it again, so the count is 2: one open and one start.
    player.SetAutoPlay(true);
    player.Play(); // opens, and AutoPlay starts it exactly once
    const QStringList calls = fake.calls();
    EXPECT_EQ(calls.filter(QRegularExpression("^Play\\(")).size(), 1);
    EXPECT_FALSE(calls.contains("Restart()"));
    EXPECT_EQ(player.PlayedXTimes(), 2);
}

TEST_F(MPEGPlayerTest, StreamCallbacksForwardToTheEventsWithTheirDefaults)
{
    load();
    player.SetFromStream(true);
    player.Open();
    // No stream name was set, and none is needed when reading from a stream: the name goes as
    // null, the flag is 1 and the seven pointers are the context and the callbacks.
    EXPECT_EQ(fake.calls().first(), "Open(null,1,ptr,ptr,ptr,ptr,ptr,ptr,ptr)");
    const fake_stream_callbacks cb = fake.stream();
    // The context is the player itself, which is how a plain callback finds the object whose
    // events it must call.
    EXPECT_EQ(cb.context, &player);

    // Unassigned events write the defaults.
    int marker = 0;
    // The variables start out different from the expected defaults, here and before the later
    // calls, so an answer that was not written would show.
    mpd_bool nonseekable = 0, res = 1;
    void *context = &marker;
    cb.open(cb.context, &nonseekable, &context);
    EXPECT_EQ(context, nullptr);
    cb.restart(cb.context, &marker, &res);
    EXPECT_EQ(res, 0);
    char buffer[16];
    uint32_t got = 0;
    res = 1;
    cb.read(cb.context, &marker, buffer, sizeof buffer, &got, &res);
    EXPECT_EQ(res, 0);
    int32_t pos = 0;
    cb.seek(cb.context, &marker, 10, 0, &pos);
    EXPECT_EQ(pos, -1);
    int32_t size = 0;
    cb.size(cb.context, &marker, &size);
    EXPECT_EQ(size, -1);
    cb.close(cb.context, &marker); // nothing to do, nothing to crash

    // Assigned events get the arguments unchanged and their answers go back.
    player.OnOpenStream = [&](bool &ns, void *&ctx) {
        ns = true;
        ctx = &marker;
    };
    void *closed = nullptr;
    player.OnCloseStream = [&](void *ctx) { closed = ctx; };
    player.OnRestartStream = [&](void *ctx, bool &r) { r = ctx == &marker; };
    player.OnReadStream = [&](void *ctx, void *buf, quint32 want, quint32 &read, bool &r) {
        EXPECT_EQ(ctx, &marker);
        EXPECT_EQ(buf, buffer);
        EXPECT_EQ(want, 16u);
        read = 3;
        r = true;
    };
    player.OnSeekStream = [&](void *, qint32 numbytes, qint32 method, qint32 &r) {
        // Puts both arguments into one number so that a mix-up would show: 12 and 2 give 122,
        // while swapped they would give 32.
        r = numbytes * 10 + method;
    };
    player.OnGetStreamSize = [&](void *, qint32 &r) { r = 4096; };
    context = nullptr;
    cb.open(cb.context, &nonseekable, &context);
    EXPECT_EQ(nonseekable, 1);
    EXPECT_EQ(context, &marker);
    res = 0;
    cb.restart(cb.context, &marker, &res);
    EXPECT_EQ(res, 1);
    res = 0;
    cb.read(cb.context, &marker, buffer, sizeof buffer, &got, &res);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(res, 1);
    cb.seek(cb.context, &marker, 12, 2, &pos);
    EXPECT_EQ(pos, 122);
    cb.size(cb.context, &marker, &size);
    EXPECT_EQ(size, 4096);
    cb.close(cb.context, &marker);
    EXPECT_EQ(closed, &marker);
}

TEST_F(MPEGPlayerTest, CloseForgetsTheStream)
{
    load();
    openAndPlay();
    player.Pause(true);
    fake.reset();
    player.Close();
    EXPECT_EQ(fake.calls(true), (QStringList{"Close()", "LastError()"}));
    EXPECT_EQ(player.PlayedXTimes(), 0);
    // Close drops the paused flag along with the count, so the next stream does not begin as
    // paused. With nothing open, Restart is an incorrect mode again.
    EXPECT_FALSE(player.Paused());
    EXPECT_EQ(raised([&] { player.Restart(); }).ErrorCode(), 2);
}

} // namespace
