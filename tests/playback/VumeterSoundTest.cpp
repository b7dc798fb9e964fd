/*
 * These tests play a full-scale tone through a real TMPEGPlayer and compare the levels that
 * TVumeter reads back with what should be audible. The readings come from the private sound
 * server, from the decoder library when that server can't be reached, or through
 * PlaybackController's bars. Most tests poll the meter by hand with readUntil; the controller test
 * uses waitFor instead, because its meter is read from a timer that needs the event loop.
 * PULSE_SERVER is process-wide state: the tests that change it put the old value back for whatever
 * runs next.
 */
#include "ScriptedPrompts.h"
#include "SoundServer.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "player/Vumeter.h"
#include "songs/SongLists.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString FullTone = QStringLiteral(VPLINQ_FIXTURES "/playback/tone-full-3s.mp3");

// A freshly started null sink holds the first stream it gets for about two seconds (it has
// rendered that much silence ahead). Play a moment of sound once, so that the timings measured
// below are those of a running server.
void warmUpSoundServer();

struct RealPlayer
{
    // The timer frequency has to be set before LoadDecoder, because the poll timer takes its
    // interval when the library is loaded.
    RealPlayer()
    {
        player.SetPathToDLL(QStringLiteral(VPLINQ_BIN_DIR));
        player.SetTimerFreq(100);
        player.SetUseTimer(true);
        player.LoadDecoder();
    }
    void play(const QString &file)
    {
        player.SetStreamName(file);
        player.Open();
        player.Play();
    }
    ~RealPlayer()
    {
        // Close raises TMPEGError if the decoder isn't loaded, and an exception leaving a
        // destructor would end the whole test program.
        try {
            player.Close();
        } catch (const TMPEGError &) {
        }
    }
    TMPEGPlayer player;
};

// Reads the meter every 20 ms until done() holds; the time it took, or -1 after timeoutMs (a
// bound against hanging only: how fast levels show is measured in bench/, not here).
template <class Done> qint64 readUntil(TVumeter &meter, Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // A failed read counts as "not yet", so done() is evaluated only on fresh levels. The
        // returned time can be 0 when the first read already satisfies done(), which is why
        // callers test for >= 0.
        if (meter.ReadPeaks() && done())
            return t.elapsed();
        // Sleeping runs no Qt events, unlike waitFor, so nothing that depends on a QTimer makes
        // progress because of this wait.
        QThread::msleep(20);
    }
    return -1;
}

void warmUpSoundServer()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so the warm-up is tried once per process, whichever test comes
    // first, and a slow server can't cost every test the full timeout.
    done = true;
    ScriptedPrompts prompts;
    TVumeter meter(prompts);
    meter.OpenMixer();
    RealPlayer real;
    real.play(FullTone);
    // The result is dropped on purpose: the warm-up judges nothing, and a tone that is never heard
    // fails in the calling test instead. Any left level above zero ends the wait.
    readUntil(
        meter, [&] { return meter.LeftPeak() > 0; }, 20000);
}

} // namespace

TEST(VumeterSound, SilenceReadsZeroAndAFullScaleToneExceeds170)
{
    // The macro must stand in the test body itself: FAIL and GTEST_SKIP return from the function
    // they are in, so inside a helper the test would carry on.
    REQUIRE_SOUND_SERVER();
    warmUpSoundServer();
    ScriptedPrompts prompts;
    TVumeter meter(prompts);
    meter.OpenMixer();
    ASSERT_EQ(meter.source(), TVumeter::Source::SoundServer);
    EXPECT_EQ(prompts.count(), 0);

    QElapsedTimer t;
    t.start();
    // Sampling for 400 ms at 20 ms steps gives up to about twenty readings, and each must be
    // exactly zero. A single read could miss a level that flickers.
    while (t.elapsed() < 400) {
        ASSERT_TRUE(meter.ReadPeaks());
        EXPECT_EQ(meter.LeftPeak(), 0);
        EXPECT_EQ(meter.RightPeak(), 0);
        QThread::msleep(20);
    }

    RealPlayer real;
    real.play(FullTone);
    const qint64 took = readUntil(
        meter, [&] { return meter.LeftPeak() > 170 && meter.RightPeak() > 170; }, 20000);
    // On a timeout readUntil gives -1, so this comparison fails and prints the last levels seen.
    EXPECT_GE(took, 0) << "levels " << meter.LeftPeak() << "/" << meter.RightPeak();
    // Together with the wait above this pins the left level to 171 through 182, so a meter that
    // merely jumps to its top value doesn't pass.
    EXPECT_LE(meter.LeftPeak(), 182);

    real.player.Stop();
    EXPECT_GE(readUntil(
                  meter, [&] { return meter.LeftPeak() == 0 && meter.RightPeak() == 0; }, 20000),
              0)
        << "silent again after Stop";
    // After closing, ReadPeaks must report failure rather than repeat the last levels.
    meter.CloseMixer();
    EXPECT_FALSE(meter.ReadPeaks());
}

TEST(VumeterSound, AMonoOutputUpdatesTheLeftLevelOnly)
{
    REQUIRE_SOUND_SERVER();
    warmUpSoundServer();
    QString defaultSink, module;
    // Remembered so that the default sink can be put back at the end; the other tests listen to
    // that one.
    ASSERT_TRUE(pactl({"get-default-sink"}, &defaultSink));
    // On success pactl prints the index of the new module, and that text is what unload-module
    // needs below.
    ASSERT_TRUE(pactl({"load-module", "module-null-sink", "sink_name=vplinq_mono", "channels=1",
                       "channel_map=mono"},
                      &module));
    ASSERT_TRUE(pactl({"set-default-sink", "vplinq_mono"}));
    {
        // The inner scope destroys the player and the meter before the mono sink they use is
        // unloaded.
        ScriptedPrompts prompts;
        TVumeter meter(prompts);
        // A marker value: any write to the right level during playback would replace 77 and show
        // up in the last check.
        meter.setRightPeak(77);
        meter.OpenMixer();
        ASSERT_EQ(meter.source(), TVumeter::Source::SoundServer);
        RealPlayer real;
        real.play(FullTone);
        // A new sink holds its first stream for a while (see warmUpSoundServer).
        EXPECT_GE(readUntil(
                      meter, [&] { return meter.LeftPeak() > 170; }, 20000),
                  0)
            << meter.LeftPeak();
        EXPECT_EQ(meter.RightPeak(), 77) << "the right level keeps its last value";
    }
    pactl({"set-default-sink", defaultSink});
    pactl({"unload-module", module});
}

TEST(VumeterSound, WithoutTheServerTheDecoderPeaksStandIn)
{
    REQUIRE_SOUND_SERVER();
    warmUpSoundServer();
    RealPlayer real;
    real.play(FullTone); // its output reaches the server before the meter loses it
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // No socket exists at this path, so the connection attempt in OpenMixer fails and the meter
    // has to fall back. The player started above is already connected and keeps sounding.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vplinq/native");
    ScriptedPrompts prompts;
    TVumeter meter(prompts);
    // This is the library in the same folder RealPlayer loads from, so the peaks asked for belong
    // to the decoder that is playing.
    meter.setDecoderLibrary(QStringLiteral(VPLINQ_BIN_DIR "/libmpegdll.so"));
    meter.OpenMixer();
    // Restored right after OpenMixer and before the first ASSERT, which could leave the test early
    // with the bad address still set.
    qputenv("PULSE_SERVER", saved);
    ASSERT_EQ(meter.source(), TVumeter::Source::Decoder);
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_GE(readUntil(
                  meter, [&] { return meter.LeftPeak() > 170 && meter.RightPeak() > 170; }, 20000),
              0);
    real.player.Stop();
    EXPECT_GE(readUntil(
                  meter, [&] { return meter.LeftPeak() == 0; }, 20000),
              0)
        << "nothing plays after Stop";
}

TEST(VumeterSound, ThePlayersMeterFillsItsBarsAndResetEmptiesTheScale)
{
    REQUIRE_SOUND_SERVER();
    warmUpSoundServer();
    ScriptedPrompts prompts;
    SongLists lists;
    RandomSource random(1);
    RealPlayer real;
    PlaybackController c(lists, real.player, prompts, random);
    c.setPeakInterval(20);
    lists.playList().append(QStringLiteral("Tone"), FullTone);
    lists.selectInPlayList(0);
    c.play();
    ASSERT_TRUE(c.peakTimer().isActive()) << "the peak panel is expanded";
    // The meter connects after the song has started, so the server's buffer of this first song
    // (up to two seconds) is heard before the bars can follow it; later songs are immediate.
    EXPECT_TRUE(waitFor(
        [&] { return c.state().peakLeft.position > 170 && c.state().peakRight.position > 170; },
        2800));
    EXPECT_GE(c.state().peakLeft.maximum, c.state().peakLeft.position);

    c.resetPeaks();
    EXPECT_EQ(c.state().peakLeft, LevelBarState{});
    EXPECT_EQ(c.state().peakRight, LevelBarState{});
    // No events run between the reset and this call, so this is the first tick after the reset and
    // the values below come from it alone.
    c.peakTimerTick();
    // Right after a reset every bar with a level shows full.
    EXPECT_GT(c.state().peakLeft.position, 170);
    // A maximum left over from before the reset would show here as larger than the position.
    EXPECT_EQ(c.state().peakLeft.maximum, c.state().peakLeft.position);
    EXPECT_EQ(c.state().peakRight.maximum, c.state().peakRight.position);

    c.stop();
    EXPECT_FALSE(c.peakTimer().isActive());
    EXPECT_FALSE(c.vumeter().isOpen());
    EXPECT_EQ(c.state().peakLeft.maximum, 0);
    EXPECT_EQ(prompts.count(), 0);
}

namespace {

// A sound server of this test's own, so that it can be stopped and started again.
class OwnSoundServer
{
public:
    explicit OwnSoundServer(const QString &folder) : m_folder(folder) {}
    ~OwnSoundServer() { stop(); }
    // Must name the same socket as the socket= argument in start(), or clients would look for the
    // server in the wrong place.
    QByteArray address() const { return "unix:" + QFile::encodeName(m_folder) + "/native"; }
    bool start()
    {
        QDir().mkpath(m_folder + QStringLiteral("/home"));
        // Home and runtime folders inside m_folder keep this server's files apart from those of
        // the user's own server, and without the session bus address it doesn't join the desktop
        // session.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_folder + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -n skips the default startup script, so just the modules given with -L are loaded.
        // Staying in the foreground keeps the server a direct child that stop() can end, and an
        // idle time of -1 keeps it alive while no client is connected.
        m_process.start(
            QStringLiteral("pulseaudio"),
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
             "--log-target=stderr", "--log-level=error", "-L", "module-null-sink sink_name=own",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + m_folder + "/native",
             "-L", "module-always-sink"});
        if (!m_process.waitForStarted(10000))
            return false;
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", address());
        // A started process doesn't yet mean a listening socket, so pactl is retried until the
        // server answers. pactl inherits PULSE_SERVER from this process, hence the temporary
        // change around these calls.
        const bool up = waitFor(
            [this] { return m_process.state() == QProcess::Running && pactl({"info"}); }, 20000);
        pactl({"set-default-sink", "own"});
        qputenv("PULSE_SERVER", saved);
        return up;
    }
    void stop()
    {
        // Makes a second call harmless, as when the destructor runs after an explicit stop().
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // The server gets ten seconds to end by itself before it is killed. Waiting in both cases
        // matters because m_process can't be started again while the old process is running.
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    QString m_folder;
    QProcess m_process;
};

} // namespace

TEST(VumeterSound, AfterTheServerRestartsTheMeterConnectsAgain)
{
    REQUIRE_SOUND_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir and therefore destroyed first, so the server has ended before its folder
    // is removed.
    OwnSoundServer server(dir.path());
    ASSERT_TRUE(server.start());
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.address());
    {
        ScriptedPrompts prompts;
        TVumeter meter(prompts);
        meter.OpenMixer();
        ASSERT_EQ(meter.source(), TVumeter::Source::SoundServer);
        EXPECT_TRUE(meter.ReadPeaks());
        meter.CloseMixer();

        // Gone and back while the meter was closed: its old connection only looks ready.
        server.stop();
        // The same folder gives the same socket address, so PULSE_SERVER stays valid across the
        // restart.
        ASSERT_TRUE(server.start());
        // The meter object has already been connected once. It must notice that this connection is
        // dead and make a new one, without prompting the user.
        meter.OpenMixer();
        EXPECT_EQ(prompts.count(), 0);
        RealPlayer real;
        real.play(FullTone);
        EXPECT_GE(readUntil(
                      meter, [&] { return meter.LeftPeak() > 170; }, 20000),
                  0)
            << "the meter reads nothing after the restart";
    }
    // Put back after the inner scope, when the meter and the player that used this server are
    // gone.
    qputenv("PULSE_SERVER", saved);
}
