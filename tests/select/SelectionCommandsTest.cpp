/*
 * Runs the selection commands on real song lists, with scripted answers in place of dialogs, and
 * then checks the lists, selections, prompts and signals. The fixture connects the lists'
 * protection check to the same Protection object the commands are built with, and replaces the
 * player's stop with a counter. A test fills the lists, selects rows, queues the answers, calls a
 * command and reads what was asked. Answers must be queued before the call, because the question
 * is asked and answered inside it.
 */
#include "select/commands/SelectionCommands.h"

#include "settings/Protection.h"
#include "songs/PlaylistReader.h"
#include "songs/SongLists.h"

#include "ScriptedPrompts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Action = Protection::Action;

// Goes through the rows in order and keeps duplicates, so comparing the result checks order and
// number as well as the names.
QStringList names(const SongListModel &model)
{
    QStringList out;
    for (int r = 0; r < model.count(); ++r)
        out << model.at(r).songName;
    return out;
}

class SelectionCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both callbacks capture the fixture and look at its members only when called, so
        // protection that a test switches on later takes effect without connecting it again.
        lists.setProtectionCheck([this](Action a) { return protection.check(a); });
        lists.setStopPlayer([this] { ++stops; });
    }

    void fillAvailable(const QStringList &songNames)
    {
        // The path is derived from the name, "b" giving "/music/b.mp3", so a copied entry can be
        // checked by its file as well as by its name.
        for (const QString &n : songNames)
            lists.available().append(n, "/music/" + n + ".mp3");
    }
    void fillPlayList(const QStringList &songNames)
    {
        for (const QString &n : songNames)
            lists.playList().append(n, "/music/" + n + ".mp3");
    }
    // Adds to what is already selected, since no Clear flag is given. Each row is a select call of
    // its own, so several rows can mean several selectionChanged signals; a test that counts
    // signals has to clear its spy afterwards.
    void selectAvailable(std::initializer_list<int> rows)
    {
        for (int r : rows)
            lists.availableSelection().select(lists.available().index(r, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    }
    QList<int> selected() const { return lists.selectedAvailableRows(); }
    void protect(std::initializer_list<Action> actions)
    {
        // The set starts with every action off and replaces the earlier one, so a second call to
        // protect() drops the actions of the first instead of adding to them.
        Protection::ActionSet set{};
        for (Action a : actions)
            set[int(a)] = true;
        protection.setProtectedSet(set);
        protection.setActive(true);
    }
    void expectNotAllowed(int at)
    {
        // Guards the index below. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_GT(prompts.count(), at);
        EXPECT_EQ(prompts.asked()[at].title, "Not allowed...");
        EXPECT_EQ(prompts.asked()[at].text, "Need first to deactivate the pw-protection.");
    }

    // Members are built in the order they are declared: protection needs prompts, and commands
    // needs all three above it, so this order must stay.
    SongLists lists;
    ScriptedPrompts prompts;
    Protection protection{prompts};
    SelectionCommands commands{lists, prompts, protection};
    int stops = 0;
};

TEST_F(SelectionCommandsTest, AddSelectedCopiesInListOrderAndKeepsBothSelections)
{
    fillAvailable({"a", "b", "c", "d"});
    fillPlayList({"x"});
    lists.selectInPlayList(0);
    // Selected d first, then b: the copies come in list order, told to the views in one block.
    selectAvailable({3, 1});
    // Created after the lists are filled, so it counts only the rows the command inserts.
    QSignalSpy inserted(&lists.playList(), &QAbstractItemModel::rowsInserted);
    commands.addSelected();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"x", "b", "d"}));
    EXPECT_EQ(lists.playList().at(1).fileName, "/music/b.mp3");
    // Row 1 is b in both lists. The copy names the same file but has its own id, and since the
    // current song is set by id, that mark means one entry and not its twin.
    EXPECT_NE(lists.playList().at(1).id, lists.available().at(1).id);
    EXPECT_EQ(selected(), (QList<int>{1, 3}));
    EXPECT_EQ(lists.selectedPlayListRow(), 0);
    // The same songs again: no test for duplicates.
    commands.addSelected();
    EXPECT_EQ(names(lists.playList()), (QStringList{"x", "b", "d", "b", "d"}));
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(SelectionCommandsTest, AddSelectedWithoutSelectionAsksNothingEvenWhenProtected)
{
    fillAvailable({"a"});
    // AddSel is protected, yet the first call below shows no refusal: an empty selection ends the
    // command before protection is checked. Once a row is selected, the same call is refused.
    protect({Action::AddSel});
    commands.addSelected();
    EXPECT_EQ(prompts.count(), 0);
    selectAvailable({0});
    prompts.answer(Prompts::Ok);
    commands.addSelected();
    expectNotAllowed(0);
    EXPECT_TRUE(lists.playList().isEmpty());
}

TEST_F(SelectionCommandsTest, AddAllAsksThenSelectsAndAddsEverything)
{
    commands.addAll(); // empty list: nothing asked
    EXPECT_EQ(prompts.count(), 0);
    fillAvailable({"a", "b", "c"});
    // Row 1 is selected beforehand so that Cancel can be seen to leave the selection alone, while
    // Ok later widens it to all three rows.
    selectAvailable({1});
    prompts.answer(Prompts::Cancel);
    commands.addAll();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().title, "Add all?");
    EXPECT_EQ(prompts.last().text, "Really add all avaible songs to the list?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Ok | Prompts::Cancel);
    EXPECT_EQ(selected(), (QList<int>{1}));
    EXPECT_TRUE(lists.playList().isEmpty());

    prompts.answer(Prompts::Ok);
    commands.addAll();
    EXPECT_EQ(names(lists.playList()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
}

TEST_F(SelectionCommandsTest, AddAllWithAddSelProtectedSelectsAllAndAddsNothing)
{
    fillAvailable({"a", "b", "c"});
    protect({Action::AddSel});
    // Two answers for two prompts: the first accepts the "Add all?" question, the second closes
    // the refusal. AddSel is only checked in the adding step, after the rows were selected, which
    // is why all three stay selected although nothing is added.
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    commands.addAll();
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.asked()[0].title, "Add all?");
    expectNotAllowed(1);
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(lists.playList().isEmpty());

    // "AddAll" protected: refused before the question.
    prompts.clear();
    // The run above left every row selected. Without clearing them, the last check could not show
    // that a refused Add all selects nothing.
    lists.availableSelection().clearSelection();
    protect({Action::AddAll});
    prompts.answer(Prompts::Ok);
    commands.addAll();
    ASSERT_EQ(prompts.count(), 1);
    expectNotAllowed(0);
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SelectionCommandsTest, RemoveSelectedFromThePlayListMovesTheSelectionOn)
{
    fillPlayList({"a", "b", "c"});
    QSignalSpy rule(&lists, &SongLists::listChanged);
    // Nothing selected: nothing removed, the list-change rule runs all the same.
    commands.removeSelectedFromPlayList();
    EXPECT_EQ(lists.playList().count(), 3);
    EXPECT_GE(rule.count(), 1);

    // Three removals follow from this one selection. Row 1 removes b and then holds c; row 1
    // removes c and the selection falls back to 0; row 0 removes a and leaves -1, the value for no
    // selection.
    lists.selectInPlayList(1);
    commands.removeSelectedFromPlayList();
    EXPECT_EQ(names(lists.playList()), (QStringList{"a", "c"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 1); // the entry that followed
    commands.removeSelectedFromPlayList();
    EXPECT_EQ(names(lists.playList()), (QStringList{"a"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 0); // the last one went: the one before
    commands.removeSelectedFromPlayList();
    EXPECT_TRUE(lists.playList().isEmpty());
    EXPECT_EQ(lists.selectedPlayListRow(), -1);
    EXPECT_EQ(stops, 0);
}

TEST_F(SelectionCommandsTest, RemovingTheCurrentSongStopsFirst)
{
    fillPlayList({"a", "b"});
    // The current song is a, in row 0. Removing b must not stop it, and removing a must stop it
    // exactly once.
    lists.setCurrentSong(lists.playList().at(0).id);
    lists.selectInPlayList(1);
    commands.removeSelectedFromPlayList();
    EXPECT_EQ(stops, 0); // another entry: playing goes on
    EXPECT_NE(lists.currentSong(), NoSong);
    lists.selectInPlayList(0);
    commands.removeSelectedFromPlayList();
    EXPECT_EQ(stops, 1);
    // The stop callback here only counts, so the current song is not reset by a player but in the
    // course of the removal itself.
    EXPECT_EQ(lists.currentSong(), NoSong);
    EXPECT_TRUE(lists.playList().isEmpty());
}

TEST_F(SelectionCommandsTest, RemoveSelectedFromThePlayListChecksRemoveSel)
{
    fillPlayList({"a"});
    lists.selectInPlayList(0);
    protect({Action::RemoveSel});
    QSignalSpy rule(&lists, &SongLists::listChanged);
    prompts.answer(Prompts::Ok);
    commands.removeSelectedFromPlayList();
    expectNotAllowed(0);
    EXPECT_EQ(lists.playList().count(), 1);
    // A refused removal still emits listChanged, exactly once. The spy was made after filling and
    // selecting, so nothing earlier is counted.
    EXPECT_EQ(rule.count(), 1);
}

TEST_F(SelectionCommandsTest, RemoveAllFromThePlayList)
{
    commands.removeAllFromPlayList(); // empty: nothing asked
    EXPECT_EQ(prompts.count(), 0);
    fillPlayList({"a", "b"});
    prompts.answer(Prompts::Cancel);
    commands.removeAllFromPlayList();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().title, "Remove all?");
    EXPECT_EQ(prompts.last().text, "Really remove all songs from the list?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Ok | Prompts::Cancel);
    EXPECT_EQ(lists.playList().count(), 2);

    // Without a current song nothing is stopped; with one, Stop runs first.
    prompts.answer(Prompts::Ok);
    commands.removeAllFromPlayList();
    EXPECT_TRUE(lists.playList().isEmpty());
    EXPECT_EQ(stops, 0);
    fillPlayList({"a", "b"});
    // With b as the current song, emptying the list has to stop once, although the selection plays
    // no part in this command.
    lists.setCurrentSong(lists.playList().at(1).id);
    prompts.answer(Prompts::Ok);
    commands.removeAllFromPlayList();
    EXPECT_TRUE(lists.playList().isEmpty());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(lists.currentSong(), NoSong);

    fillPlayList({"a"});
    protect({Action::RemoveAll});
    prompts.clear();
    prompts.answer(Prompts::Ok);
    commands.removeAllFromPlayList();
    // One prompt in all, and it is the refusal: protection is checked before the "Remove all?"
    // question, so the queued Ok closes the message and confirms nothing.
    ASSERT_EQ(prompts.count(), 1);
    expectNotAllowed(0);
    EXPECT_EQ(lists.playList().count(), 1);
}

TEST_F(SelectionCommandsTest, SelectNoneInvertAllEachTellTheViewsOnce)
{
    fillAvailable({"a", "b", "c", "d", "e", "f"});
    QSignalSpy changes(&lists.availableSelection(), &QItemSelectionModel::selectionChanged);
    selectAvailable({0, 2, 3});
    // Drops the signals from selecting rows 0, 2 and 3, so that the count below belongs to the
    // inversion alone.
    changes.clear();

    commands.invertSelection();
    EXPECT_EQ(selected(), (QList<int>{1, 4, 5}));
    ASSERT_EQ(changes.count(), 1);
    // The signal carries exactly the rows that changed, whole rows.
    const auto added = changes[0][0].value<QItemSelection>();
    const auto removed = changes[0][1].value<QItemSelection>();
    QList<int> addedRows, removedRows;
    // indexes() holds one index per cell, so a row appears once for each column. Taking column 0
    // alone gives each row once.
    for (const QModelIndex &i : added.indexes())
        if (i.column() == 0)
            addedRows << i.row();
    for (const QModelIndex &i : removed.indexes())
        if (i.column() == 0)
            removedRows << i.row();
    // The indexes come range by range, in an order the test does not rely on, so the rows are
    // sorted before they are compared.
    std::sort(addedRows.begin(), addedRows.end());
    std::sort(removedRows.begin(), removedRows.end());
    EXPECT_EQ(addedRows, (QList<int>{1, 4, 5}));
    EXPECT_EQ(removedRows, (QList<int>{0, 2, 3}));
    // Three newly selected rows with two columns each make six cells.
    EXPECT_EQ(added.indexes().size(), 6); // both columns

    changes.clear();
    commands.selectAll();
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(changes.count(), 1);
    changes.clear();
    commands.selectAll(); // nothing to change: nothing told
    EXPECT_EQ(changes.count(), 0);

    commands.selectNone();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    // Inverting an empty selection selects all six rows.
    commands.invertSelection();
    EXPECT_EQ(selected().size(), 6);

    // The play list is never touched.
    fillPlayList({"x"});
    lists.selectInPlayList(0);
    commands.selectNone();
    commands.invertSelection();
    EXPECT_EQ(lists.selectedPlayListRow(), 0);
}

TEST_F(SelectionCommandsTest, RemovalsFromTheAvailableListCheckOpenPlaylistfile)
{
    fillAvailable({"a", "b", "c", "d"});
    selectAvailable({0, 2});
    // Puts copies of a and c in the play list, so the removals below can be shown to leave them
    // there.
    commands.addSelected();
    // Remove selected: no question, the copies in the play list stay.
    commands.removeSelectedFromAvailable();
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(names(lists.available()), (QStringList{"b", "d"}));
    EXPECT_EQ(names(lists.playList()), (QStringList{"a", "c"}));

    prompts.answer(Prompts::Cancel);
    commands.removeAllFromAvailable();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().text, "Remove all songs from avaible songlist ?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);
    EXPECT_EQ(lists.available().count(), 2);
    prompts.answer(Prompts::Yes);
    commands.removeAllFromAvailable();
    EXPECT_TRUE(lists.available().isEmpty());
    EXPECT_EQ(lists.playList().count(), 2);

    // "Open Playlistfile" is the check, not "Add dir" or the play list's keys.
    fillAvailable({"a"});
    selectAvailable({0});
    prompts.clear();
    protect({Action::AddDir, Action::RemoveSel, Action::RemoveAll});
    prompts.answer(Prompts::Yes);
    commands.removeAllFromAvailable();
    EXPECT_TRUE(lists.available().isEmpty());
    fillAvailable({"a"});
    selectAvailable({0});
    protect({Action::OpenPlaylistfile});
    prompts.clear();
    // One Ok for each refusal. Both commands stop at the check, so Remove all never reaches its
    // question and there are two prompts, not three.
    prompts.answer(Prompts::Ok).answer(Prompts::Ok);
    commands.removeSelectedFromAvailable();
    commands.removeAllFromAvailable();
    ASSERT_EQ(prompts.count(), 2);
    expectNotAllowed(0);
    expectNotAllowed(1);
    EXPECT_EQ(lists.available().count(), 1);
}

TEST_F(SelectionCommandsTest, SearchSelectsTheFirstMatchOrChangesNothing)
{
    fillAvailable({"Abba", "Beatles", "Bee Gees", "Blur"});
    QSignalSpy scroll(&commands, &SelectionCommands::scrollAvailableTo);
    selectAvailable({0, 3});
    // Case is ignored and the lowest matching row wins: "be" fits Beatles in row 1 and Bee Gees in
    // row 2, so 1 is returned. With "bee" only row 2 is left.
    EXPECT_EQ(commands.searchAvailable("be"), 1);
    EXPECT_EQ(selected(), (QList<int>{1})); // the others were deselected
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(commands.searchAvailable("bee"), 2);
    EXPECT_EQ(selected(), (QList<int>{2}));
    // No match, or an emptied field: the selection stays.
    selectAvailable({0});
    EXPECT_EQ(commands.searchAvailable("bex"), -1);
    EXPECT_EQ(commands.searchAvailable(""), -1);
    // Row 0 was added by hand to row 2, the last hit. The two failed searches changed neither, and
    // the scroll count of 2 below shows they did not scroll either.
    EXPECT_EQ(selected(), (QList<int>{0, 2}));
    EXPECT_EQ(scroll.count(), 2);

    fillPlayList({"One", "Two", "Three"});
    lists.selectInPlayList(0);
    QSignalSpy scrollRight(&commands, &SelectionCommands::scrollPlayListTo);
    // "T" fits Two in row 1 before Three in row 2; "thr" then moves the selection on to row 2.
    EXPECT_EQ(commands.searchPlayList("T"), 1);
    EXPECT_EQ(lists.selectedPlayListRow(), 1);
    EXPECT_EQ(commands.searchPlayList("thr"), 2);
    EXPECT_EQ(lists.selectedPlayListRow(), 2);
    EXPECT_EQ(commands.searchPlayList("four"), -1);
    EXPECT_EQ(lists.selectedPlayListRow(), 2);
    EXPECT_EQ(scrollRight.count(), 2);
    EXPECT_EQ(selected(), (QList<int>{0, 2})); // the other list untouched
}

TEST_F(SelectionCommandsTest, MenuStates)
{
    using Left = SelectionCommands::LeftMenuState;
    // Across the next three states the first value turns true only with a selected row, the other
    // two as soon as the list has an entry.
    EXPECT_EQ(commands.leftMenuState(), (Left{false, false, false}));
    EXPECT_FALSE(commands.rightMenuState().removeEnabled);
    fillAvailable({"a"});
    EXPECT_EQ(commands.leftMenuState(), (Left{false, true, true}));
    selectAvailable({0});
    EXPECT_EQ(commands.leftMenuState(), (Left{true, true, true}));
    // The removal items hide under active protection of "Add dir", whatever guards the removals.
    protection.setProtected(Action::AddDir, true);
    // setProtected() changes a single action and, unlike protect() above, does not activate
    // anything, so the inactive case can be checked first.
    protection.setProtected(Action::OpenPlaylistfile, false);
    EXPECT_TRUE(commands.leftMenuState().removalVisible); // not active
    protection.setActive(true);
    EXPECT_FALSE(commands.leftMenuState().removalVisible);
    protection.setProtected(Action::AddDir, false);
    protection.setProtected(Action::OpenPlaylistfile, true);
    EXPECT_TRUE(commands.leftMenuState().removalVisible);

    fillPlayList({"a", "b"});
    EXPECT_FALSE(commands.rightMenuState().removeEnabled); // entries, none selected
    lists.selectInPlayList(1);
    EXPECT_TRUE(commands.rightMenuState().removeEnabled);
}

TEST_F(SelectionCommandsTest, RemoveAllFromTheAvailableListInsideALoad)
{
    // A playlist load pumps events after every song; Remove all run there empties the list,
    // and the load goes on appending its remaining songs to the empty list.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray playlist;
    // Each song is an empty file in the temporary folder, and the playlist names it by its full
    // path, one per line.
    for (const char *n : {"a", "b", "c", "d"}) {
        QFile song(dir.filePath(QString(n) + ".mp3"));
        ASSERT_TRUE(song.open(QIODevice::WriteOnly));
        playlist += song.fileName().toUtf8() + "\n";
    }
    QFile list(dir.filePath("list.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(playlist);
    list.close();

    CountingEventPump pump;
    lists.setEventPump(&pump);
    // Built while the list is still empty, so its answers at the end depend on following every
    // append and the clearing in between.
    SongSearchIndex index(lists.available());
    QString lastPlaylist;
    PlaylistReader reader(lists, prompts, lastPlaylist);
    reader.setEventPump(&pump);
    bool removed = false;
    pump.onPump = [&](int) {
        // The flag is set before the removal and keeps this block from running twice: once c and d
        // are in, the count is 2 again, and without the flag they would be removed too.
        if (!removed && lists.available().count() == 2) { // a and b are in
            removed = true;
            selectAvailable({0});
            prompts.answer(Prompts::Yes);
            commands.removeAllFromAvailable();
        }
    };
    ASSERT_EQ(reader.ReadPlaylist(list.fileName(), false), PlaylistReader::Result::Done);
    ASSERT_TRUE(removed);
    // Songs may still be waiting as deferred appends when the load ends; flushing tells the views
    // and the index about them before the checks.
    lists.flush();
    EXPECT_EQ(names(lists.available()), (QStringList{"c", "d"}));
    EXPECT_TRUE(selected().isEmpty());
    // Rows count anew after the removal: c, third in the playlist, is row 0, and d is row 1.
    EXPECT_EQ(index.firstMatch("c"), 0);
    EXPECT_EQ(index.firstMatch("a"), -1);
    EXPECT_EQ(commands.searchAvailable("d"), 1);
}

} // namespace
