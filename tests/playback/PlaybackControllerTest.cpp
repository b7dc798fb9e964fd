/*
 * Drives PlaybackController command by command against a fake decoder library, and compares the
 * panel state, the song lists and the recorded library calls with what is expected. The tests that
 * play songs build a fresh PlaybackRig, fill its lists with one-letter songs, select a row and
 * give a command. Time does not pass by itself: a test sets the position or mode in the fake and
 * calls TimerTick(), or ends the song with endSong(). A failure is armed with failNext() just
 * before the command that should meet it, and the call record is cleared with reset() where older
 * calls would blur the check.
 */
#include "PlaybackRig.h"
#include "player/PeakSource.h"

#include <QSignalSpy>

#include <set>

namespace {

// Compares whole recorded calls, arguments included, so "Play(0,0,ptr)" does not match a start at
// 63500. Any call since the last reset() counts, not just those of the latest command.
bool called(const PlaybackRig &r, const QString &call)
{
    return r.fake.calls().contains(call);
}

} // namespace

// Milliseconds are cut to whole seconds, not rounded: 59'999 is still 00:59. Minutes are not
// carried into hours, so 3725 s reads 62:05, and two digits are a minimum, as 125:00 shows.
TEST(PlaybackText, TimeTextShowsMinutesAndSecondsWithTwoDigitsEach)
{
    const struct
    {
        qint64 ms;
        const char *text;
    } cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {59'999, "00:59"},
        {60'000, "01:00"},
        {187'000, "03:07"},
        {(62 * 60 + 5) * 1000, "62:05"},
        {125 * 60'000, "125:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaybackController::timeText(c.ms), QLatin1String(c.text)) << c.ms;
}

// Halves go to the even neighbour: 1/200 is 0.5 % and gives 0, 3/200 is 1.5 % and gives 2, 5/200
// is 2.5 % and gives 2, 7/200 is 3.5 % and gives 4. A maximum of 0, as before a length is known,
// must give 0% and not divide.
TEST(PlaybackText, PercentRoundsHalvesToEven)
{
    const struct
    {
        qint64 pos, max;
        const char *text;
    } cases[] = {
        {0, 0, "0%"},
        {5, 0, "0%"},
        {0, 1000, "0%"},
        {1000, 1000, "100%"},
        {1, 200, "0%"},
        {3, 200, "2%"},
        {5, 200, "2%"},
        {7, 200, "4%"},
        {1, 3, "33%"},
        {2, 3, "67%"},
        {999, 1000, "100%"},
        {994, 1000, "99%"},
        {3'000'000, 4'000'000, "75%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaybackController::percentText(c.pos, c.max), QLatin1String(c.text))
            << c.pos << "/" << c.max;
}

TEST(PlaybackPlay, WithNothingSelectedStartsNothingAndStopAndPauseStayOff)
{
    PlaybackRig r;
    // Filling the list selects nothing, which is the case under test.
    r.playList("AB");
    r.controller->play();
    EXPECT_FALSE(r.state().stopEnabled);
    EXPECT_FALSE(r.state().pauseEnabled);
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_TRUE(r.lists.history().isEmpty());
    // The player is asked for its mode and then left alone: nothing is opened, stopped or closed.
    EXPECT_EQ(r.fake.calls(), QStringList{QStringLiteral("GetPlayerMode()")});
    EXPECT_EQ(r.state().labelNow, QStringLiteral("-"));
}

TEST(PlaybackPlay, StartsTheSelectedEntryAndFillsThePanel)
{
    PlaybackRig r;
    // 187'500 ms are 187 whole seconds, shown as 03:07, while the bar keeps the full milliseconds
    // as its maximum.
    r.fake.setLength(187'500);
    r.lists.playList().append(QStringLiteral("Simon & Garfunkel"), r.file(QStringLiteral("S")));
    r.select(0);
    // The spy is set up after the lists are filled and the row is selected, so that it counts only
    // the notices of play() itself.
    QSignalSpy changed(r.controller.get(), &PlaybackController::stateChanged);
    r.controller->play();

    EXPECT_EQ(r.currentName(), QStringLiteral("Simon & Garfunkel"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("S"));
    EXPECT_EQ(r.player.StreamName(), r.lists.playList().at(0).fileName);
    EXPECT_TRUE(called(r, QStringLiteral("Play(0,0,ptr)")));
    const PlayerPanelState &s = r.state();
    // Qt takes a single & in a button's text as the mark of a shortcut key, so the caption needs
    // it doubled. The hint keeps the name as it is.
    EXPECT_EQ(s.songCaption, QStringLiteral("Simon && Garfunkel"));
    EXPECT_EQ(s.songHint, QStringLiteral("Simon & Garfunkel"));
    EXPECT_TRUE(s.songEnabled);
    EXPECT_EQ(s.labelInfo, QStringLiteral("128 KB / 44100 Hz"));
    EXPECT_EQ(s.labelTotal, QStringLiteral("03:07"));
    EXPECT_EQ(s.scrollMaximum, 187'500);
    EXPECT_EQ(s.scrollPosition, 0);
    EXPECT_TRUE(s.stopEnabled && s.pauseEnabled && s.playEnabled);
    EXPECT_EQ(changed.count(), 1) << "one notice per command";
}

TEST(PlaybackPlay, WhilePlayingStopsClosesAndStartsTheSelectedEntryFromItsStart)
{
    PlaybackRig r;
    r.playList("AB");
    r.playRow(0);
    r.fake.reset();
    // The mode is set by hand after the reset, so that play() finds a song playing and has to end
    // it first.
    r.fake.setMode(MPD_MODE_PLAYING);
    r.playRow(1);
    const QStringList calls = r.fake.calls();
    ASSERT_GE(calls.size(), 4);
    // The order matters: the running song is stopped and its stream closed before the next file is
    // opened. Only the first three calls are compared, as the opening that follows may take
    // several.
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"GetPlayerMode()", "Stop()", "Close()"}));
    EXPECT_TRUE(calls.contains(QStringLiteral("Play(0,0,ptr)"))) << "a fresh start, no Restart";
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("AB"));
}

TEST(PlaybackPlay, WhilePausedResumesAndKeepsTheSong)
{
    PlaybackRig r;
    r.playList("AB");
    r.playRow(0);
    r.controller->pause();
    ASSERT_TRUE(r.player.Paused());
    EXPECT_FALSE(r.state().pauseEnabled);
    EXPECT_TRUE(r.state().stopEnabled);
    // Selecting B before the resume tells the two meanings of Play apart: while paused it ignores
    // the selection and goes on with A.
    r.select(1);
    r.fake.reset();
    r.controller->play();
    // The pause is lifted by this one call. The player is not even asked for its mode, so the stop
    // and close path of a playing song cannot be entered.
    EXPECT_EQ(r.fake.calls(), QStringList{QStringLiteral("Pause(1)")});
    EXPECT_FALSE(r.player.Paused());
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("A"));
}

// pauseEnabled goes off while the song is paused, yet pause() called again still resumes. The flag
// describes the button and does not guard the command.
TEST(PlaybackPlay, PauseTogglesAndThePauseButtonFollows)
{
    PlaybackRig r;
    r.playList("A");
    r.playRow(0);
    r.controller->pause();
    EXPECT_TRUE(r.player.Paused());
    EXPECT_FALSE(r.state().pauseEnabled);
    r.controller->pause();
    EXPECT_FALSE(r.player.Paused());
    EXPECT_TRUE(r.state().pauseEnabled);
}

TEST(PlaybackPlay, AMissingFileIsNotPlayedButBecomesTheCurrentSong)
{
    PlaybackRig r;
    r.lists.playList().append(QStringLiteral("Gone"), r.dir.filePath(QStringLiteral("gone.mp3")));
    r.select(0);
    r.controller->play();
    // The song becomes current before its file is found missing, whereas the history takes only a
    // song that was started. The two can therefore differ after a failed start.
    EXPECT_EQ(r.currentName(), QStringLiteral("Gone"));
    EXPECT_TRUE(r.lists.history().isEmpty());
    EXPECT_FALSE(called(r, QStringLiteral("Play(0,0,ptr)")));
    EXPECT_FALSE(r.state().stopEnabled || r.state().pauseEnabled);
    EXPECT_FALSE(r.state().songEnabled);
    EXPECT_EQ(r.state().songProblem, QStringLiteral("file not found"));
}

TEST(PlaybackPlay, WithoutTheLibraryEndsSilentlyAtThePlayersFirstCall)
{
    PlaybackRig r(7, /*load=*/false);
    r.playList("A");
    r.select(0);
    r.controller->play();
    EXPECT_FALSE(r.state().stopEnabled || r.state().pauseEnabled);
    EXPECT_TRUE(r.state().playEnabled);
    EXPECT_EQ(r.state().songProblem, QStringLiteral("MPEG library not loaded"));
    // Unlike with a missing file, no song becomes current: asking the player for its mode comes
    // first, and without the library that already fails.
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_TRUE(r.lists.history().isEmpty());
    EXPECT_EQ(r.prompts.count(), 0);
}

// No message box, but the buttons show that nothing plays and the song line says why, until a
// song starts.
TEST(PlaybackPlay, AStartThatFailsSaysWhyAndLeavesStopAndPauseOff)
{
    // The problem text depends on the code: an input error gets a wording of its own, an output
    // error gets the library's text behind "no sound output: ", and an internal error shows the
    // library's text alone.
    const struct
    {
        const char *call;
        int code;
        const char *problem;
    } cases[] = {
        {"Open", MPD_ERR_INPUT, "not MPEG audio"},
        {"Play", MPD_ERR_OUTPUT, "no sound output: Output device failure"},
        {"Play", MPD_ERR_INTERNAL, "Internal decoder error"},
    };
    for (const auto &c : cases) {
        PlaybackRig r;
        r.playList("AB");
        // B plays first so that the panel holds its caption, length and buttons. Without that, the
        // checks that nothing of B is left would pass on an empty panel.
        r.playRow(1);
        ASSERT_TRUE(r.state().songEnabled);
        // Armed only after B has started, so that the failure hits the start of A.
        r.fake.failNext(c.call, c.code);
        r.playRow(0);
        const PlayerPanelState &s = r.state();
        EXPECT_EQ(r.prompts.count(), 0) << c.problem;
        EXPECT_EQ(r.currentName(), QStringLiteral("A")) << c.problem;
        EXPECT_FALSE(s.stopEnabled || s.pauseEnabled || s.songEnabled) << c.problem;
        EXPECT_TRUE(s.playEnabled) << c.problem;
        EXPECT_EQ(s.songProblem, QLatin1String(c.problem));
        EXPECT_EQ(s.songHint, QStringLiteral("A")) << "the line names the song that did not start";
        EXPECT_EQ(s.labelTotal, QStringLiteral("-")) << "nothing of B is left";
        EXPECT_EQ(r.player.StartPos(), 0);

        // failNext() spoils a single call, so the same entry starts now. This shows that a failed
        // start leaves nothing behind that blocks the next one, and that the problem text is
        // cleared.
        r.playRow(0);
        EXPECT_TRUE(r.state().songEnabled && r.state().stopEnabled) << c.problem;
        EXPECT_TRUE(r.state().songProblem.isEmpty()) << c.problem;
    }
}

TEST(PlaybackProtection, AProtectedCommandShowsTheMessageAndChangesNothing)
{
    for (const auto action :
         {Protection::Action::Play, Protection::Action::Stop, Protection::Action::Next,
          Protection::Action::Back, Protection::Action::Pause}) {
        PlaybackRig r;
        r.playList("AB");
        r.playRow(0);
        // This has to be a copy. A reference to the controller's state would follow each change,
        // and the comparison below would always hold.
        const PlayerPanelState before = r.state();
        r.protection.setActive(true);
        // The set is emptied first so that the tested action is the only protected one; otherwise
        // another protected command could be what brings up the message.
        r.protection.setProtectedSet({});
        r.protection.setProtected(action, true);
        r.prompts.answer(Prompts::Ok);
        // Starting the song has filled the record. Emptied here, it shows whether the refused
        // command reached the library at all.
        r.fake.reset();
        switch (action) {
        case Protection::Action::Play:
            r.controller->play();
            break;
        case Protection::Action::Stop:
            r.controller->stop();
            break;
        case Protection::Action::Next:
            r.controller->next();
            break;
        case Protection::Action::Back:
            r.controller->back();
            break;
        // Pause is the one action of the list that is left for the default branch.
        default:
            r.controller->pause();
            break;
        }
        ASSERT_EQ(r.prompts.count(), 1) << int(action);
        EXPECT_EQ(r.prompts.last().title, QStringLiteral("Not allowed..."));
        EXPECT_TRUE(r.fake.calls().isEmpty()) << int(action);
        // Comparing the whole state also catches a change in a field that no other check here
        // names.
        EXPECT_EQ(r.state(), before);
        EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    }
}

TEST(PlaybackStop, ClearsThePanelAndTheCurrentSong)
{
    PlaybackRig r;
    r.fake.setLength(5000);
    r.playList("AB");
    r.playRow(0);
    r.fake.setPosition(1200);
    // The position reaches the panel with a tick: 1200 ms become 00:01. The panel then has
    // something to lose, so the dashes after Stop are not just its initial values.
    r.player.TimerTick();
    ASSERT_EQ(r.state().labelNow, QStringLiteral("00:01"));
    r.controller->stop();
    const PlayerPanelState &s = r.state();
    EXPECT_FALSE(s.stopEnabled || s.pauseEnabled || s.songEnabled);
    EXPECT_TRUE(s.playEnabled);
    EXPECT_TRUE(s.songCaption.isEmpty() && s.songHint.isEmpty());
    for (const QString &l : {s.labelNow, s.labelRem, s.labelTotal, s.labelInfo})
        EXPECT_EQ(l, QStringLiteral("-"));
    EXPECT_EQ(s.scrollPosition, 0);
    EXPECT_EQ(s.scrollPosLabel, QStringLiteral("0%"));
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_TRUE(r.player.StreamName().isEmpty());
    EXPECT_TRUE(called(r, QStringLiteral("Close()")));

    // With the play list emptied, Stop leaves Play disabled.
    r.lists.playList().clear();
    // Nothing is current by now, so this also covers Stop with no song to stop.
    r.controller->stop();
    EXPECT_FALSE(r.state().playEnabled);
}

TEST(PlaybackStop, RemovingTheCurrentSongStopsFirstAnotherEntryDoesNot)
{
    PlaybackRig r;
    r.playList("ABC");
    r.playRow(1);
    // The selection, not the current song, says what is removed. C is selected while B plays, so B
    // goes on.
    r.select(2);
    r.lists.removeSelectedFromPlayList();
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_TRUE(r.state().songEnabled);
    r.select(0);
    // Now the selected entry is also the current one, and its removal has to end playback. From A
    // and B only B is left.
    r.playRow(0);
    r.lists.removeSelectedFromPlayList();
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_FALSE(r.state().songEnabled);
    EXPECT_TRUE(r.player.StreamName().isEmpty());
    EXPECT_EQ(r.playListNames(), QStringLiteral("B"));
}

// Back follows the order of the play list, not that of listening: A and then C were played, but
// from C it goes to B, the row above. The history grows from AC to ACB and nothing is taken off
// it.
TEST(PlaybackBack, APreviousEntryIsSelectedAndPlayed)
{
    PlaybackRig r;
    r.playList("ABC");
    r.playRow(0);
    r.playRow(2);
    r.controller->back();
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("ACB")) << "only Play's own append";
    EXPECT_EQ(r.playListNames(), QStringLiteral("ABC"));
}

TEST(PlaybackBack, FromTheFirstEntryGoesBackThroughTheHistory)
{
    PlaybackRig r;
    r.available("A");
    r.playList("B");
    // Above the first row there is nothing to go back to, so the history is used. It holds file
    // paths, and A has to be among them before B starts.
    r.lists.history().append(r.lists.available().at(0).fileName); // A played before
    r.playRow(0);                                                 // B plays
    ASSERT_EQ(r.historyNames(), QStringLiteral("AB"));
    r.controller->back();
    EXPECT_EQ(r.playListNames(), QStringLiteral("A")) << "B removed after Back";
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    EXPECT_EQ(r.selectedName(), QStringLiteral("A"));
    // Going back does not lengthen the trail: AB becomes A, not ABA. Repeated use of Back
    // therefore reaches older songs instead of swapping between the last two.
    EXPECT_EQ(r.historyNames(), QStringLiteral("A"));
    EXPECT_TRUE(r.state().songEnabled);
}

TEST(PlaybackBack, WithoutRemoveAfterBackTheCurrentSongStays)
{
    PlaybackRig r;
    PlaybackController::Options o;
    o.removeAfterBack = false;
    r.controller->setOptions(o);
    r.playList("AB");
    r.playRow(0);
    r.playRow(1);
    // B stays the current song, but the selection moves to the first row, and it is the selection
    // that Back starts from. From B's own row it would simply have gone up to A without touching
    // the history.
    r.select(0);
    r.controller->back();
    EXPECT_EQ(r.playListNames(), QStringLiteral("AAB"));
    EXPECT_EQ(r.selectedName(), QStringLiteral("A"));
    // The list now has two entries named A, so only the row shows that the new one at the top is
    // playing.
    EXPECT_EQ(r.lists.currentSongRow(), 0);
    EXPECT_EQ(r.historyNames(), QStringLiteral("A"));
}

TEST(PlaybackBack, DoesNothingWithoutHistoryOrWhenTheFileIsGone)
{
    PlaybackRig r;
    r.playList("A");
    r.playRow(0);
    r.fake.reset();
    // The history holds just A, the song that is playing, so there is no earlier one to return to
    // and the library is not called.
    r.controller->back();
    EXPECT_TRUE(r.fake.calls().isEmpty());
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));

    r.lists.history().prepend(r.dir.filePath(QStringLiteral("gone.mp3")));
    r.controller->back();
    EXPECT_EQ(r.playListNames(), QStringLiteral("A"));
    EXPECT_EQ(r.currentName(), QStringLiteral("A")) << "still playing";
    // The step back failed but still used up an entry: there were two after the prepend and there
    // is one now. An entry whose file is gone thus cannot block Back for good.
    EXPECT_EQ(r.lists.history().size(), 1);
}

TEST(PlaybackNext, PlaysTheFollowingEntry)
{
    PlaybackRig r;
    r.playList("ABC");
    r.playRow(0);
    r.controller->next();
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("AB"));
    r.controller->next();
    r.controller->next(); // the last of several: nothing happens
    EXPECT_EQ(r.currentName(), QStringLiteral("C"));
    // Songs passed with Next stay in the list, although Autoremove is on by default. It takes away
    // songs that ended, not those that were skipped.
    EXPECT_EQ(r.playListNames(), QStringLiteral("ABC"));
}

// With a single entry there is no following row. Next then removes the entry and goes on as at the
// end of a song, so an empty list leads to a draw.
TEST(PlaybackNext, OnTheOnlyEntryRemovesItAndDrawsFromTheAvailableSongs)
{
    PlaybackRig r;
    r.available("XY");
    r.playList("A");
    r.playRow(0);
    r.controller->next();
    ASSERT_EQ(r.lists.playList().count(), 1);
    const QString drawn = r.playListNames();
    EXPECT_TRUE(drawn == QLatin1String("X") || drawn == QLatin1String("Y"));
    EXPECT_EQ(r.currentName(), drawn) << "Autostart plays the drawn song";
    EXPECT_EQ(r.historyNames(), QStringLiteral("A") + drawn);
    // The drawn song is also selected in the available list.
    EXPECT_EQ(r.lists.selectedAvailableRows().size(), 1);
}

TEST(PlaybackNext, WithAnEmptyPlayListActsLikeTheEndOfASong)
{
    PlaybackRig r;
    r.available("X");
    // No song has been played or selected here; Next alone has to draw X, add it to the play list
    // and start it.
    r.controller->next();
    EXPECT_EQ(r.playListNames(), QStringLiteral("X"));
    EXPECT_EQ(r.currentName(), QStringLiteral("X"));
    EXPECT_TRUE(r.state().songEnabled);
}

TEST(PlaybackEnd, GoesOnWithTheNextEntryAndRemovesThePlayedOne)
{
    PlaybackRig r;
    // The rig starts with random play on. It is switched off wherever a test relies on the order
    // of the list.
    r.controller->setRandom(false);
    r.playList("ABC");
    r.playRow(0);
    r.endSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("BC"));
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    r.endSong();
    // The first of these two ends B and starts C, the second ends C. There are no available songs,
    // so Autorandom has nothing to draw and the list stays empty.
    r.endSong();
    EXPECT_TRUE(r.lists.playList().isEmpty());
    EXPECT_EQ(r.historyNames(), QStringLiteral("ABC"));
    const PlayerPanelState &s = r.state();
    EXPECT_FALSE(s.stopEnabled || s.pauseEnabled || s.songEnabled);
    EXPECT_FALSE(s.playEnabled) << "the list-change rule after the last removal";
    EXPECT_EQ(s.labelNow, QStringLiteral("-"));
    EXPECT_EQ(r.lists.currentSong(), NoSong);
}

TEST(PlaybackEnd, TheLastEntrySelectsTheOneBeforeItThenIsRemoved)
{
    PlaybackRig r;
    r.controller->setRandom(false);
    PlaybackController::Options o;
    o.autostart = false;
    r.controller->setOptions(o);
    r.playList("ABC");
    // C is the last row, so nothing follows it. The selection moves up to B, and only then is C
    // removed, which leaves a valid selection.
    r.playRow(2);
    r.endSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("AB"));
    EXPECT_EQ(r.selectedName(), QStringLiteral("B"));
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_EQ(r.historyNames(), QStringLiteral("C")) << "Autostart off: nothing started";
    EXPECT_TRUE(r.player.StreamName().isEmpty());
}

TEST(PlaybackEnd, WithoutAutoremoveTheSongStaysAndTheNextOnePlays)
{
    PlaybackRig r;
    r.controller->setRandom(false);
    PlaybackController::Options o;
    // With removal off, going on to B depends on the selection moving down a row and not on A
    // disappearing from above it.
    o.autoremove = false;
    r.controller->setOptions(o);
    r.playList("AB");
    r.playRow(0);
    r.endSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("AB"));
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
}

TEST(PlaybackEnd, RandomWithTwoEntriesAlwaysPicksTheOther)
{
    // The draw leaves out the current entry, so with two entries one candidate remains, whatever
    // the seed. Autoremove is off to keep both in the list through all four ends.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        PlaybackRig r(seed);
        PlaybackController::Options o;
        o.autoremove = false;
        r.controller->setOptions(o);
        r.playList("AB");
        r.playRow(0);
        for (int i = 0; i < 4; ++i) {
            const QString before = r.currentName();
            r.endSong();
            EXPECT_NE(r.currentName(), before) << "seed " << seed;
            EXPECT_FALSE(r.currentName().isEmpty());
        }
    }
}

TEST(PlaybackEnd, RandomNeverRepeatsTheCurrentEntryAndReachesEveryOther)
{
    std::set<QString> picked;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        PlaybackRig r(seed);
        PlaybackController::Options o;
        o.autoremove = false;
        // Without Autostart the drawn entry is only selected, so the pick is read from the
        // selection and no song has to start.
        o.autostart = false;
        r.controller->setOptions(o);
        r.playList("ABCD");
        r.playRow(1);
        r.endSong();
        EXPECT_NE(r.selectedName(), QStringLiteral("B"));
        picked.insert(r.selectedName());
    }
    // The current entry sits in the middle, at row 1, so the draw has to skip over it and still
    // reach both ends of the list. An index that is off by one would lose A or D, or bring up B.
    EXPECT_EQ(picked, (std::set<QString>{"A", "C", "D"}));
}

TEST(PlaybackEnd, AutorandomCanDrawEveryAvailableSongTheLastOneToo)
{
    std::set<QString> drawn;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        PlaybackRig r(seed);
        r.available("XYZ");
        r.playList("A");
        r.playRow(0);
        r.endSong();
        // The only entry ended and was removed, so the one song now in the list is the drawn one.
        ASSERT_EQ(r.lists.playList().count(), 1);
        drawn.insert(r.playListNames());
        EXPECT_EQ(r.currentName(), r.playListNames());
    }
    // Z is the case to watch: a range that stops one short would never draw the last available
    // song.
    EXPECT_EQ(drawn, (std::set<QString>{"X", "Y", "Z"}));
}

TEST(PlaybackEnd, AutorandomOffOrNoAvailableSongsLeavesThePlayListEmpty)
{
    // Two reasons for the same result: first X is available but Autorandom is off, then Autorandom
    // is on but there is nothing to draw from.
    for (const bool autorandom : {false, true}) {
        PlaybackRig r;
        PlaybackController::Options o;
        o.autorandom = autorandom;
        r.controller->setOptions(o);
        if (!autorandom)
            r.available("X");
        r.playList("A");
        r.playRow(0);
        r.endSong();
        EXPECT_TRUE(r.lists.playList().isEmpty());
        EXPECT_EQ(r.lists.currentSong(), NoSong);
        EXPECT_TRUE(r.lists.selectedAvailableRows().isEmpty());
    }
}

TEST(PlaybackEnd, AHeldEndOfSongWaitsForTheLastRelease)
{
    PlaybackRig r;
    r.available("XY");
    // Y is selected by hand because a draw selects the song it takes. As long as this selection is
    // unchanged and A is still listed, nothing has been drawn.
    r.lists.availableSelection().select(r.lists.available().index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    r.playList("A");
    r.playRow(0);
    r.controller->holdEndOfSong();
    // Holds are counted, so two of them need two releases. The end of A arrives in between, is
    // remembered, and is acted on once when the count is back at zero.
    r.controller->holdEndOfSong();
    r.endSong();
    r.controller->releaseEndOfSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("A")) << "held while a hold remains";
    EXPECT_EQ(r.lists.selectedAvailableRows(), QList<int>{1});
    r.controller->releaseEndOfSong();
    ASSERT_EQ(r.lists.playList().count(), 1);
    EXPECT_NE(r.playListNames(), QStringLiteral("A")) << "Autorandom drew a song at the release";
    EXPECT_EQ(r.historyNames(), QStringLiteral("A") + r.playListNames());
    r.controller->releaseEndOfSong(); // unbalanced: nothing happens
    EXPECT_EQ(r.lists.playList().count(), 1);
}

TEST(PlaybackEnd, ASingleEntryWithoutAutoremovePlaysAgain)
{
    // Random play is on here. Its rule of never picking the current entry must give way when there
    // is no other, or a list of one song would fall silent.
    PlaybackRig r;
    PlaybackController::Options o;
    o.autoremove = false;
    r.controller->setOptions(o);
    r.playList("A");
    r.playRow(0);
    r.endSong();
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    // Each start counts, so the repeated song is in the history twice.
    EXPECT_EQ(r.historyNames(), QStringLiteral("AA"));
}

// A song that fails to start in the continuation counts as one that ended at once.
TEST(PlaybackEnd, ASongThatFailsToStartIsPassedOver)
{
    for (const bool missing : {true, false}) {
        PlaybackRig r;
        r.controller->setRandom(false);
        r.playList("ABC");
        r.playRow(0);
        if (missing)
            ASSERT_TRUE(QFile::remove(r.lists.playList().at(1).fileName));
        else
            r.fake.failNext("Open", 2); // the library cannot read B as MPEG audio
        // A single end goes through three entries: A ended and is removed, B is tried, fails and
        // is removed as well, and C starts.
        r.endSong();
        EXPECT_EQ(r.playListNames(), QStringLiteral("C")) << missing;
        EXPECT_EQ(r.currentName(), QStringLiteral("C")) << missing;
        EXPECT_EQ(r.player.StreamName(), r.lists.playList().at(0).fileName) << missing;
        EXPECT_TRUE(r.state().songEnabled && r.state().stopEnabled);
        EXPECT_EQ(r.state().songHint, QStringLiteral("C"));
    }
}

TEST(PlaybackEnd, WhenNoSongStartsItStopsAfterOnePass)
{
    const struct
    {
        // Without Autoremove the list has to survive the failed pass unchanged, in either order of
        // play. With it, each entry that was tried is gone afterwards.
        bool autoremove, random;
        const char *left;
    } cases[] = {{false, false, "ABC"}, {false, true, "ABC"}, {true, false, ""}};
    for (const auto &c : cases) {
        PlaybackRig r;
        r.controller->setRandom(c.random);
        PlaybackController::Options o;
        o.autoremove = c.autoremove;
        r.controller->setOptions(o);
        r.playList("ABC");
        r.playRow(0);
        for (int row : {1, 2})
            ASSERT_TRUE(QFile::remove(r.lists.playList().at(row).fileName));
        // Without Autoremove A is still in the list after it ended and could be reached again, so
        // its file has to go too. With Autoremove it is removed at its end and cannot come up.
        if (!c.autoremove) {
            ASSERT_TRUE(QFile::remove(r.lists.playList().at(0).fileName));
        }
        // A has already been started once, so the count is taken here and compared after the end.
        // It must not grow.
        const auto plays = r.fake.calls().count(QStringLiteral("Play(0,0,ptr)"));
        // This call has to return. As no entry can start, a continuation that went round the list
        // without a limit would never come back.
        r.endSong();
        EXPECT_EQ(r.playListNames(), QLatin1String(c.left));
        EXPECT_EQ(r.lists.currentSong(), NoSong);
        EXPECT_EQ(r.fake.calls().count(QStringLiteral("Play(0,0,ptr)")), plays);
        const PlayerPanelState &s = r.state();
        EXPECT_FALSE(s.stopEnabled || s.pauseEnabled || s.songEnabled);
        EXPECT_TRUE(r.player.StreamName().isEmpty());
        EXPECT_EQ(r.historyNames(), QStringLiteral("A")) << "missing files never reach history";
    }
}

TEST(PlaybackEnd, AutorandomGivesUpWhenNoAvailableSongStarts)
{
    PlaybackRig r;
    r.available("XY");
    r.playList("A");
    r.playRow(0);
    for (int row : {0, 1})
        ASSERT_TRUE(QFile::remove(r.lists.available().at(row).fileName));
    // The files are gone but both names are still offered, so drawing could go on for ever; the
    // controller has to give up by itself.
    r.endSong();
    EXPECT_EQ(r.lists.currentSong(), NoSong);
    EXPECT_FALSE(r.state().stopEnabled);
    EXPECT_LE(r.lists.playList().count(), 1) << "each failed draw is removed again";
}

// No sound output is not the song's fault, and no other song would start either: the song that
// could not start stays current, is not counted as played, and nothing else is tried.
TEST(PlaybackEnd, WithoutSoundOutputTheNextSongStaysAndNothingMoreIsTried)
{
    PlaybackRig r;
    r.controller->setRandom(false);
    r.available("XYZ");
    r.playList("ABC");
    r.playRow(0);
    // Armed after A has started, so that it is the start of B that finds no output.
    r.fake.failNext("Play", MPD_ERR_OUTPUT);
    r.endSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("BC")) << "A ended and was removed";
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_EQ(r.selectedName(), QStringLiteral("B"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("A"));
    EXPECT_EQ(r.fake.calls().filter(QStringLiteral("Play(")).size(), 2) << "A, then B once";
    EXPECT_EQ(r.lists.available().count(), 3);
    // A reference, so the checks further down see the panel as it is after the next play().
    const PlayerPanelState &s = r.state();
    EXPECT_FALSE(s.stopEnabled || s.pauseEnabled || s.songEnabled);
    EXPECT_TRUE(s.playEnabled);
    EXPECT_TRUE(s.songProblem.startsWith(QStringLiteral("no sound output: ")));

    // The sound is back: Play starts B, which then ends as songs do.
    r.controller->play();
    EXPECT_EQ(r.historyNames(), QStringLiteral("AB"));
    EXPECT_TRUE(s.songEnabled && s.stopEnabled && s.songProblem.isEmpty());
    r.endSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("C"));
}

// The output goes away in the middle of B: B stops where it was heard and stays as it is; Play
// goes on from there.
TEST(PlaybackLost, TheSongStopsWhereItWasAndPlayGoesOnFromThere)
{
    PlaybackRig r;
    r.controller->setRandom(false);
    r.fake.setLength(180'000);
    r.available("XYZ");
    r.playList("ABC");
    // B is in the middle on purpose: the checks can then tell staying at B from going on to C or
    // starting over at A.
    r.playRow(1);
    r.fake.setPosition(63'500);
    ASSERT_TRUE(r.fake.setEnded(2));
    // The start of B is already in the record. Taking only the calls after this index leaves what
    // the tick itself did.
    const qsizetype before = r.fake.calls().size();
    r.player.TimerTick();
    const QStringList after = r.fake.calls().mid(before);

    EXPECT_EQ(r.playListNames(), QStringLiteral("ABC"));
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));
    EXPECT_EQ(r.selectedName(), QStringLiteral("B"));
    EXPECT_EQ(r.historyNames(), QStringLiteral("B"));
    EXPECT_TRUE(after.filter(QStringLiteral("Play(")).isEmpty()) << "nothing tried";
    // The open stream carries the position, so closing it here would lose the place from which
    // Play goes on.
    EXPECT_FALSE(after.contains(QStringLiteral("Close()"))) << "kept where it was";
    const PlayerPanelState &s = r.state();
    EXPECT_FALSE(s.stopEnabled || s.pauseEnabled);
    EXPECT_TRUE(s.playEnabled);
    // The song line stays on, unlike after a start that failed, because this song is still loaded
    // and has a place to go on from.
    EXPECT_TRUE(s.songEnabled);
    EXPECT_EQ(s.songHint, QStringLiteral("B"));
    EXPECT_EQ(s.scrollPosition, 63'500);
    // 63'500 ms are 63 whole seconds, so the label reads 01:03 while the bar keeps the exact
    // position.
    EXPECT_EQ(s.labelNow, QStringLiteral("01:03"));
    EXPECT_EQ(s.songProblem, QStringLiteral("no sound output: Output device failure"));
    EXPECT_EQ(r.prompts.count(), 0);

    // Still no sound: one try, the song stays where it was.
    r.fake.reset();
    r.fake.failNext("Play", MPD_ERR_OUTPUT);
    r.controller->play();
    // The first argument is the start position, and it is the place where the sound was lost.
    // Comparing with a list of one also proves that no second try was made.
    EXPECT_EQ(r.fake.calls().filter(QStringLiteral("Play(")),
              QStringList{QStringLiteral("Play(63500,0,ptr)")});
    EXPECT_EQ(s.scrollPosition, 63'500);
    EXPECT_TRUE(s.songEnabled && !s.stopEnabled);
    EXPECT_EQ(r.currentName(), QStringLiteral("B"));

    // Back: it goes on from there, and is the same song in the history.
    r.fake.reset();
    // Set again after the reset, so that the stream has its full length when it goes on.
    r.fake.setLength(180'000);
    r.controller->play();
    EXPECT_EQ(r.fake.calls().filter(QStringLiteral("Play(")),
              QStringList{QStringLiteral("Play(63500,0,ptr)")});
    EXPECT_TRUE(s.stopEnabled && s.pauseEnabled && s.songProblem.isEmpty());
    // Going on is not a new start, so the history stays B and does not become BB.
    EXPECT_EQ(r.historyNames(), QStringLiteral("B"));
    r.endSong();
    // After the interruption the end of B is an ordinary one: it is removed, and the following
    // entry plays, not the first.
    EXPECT_EQ(r.playListNames(), QStringLiteral("AC")) << "played to its end, B counts";
    EXPECT_EQ(r.currentName(), QStringLiteral("C"));
}

TEST(PlaybackLost, TheBarMovesThePlacePlayGoesOnFromAndStopForgetsIt)
{
    PlaybackRig r;
    r.fake.setLength(180'000);
    r.playList("AB");
    r.playRow(0);
    r.fake.setPosition(20'000);
    ASSERT_TRUE(r.fake.setEnded(2));
    r.player.TimerTick();
    ASSERT_FALSE(r.state().songProblem.isEmpty());
    r.fake.failNext("Play", MPD_ERR_OUTPUT);
    r.controller->scrollEnd(90'000);
    // The seek is made even though the song has stopped, since the bar is how a user picks another
    // place. The next Play starts at 90000 instead of 20000.
    EXPECT_TRUE(called(r, QStringLiteral("Seek(90000)")));
    EXPECT_EQ(r.prompts.count(), 0);
    r.controller->play();
    EXPECT_TRUE(called(r, QStringLiteral("Play(90000,0,ptr)")));

    r.controller->stop();
    EXPECT_TRUE(r.state().songProblem.isEmpty());
    EXPECT_FALSE(r.state().songEnabled);
    // The first start of A also left a Play(0,0,ptr) in the record. Without this reset the check
    // below would pass even if the old place were still remembered.
    r.fake.reset();
    r.playRow(0);
    EXPECT_TRUE(called(r, QStringLiteral("Play(0,0,ptr)")));
}

// A missing song that the user starts is not passed over as it would be at the end of another
// song: A stays in the list and current, and B is not tried.
TEST(PlaybackPlay, AUsersPlayOfAMissingSongFailsSilentlyAndStays)
{
    PlaybackRig r;
    r.playList("AB");
    ASSERT_TRUE(QFile::remove(r.lists.playList().at(0).fileName));
    r.playRow(0);
    EXPECT_EQ(r.currentName(), QStringLiteral("A"));
    EXPECT_EQ(r.playListNames(), QStringLiteral("AB"));
    EXPECT_FALSE(r.state().stopEnabled || r.state().pauseEnabled);
    EXPECT_TRUE(r.player.StreamName().isEmpty());
    EXPECT_TRUE(r.prompts.asked().isEmpty());
}

TEST(PlaybackTakeOver, AppendsSelectsAndPlaysOnlyWhenNothingPlays)
{
    PlaybackRig r;
    r.available("XYZ");
    r.playList("A");
    QSignalSpy scrolled(&r.lists, &SongLists::scrollPlayListTo);
    // Row 2 is selected before row 1, so "first" is shown to mean the topmost selected row, Y, and
    // not the one selected earliest.
    r.lists.availableSelection().select(r.lists.available().index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    r.lists.availableSelection().select(r.lists.available().index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    r.controller->takeOverSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("AY")) << "the first selected entry";
    EXPECT_EQ(r.selectedName(), QStringLiteral("Y"));
    EXPECT_EQ(r.currentName(), QStringLiteral("Y"));
    ASSERT_FALSE(scrolled.isEmpty());
    EXPECT_EQ(scrolled.first().at(0).toInt(), 1);

    // The second call finds a song playing. It still appends and selects Y, but the song that
    // plays is left alone.
    r.fake.setMode(MPD_MODE_PLAYING);
    r.controller->takeOverSong();
    EXPECT_EQ(r.playListNames(), QStringLiteral("AYY"));
    // Both new entries are named Y, so only the row tells the playing one, 1, from the one just
    // added, 2.
    EXPECT_EQ(r.lists.currentSongRow(), 1) << "a song plays: no restart";
    EXPECT_EQ(r.lists.selectedPlayListRow(), 2);
}

TEST(PlaybackSongButton, SelectsTheCurrentSongAndItsNameInTheAvailableList)
{
    PlaybackRig r;
    r.available("XYZ");
    // Three spellings of one name: the search ignores case and stops at the first match. X, Y and
    // Z take rows 0 to 2, so "Song" at row 3 wins over "song" at row 4.
    r.lists.available().append(QStringLiteral("Song"), r.file(QStringLiteral("s1")));
    r.lists.available().append(QStringLiteral("song"), r.file(QStringLiteral("s2")));
    r.lists.playList().append(QStringLiteral("SONG"), r.file(QStringLiteral("s3")));
    r.playList("B");
    r.playRow(0);
    r.select(1);
    // X is selected beforehand to show that the found song replaces the selection and is not added
    // to it.
    r.lists.availableSelection().select(r.lists.available().index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy scrolled(r.controller.get(), &PlaybackController::scrollAvailableTo);
    r.controller->songButtonClick();
    EXPECT_EQ(r.lists.selectedPlayListRow(), 0);
    EXPECT_EQ(r.lists.selectedAvailableRows(), QList<int>{3});
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.first().at(0).toInt(), 3);
}

TEST(PlaybackPosition, ReportsMoveLabelsAndTheBarUnlessCollapsedOrDragged)
{
    PlaybackRig r;
    r.fake.setLength(200'000);
    r.playList("A");
    r.playRow(0);
    r.fake.setPosition(62'500);
    r.player.TimerTick();
    EXPECT_EQ(r.state().labelNow, QStringLiteral("01:02"));
    // 200'000 less 62'500 leaves 137'500 ms, that is 137 whole seconds or 2:17. The percentage is
    // 31.25, rounded to 31.
    EXPECT_EQ(r.state().labelRem, QStringLiteral("-02:17"));
    EXPECT_EQ(r.state().scrollPosition, 62'500);
    EXPECT_EQ(r.state().scrollPosLabel, QStringLiteral("31%"));

    // A drag begins here. From now on the bar and its percentage belong to the thumb, 100'000 of
    // 200'000 being 50%, while the time labels keep following the song.
    r.controller->scrollTrack(100'000);
    r.fake.setPosition(70'000);
    r.player.TimerTick();
    EXPECT_EQ(r.state().scrollPosition, 100'000) << "the thumb stays where it is dragged";
    EXPECT_EQ(r.state().scrollPosLabel, QStringLiteral("50%"));
    EXPECT_EQ(r.state().labelNow, QStringLiteral("01:10"));

    r.controller->setPosPanelExpanded(false);
    r.fake.setPosition(80'000);
    r.player.TimerTick();
    // With the panel collapsed a tick no longer touches the labels: 80'000 ms would read 01:20.
    EXPECT_EQ(r.state().labelNow, QStringLiteral("01:10"));
}

TEST(PlaybackPosition, ReleasingTheThumbSeeksOnlyWhilePlayingOrPaused)
{
    const struct
    {
        qint32 mode;
        bool seeks;
    } cases[] = {{MPD_MODE_PLAYING, true},
                 {MPD_MODE_PAUSED, true},
                 {MPD_MODE_OPENED, false},
                 {MPD_MODE_STOPPED, false},
                 {MPD_MODE_ENDED, false}};
    for (const auto &c : cases) {
        PlaybackRig r;
        r.fake.setLength(100'000);
        r.playList("A");
        r.playRow(0);
        // Set after the song has started, so that the same loaded song is seen in each mode when
        // the thumb is let go.
        r.fake.setMode(c.mode);
        r.controller->scrollTrack(40'000);
        // The seek takes the value at the release, 42'000, and not the last one reported while
        // dragging.
        r.controller->scrollEnd(42'000);
        EXPECT_EQ(called(r, QStringLiteral("Seek(42000)")), c.seeks) << c.mode;
        r.fake.setPosition(43'000);
        r.player.TimerTick();
        // The drag ends in all five modes, also where no seek was made. Otherwise the bar would
        // stay frozen under later ticks.
        EXPECT_EQ(r.state().scrollPosition, 43'000) << "dragging over";
    }
}

// A failed start only writes its reason into the song line, but a failed seek on a playing song
// does bring up a message box.
TEST(PlaybackPosition, ASeekFailureGoesToTheErrorDisplay)
{
    PlaybackRig r;
    r.playList("A");
    r.playRow(0);
    r.fake.setMode(MPD_MODE_PLAYING);
    r.fake.failNext("Seek", MPD_ERR_NONSEEKABLE);
    r.prompts.answer(Prompts::Ok);
    r.controller->scrollEnd(10);
    ASSERT_EQ(r.prompts.count(), 1);
    EXPECT_EQ(r.prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(r.prompts.last().text, QStringLiteral("Input stream is non-seekable"));
}

TEST(PlaybackListRule, ButtonsFollowTheListsAndTheHistory)
{
    PlaybackRig r;
    // With both lists empty there is nothing to play, to go back to or to go on to.
    EXPECT_FALSE(r.state().playEnabled || r.state().backEnabled || r.state().nextEnabled);
    r.available("X");
    EXPECT_TRUE(r.state().nextEnabled);
    r.playList("AB");
    r.select(1);
    EXPECT_TRUE(r.state().playEnabled);
    EXPECT_TRUE(r.state().backEnabled);
    // The last of several entries is selected, so Next has no row to go to and is off, although X
    // is available. This agrees with next() doing nothing there.
    EXPECT_FALSE(r.state().nextEnabled);
}

TEST(PlaybackMeter, WithNeitherSourceTheMeterSaysNoWaveDevicesAndStaysClosed)
{
    // No sound server at this address, and the fake library has no peak export.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Changed before the rig is built and the meter opened, so that the search for a source meets
    // the dead address.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vplinq/native");
    PlaybackRig r;
    r.playList("A");
    r.prompts.answer(Prompts::Ok);
    r.controller->peakPanelRestored();
    ASSERT_EQ(r.prompts.count(), 1);
    EXPECT_EQ(r.prompts.last().text, QStringLiteral("No Wave Devices to open"));
    EXPECT_EQ(r.prompts.last().buttons, Prompts::Buttons(Prompts::Ok));
    EXPECT_FALSE(r.controller->vumeter().isOpen());
    // The timer runs even though no source was found. The panel being open is what starts it, not
    // the meter.
    EXPECT_TRUE(r.controller->peakTimer().isActive());
    EXPECT_EQ(r.state().peakLeft, LevelBarState{});

    // Collapsing closes it; the end of a song then leaves the meter alone.
    r.controller->peakPanelCollapsed();
    EXPECT_FALSE(r.controller->peakTimer().isActive());
    r.playRow(0);
    EXPECT_EQ(r.prompts.count(), 1) << "collapsed: Play opens no meter";
    // qgetenv() gives a null array for a variable that was not set. It is then removed again,
    // since setting it to an empty value would not be the same for the tests that follow.
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

// Peaks handed over one read at a time.
class ScriptedPeaks : public PeakSource
{
public:
    // The value is not used up: the same peaks are read again until a test changes them. An empty
    // optional stands for a source that cannot answer.
    std::optional<Peaks> read() override { return next; }
    std::optional<Peaks> next = Peaks{};
};

TEST(PlaybackMeter, TheScaleRisesWithTheLevelsAndOnlyResetLowersIt)
{
    // Declared before the rig, so that it outlives the meter, which is handed a plain pointer to
    // it.
    ScriptedPeaks peaks;
    PlaybackRig r;
    // The source is given before the panel is restored, because opening the meter is when it
    // settles on where the peaks come from.
    r.controller->vumeter().setPeakSource(&peaks);
    r.controller->peakPanelRestored();
    ASSERT_EQ(r.controller->vumeter().source(), TVumeter::Source::Given);
    const struct
    {
        int left, right; // peaks
        // The first number is the level, the second the scale of the bar. A peak of 1800 gives
        // level 10, and 360 gives 2, for which the scale of 5 from the step before is enough.
        LevelBarState expectedLeft, expectedRight;
    } steps[] = {
        {1800, 900, {10, 10}, {5, 5}},
        {3600, 360, {20, 20}, {2, 5}},   // left raises its scale, right keeps its own
        {180, 1800, {1, 20}, {10, 10}},  // a lower level keeps the scale
        {32767, 0, {182, 182}, {0, 10}}, // full scale
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.left);
        peaks.next = PeakSource::Peaks{s.left, s.right, 2};
        // Ticks are made by hand, one for each step, so the expected values do not depend on
        // timing.
        r.controller->peakTimerTick();
        EXPECT_EQ(r.state().peakLeft, s.expectedLeft);
        EXPECT_EQ(r.state().peakRight, s.expectedRight);
    }
    // Until now the left scale was 182 and the right one 10. After the reset a peak of 900 gives
    // level 5 on a scale of 5, which shows that the old maximum is forgotten.
    r.controller->resetPeaks();
    EXPECT_EQ(r.state().peakLeft, LevelBarState{});
    EXPECT_EQ(r.state().peakRight, LevelBarState{});
    peaks.next = PeakSource::Peaks{900, 900, 2};
    r.controller->peakTimerTick();
    EXPECT_EQ(r.state().peakLeft, (LevelBarState{5, 5}));
    // A source that cannot answer empties the bars.
    peaks.next.reset();
    r.controller->peakTimerTick();
    EXPECT_EQ(r.state().peakLeft, LevelBarState{});
    r.controller->peakPanelCollapsed();
}

// The sign is dropped before the division and the remainder after it: 179 gives 0 and -180 gives
// 1. The absolute value of -32768 does not fit into 16 bits, so the calculation has to be done in
// a wider type.
TEST(PlaybackMeter, LevelIsTheAbsolutePeakDividedBy180)
{
    const struct
    {
        int peak, level;
    } cases[] = {{0, 0}, {179, 0}, {180, 1}, {-180, 1}, {32767, 182}, {-32768, 182}, {32768, 182}};
    for (const auto &c : cases)
        EXPECT_EQ(TVumeter::level(c.peak), c.level) << c.peak;
}

TEST(PlaybackShuffleBag, RandomPlayRepeatsNoEntryUntilEveryOneHasPlayed)
{
    for (quint32 seed = 1; seed <= 30; ++seed) {
        PlaybackRig r(seed);
        PlaybackController::Options o;
        // Played songs have to stay in the list, or a repeat would be impossible for a simpler
        // reason than the bag.
        o.autoremove = false;
        o.shuffleBag = true;
        r.controller->setOptions(o);
        r.playList("ABCDE");
        r.playRow(0);
        // The start of A and four ends make five plays for five entries, so each must appear
        // exactly once.
        for (int i = 0; i < 4; ++i)
            r.endSong();
        QString played = r.historyNames();
        // The order depends on the seed, so the letters are sorted and only the set of played
        // songs is compared.
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, QStringLiteral("ABCDE")) << "seed " << seed;
        // The bag starts again, still never the song that just ended.
        const QString last = r.currentName();
        r.endSong();
        // A refilled bag holds the song that just ended as well, so it has to be kept from being
        // the first draw.
        EXPECT_NE(r.currentName(), last);
        EXPECT_FALSE(r.currentName().isEmpty());
    }
}

TEST(PlaybackShuffleBag, AutorandomDrawsEveryAvailableSongOnceBeforeAnyAgain)
{
    for (quint32 seed = 1; seed <= 30; ++seed) {
        PlaybackRig r(seed);
        PlaybackController::Options o;
        o.shuffleBag = true;
        r.controller->setOptions(o);
        r.available("XYZW");
        r.playList("A");
        r.playRow(0);
        // Autoremove is on, so each end empties the play list and forces a draw. Four ends take
        // four songs from the four that are available.
        for (int i = 0; i < 4; ++i)
            r.endSong();
        // The first letter is A, which was started by hand and not drawn.
        QString drawn = r.historyNames().mid(1);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, QStringLiteral("WXYZ")) << "seed " << seed;
    }
}

TEST(PlaybackPlay, AResumePointStartsThatEntryWhereItWasOnce)
{
    PlaybackRig r;
    r.fake.setLength(100'000);
    r.playList("AB");
    // The point belongs to an entry's id, not to a row or to whatever starts next. Playing A first
    // starts at 0 and leaves the point waiting for B.
    r.controller->setResumePoint(r.lists.playList().at(1).id, 42'000);
    r.playRow(0);
    EXPECT_TRUE(r.fake.calls().contains(QStringLiteral("Play(0,0,ptr)"))) << "another entry";
    r.fake.reset();
    // The reset clears the start of A from the record. The length is then set again for the entry
    // that starts at 42'000.
    r.fake.setLength(100'000);
    r.playRow(1);
    EXPECT_TRUE(r.fake.calls().contains(QStringLiteral("Play(42000,0,ptr)")))
        << r.fake.calls().join(' ').toStdString();
    EXPECT_EQ(r.state().scrollPosition, 42'000);
    r.fake.reset();
    r.playRow(1);
    // The first start of B used up the point, so playing the same entry again begins at 0.
    EXPECT_TRUE(r.fake.calls().contains(QStringLiteral("Play(0,0,ptr)"))) << "only once";
}
