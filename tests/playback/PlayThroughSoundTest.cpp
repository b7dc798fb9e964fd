// The play list plays through by itself: the real decoder library, the private sound server and
// ~1 s songs.
#include "ScriptedPrompts.h"
#include "SoundServer.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "player/RandomSource.h"
#include "songs/SongLists.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(VPLINQ_FIXTURES "/playback/") + QLatin1String(name);
}

// The controller is built from the four members above it, so it must stay declared after them; it
// is then also destroyed before them.
struct PlayThrough
{
    explicit PlayThrough(int pollMs = 100)
    {
        player.SetPathToDLL(QStringLiteral(VPLINQ_BIN_DIR));
        player.SetTimerFreq(pollMs);
        player.SetUseTimer(true);
        player.LoadDecoder();
        controller.setPeakInterval(50);
        // A failure inside a timer tick arrives as a signal and not as an exception the test could
        // catch, so it is collected here and checked once the songs are over.
        QObject::connect(&player, &TMPEGPlayer::TimerTickFailed,
                         [this](const QString &m, int) { failures << m; });
    }
    ~PlayThrough()
    {
        // Close() can throw TMPEGError, and an exception that leaves a destructor ends the whole
        // test program. Closing here also happens while the controller and the lists still exist.
        try {
            player.Close();
        } catch (const TMPEGError &) {
        }
    }
    QString historyNames() const
    {
        QString s;
        // The file name is cut from the path and then the part between its first two dashes:
        // ".../song-a-1s.mp3" gives "song-a-1s.mp3" and then "a". A name without dashes, such as
        // notes.txt, adds nothing to the string.
        for (const QString &f : lists.history())
            s += f.section(QLatin1Char('/'), -1).section(QLatin1Char('-'), 1, 1);
        return s;
    }

    ScriptedPrompts prompts;
    SongLists lists;
    TMPEGPlayer player;
    RandomSource random;
    PlaybackController controller{lists, player, prompts, random};
    QStringList failures;
};

} // namespace

TEST(PlayThroughSound, ThreeSongsPlayInOrderAndThePlayListEndsEmpty)
{
    REQUIRE_SOUND_SERVER();
    PlayThrough t;
    t.controller.setRandom(false);
    for (const char *name : {"song-a-1s.mp3", "song-b-1s.mp3", "song-c-1s.mp3"})
        t.lists.playList().append(QString::fromLatin1(name).left(6), fixture(name));
    t.lists.selectInPlayList(0);
    bool sawPosition = false, sawLevel = false;
    // The panel is cleared when the last song ends, so what it showed in between has to be caught
    // as it changes. The |= keeps a flag set once any one state had both labels right, or a level
    // above zero.
    QObject::connect(&t.controller, &PlaybackController::stateChanged, [&] {
        sawPosition |= t.controller.state().labelNow == QLatin1String("00:00") &&
                       t.controller.state().labelTotal == QLatin1String("00:01");
        sawLevel |= t.controller.state().peakLeft.position > 0;
    });
    t.controller.play();
    // The history is checked before any waiting: play() has started the song by the time it
    // returns.
    ASSERT_EQ(t.historyNames(), QStringLiteral("a"));
    // An empty list alone is not enough to wait for; Stop going off as well shows that nothing
    // plays on after the last removal.
    EXPECT_TRUE(waitFor(
        [&] { return t.lists.playList().isEmpty() && !t.controller.state().stopEnabled; }, 12000));
    EXPECT_EQ(t.historyNames(), QStringLiteral("abc"));
    EXPECT_EQ(t.lists.currentSong(), NoSong);
    EXPECT_FALSE(t.controller.state().songEnabled);
    EXPECT_FALSE(t.controller.peakTimer().isActive());
    EXPECT_TRUE(sawPosition);
    EXPECT_TRUE(sawLevel) << "the meter followed the songs";
    EXPECT_TRUE(t.failures.isEmpty()) << t.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t.prompts.count(), 0);
}

// The next song starts when the library reports the end, not at the next poll tick: with a
// poll of an hour the queue still plays through.
TEST(PlayThroughSound, TheNextSongDoesNotWaitForThePoll)
{
    REQUIRE_SOUND_SERVER();
    // The wait below ends after 20 s, long before the first tick of this poll, so no tick can be
    // what moves the queue on.
    PlayThrough t(3'600'000);
    t.controller.setRandom(false);
    for (const char *name : {"song-a-1s.mp3", "song-b-1s.mp3", "song-c-1s.mp3"})
        t.lists.playList().append(QString::fromLatin1(name).left(6), fixture(name));
    t.lists.selectInPlayList(0);
    t.controller.play();
    EXPECT_TRUE(waitFor(
        [&] { return t.lists.playList().isEmpty() && !t.controller.state().stopEnabled; }, 20000))
        << t.historyNames().toStdString();
    EXPECT_EQ(t.historyNames(), QStringLiteral("abc"));
    EXPECT_TRUE(t.failures.isEmpty());
}

TEST(PlayThroughSound, WithAutorandomPlayingGoesOnFromTheAvailableSongs)
{
    REQUIRE_SOUND_SERVER();
    PlayThrough t;
    t.lists.available().append(QStringLiteral("b"), fixture("song-b-1s.mp3"));
    t.lists.available().append(QStringLiteral("c"), fixture("song-c-1s.mp3"));
    t.lists.playList().append(QStringLiteral("a"), fixture("song-a-1s.mp3"));
    t.lists.selectInPlayList(0);
    t.controller.play();
    // With Autorandom the queue never runs dry, so the test waits for a number of started songs
    // instead of an empty list. More than three may have started by then, hence the >= and the
    // loop over the whole string.
    EXPECT_TRUE(waitFor([&] { return t.lists.history().size() >= 3; }, 12000));
    const QString played = t.historyNames();
    ASSERT_GE(played.size(), 3);
    EXPECT_EQ(played.at(0), QLatin1Char('a'));
    for (int i = 1; i < played.size(); ++i)
        EXPECT_TRUE(played.at(i) == QLatin1Char('b') || played.at(i) == QLatin1Char('c'))
            << played.toStdString();
    EXPECT_EQ(t.lists.available().count(), 2) << "taking over copies the song";
    EXPECT_LE(t.lists.playList().count(), 1) << "each played song is removed";
    // Without this the controller would go on drawing songs.
    t.controller.stop();
    EXPECT_FALSE(t.controller.state().songEnabled);
}

TEST(PlayThroughSound, ANonAudioFileIsPassedOverAndTheStreamNamesTheSong)
{
    REQUIRE_SOUND_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An MPEG audio frame starts with a byte of 0xFF, and a file of nothing but 'x' has none.
    file.write(QByteArray(4096, 'x'));
    file.close();

    PlayThrough t;
    t.controller.setRandom(false);
    t.lists.playList().append(QStringLiteral("a"), fixture("song-a-1s.mp3"));
    t.lists.playList().append(QStringLiteral("notes"), notes);
    t.lists.playList().append(QStringLiteral("b"), fixture("song-b-1s.mp3"));
    t.lists.selectInPlayList(0);
    t.controller.play();
    QString inputs;
    // The stream exists in the server only while the song sounds, so the listing is fetched again
    // on every try. The last listing stays in inputs for the failure message.
    EXPECT_TRUE(waitFor(
        [&] {
            return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}, &inputs) &&
                   inputs.contains(QStringLiteral("\"VPlinq - song-a-1s\""));
        },
        12000))
        << inputs.toStdString();
    EXPECT_TRUE(waitFor([&] { return t.historyNames().endsWith(QLatin1Char('b')); }, 12000))
        << t.historyNames().toStdString();
    // The entries are song a, notes.txt and song b. The text file is counted here although
    // historyNames() shows no letter for it.
    EXPECT_EQ(t.lists.history().size(), 3) << "the file was tried once";
    EXPECT_TRUE(waitFor(
        [&] { return t.lists.playList().isEmpty() && !t.controller.state().stopEnabled; }, 12000));
    EXPECT_EQ(t.prompts.count(), 0);
}
