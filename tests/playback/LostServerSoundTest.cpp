// The sound server goes away in the middle of a song and comes back: the real decoder library,
// a server of the test's own started, killed and started again by scripts/sound-server.
#include "ScriptedPrompts.h"
#include "SoundServer.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "songs/SongLists.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(VPLINQ_FIXTURES "/playback/") + QLatin1String(name);
}

// A server on one socket, as a user gets it without a desktop. The script's shell leaves the
// server behind; this process adopts it, so that it can end it by its PID and reap it.
class ScriptedSoundServer
{
public:
    ScriptedSoundServer() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~ScriptedSoundServer()
    {
        end(SIGTERM);
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
    }
    bool start() { return run(QStringLiteral("sound_server_start")); }
    bool restart() { return run(QStringLiteral("VPLINQ_SOUND_DIR=\"$1\"; sound_server_restart")); }
    void end(int signal)
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    QByteArray address() const { return m_address; }

private:
    bool run(const QString &call)
    {
        QProcess shell;
        shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("source \"$0\" && ") + call +
                         QStringLiteral(" >&2 && printf '%s\\n%s\\n%s\\n' \"$VPLINQ_SOUND_PID\" "
                                        "\"$VPLINQ_SOUND_DIR\" \"$PULSE_SERVER\""),
                     QStringLiteral(VPLINQ_FIXTURES "/../../scripts/sound-server"), m_dir});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            return false;
        const QList<QByteArray> lines = shell.readAllStandardOutput().split('\n');
        if (lines.size() < 3)
            return false;
        m_pid = lines[0].toInt();
        m_dir = QString::fromLocal8Bit(lines[1]);
        m_address = lines[2];
        return m_pid > 0 && !m_address.isEmpty();
    }

    pid_t m_pid = 0;
    QString m_dir;
    QByteArray m_address;
};

QString names(const SongListModel &list)
{
    QString s;
    for (const SongEntry &e : list.entries())
        s += e.songName;
    return s;
}

} // namespace

// Three songs queued and 300 available with the default options (Autostart, Autoremove,
// Autorandom): the server killed mid-song loses nothing, a Play while it is gone tries once, and
// once it is back Play goes on from where the song stopped.
TEST(LostServerSound, AKilledServerKeepsTheQueueAndPlayGoesOnWhereTheSongStopped)
{
    REQUIRE_SOUND_SERVER();
    ScriptedSoundServer server;
    ASSERT_TRUE(server.start());
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.address());
    // Only the sound server: the other drivers of the default order have no device here, and
    // their libraries (ALSA, JACK, PortAudio) leave allocations behind once libout123 unloads
    // them, which the sanitizer build reports as leaks.
    qputenv("VPLINQ_AUDIO_DRIVER", "pulse");
    {
        ScriptedPrompts prompts;
        SongLists lists;
        TMPEGPlayer player;
        RandomSource random;
        player.SetPathToDLL(QStringLiteral(VPLINQ_BIN_DIR));
        player.SetTimerFreq(1000);
        player.SetUseTimer(true);
        player.LoadDecoder();
        PlaybackController controller(lists, player, prompts, random);
        controller.peakPanelCollapsed();
        const PlayerPanelState &s = controller.state();
        for (const char *name : {"a", "b", "c"})
            lists.playList().append(QLatin1String(name), fixture("tone-full-3s.mp3"));
        for (int i = 0; i < 300; ++i)
            lists.available().append(QStringLiteral("song %1").arg(i), fixture("song-a-1s.mp3"));
        lists.selectInPlayList(0);
        controller.play();
        ASSERT_TRUE(s.stopEnabled) << s.songProblem.toStdString();
        ASSERT_TRUE(waitFor([&] { return player.GetCurrentPos() >= 500; }, 20000));

        server.end(SIGKILL);
        ASSERT_TRUE(waitFor([&] { return !s.songProblem.isEmpty(); }, 20000));
        EXPECT_EQ(names(lists.playList()), QStringLiteral("abc"));
        EXPECT_EQ(lists.currentSongRow(), 0);
        EXPECT_EQ(lists.selectedPlayListRow(), 0);
        EXPECT_EQ(lists.history().size(), 1);
        EXPECT_EQ(lists.available().count(), 300);
        EXPECT_EQ(player.GetPlayerMode(), MPD_MODE_STOPPED);
        const qint32 kept = player.GetCurrentPos();
        EXPECT_GE(kept, 500);
        EXPECT_LT(kept, player.StreamLength());
        EXPECT_EQ(s.scrollPosition, kept);
        EXPECT_TRUE(s.songProblem.startsWith(QStringLiteral("no sound output: the sound server")))
            << s.songProblem.toStdString();
        EXPECT_FALSE(s.stopEnabled || s.pauseEnabled);
        EXPECT_TRUE(s.playEnabled && s.songEnabled);

        // Play while it is gone: one try of this song, and the queue stays as it was.
        controller.play();
        EXPECT_TRUE(s.songProblem.startsWith(QStringLiteral("no sound output: ")))
            << s.songProblem.toStdString();
        EXPECT_FALSE(s.stopEnabled || s.pauseEnabled);
        EXPECT_EQ(names(lists.playList()), QStringLiteral("abc"));
        EXPECT_EQ(lists.currentSongRow(), 0);
        EXPECT_EQ(lists.history().size(), 1);

        ASSERT_TRUE(server.restart());
        controller.play();
        ASSERT_TRUE(s.stopEnabled) << s.songProblem.toStdString();
        EXPECT_TRUE(s.songProblem.isEmpty());
        EXPECT_GE(player.GetCurrentPos(), kept - 1) << "goes on from where it stopped";
        EXPECT_TRUE(waitFor([&] { return player.GetCurrentPos() >= kept + 500; }, 20000))
            << "decoding goes on";
        EXPECT_EQ(player.GetPlayerMode(), MPD_MODE_PLAYING);
        EXPECT_EQ(lists.currentSongRow(), 0);
        EXPECT_EQ(lists.history().size(), 1) << "the same song, not counted again";
        EXPECT_EQ(prompts.count(), 0);
        controller.stop();
    }
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    qputenv("PULSE_SERVER", shared);
}
