/*
 * Tests the available list and the play list together with the helpers they lean on: song naming,
 * sorting, drag and drop, player buttons, the event pump, the progress percentage and copying a
 * long list. Most tests fill the lists through addSongEntry with files made in a temporary folder,
 * run one operation, then compare names, selection and current song. Entries added to the
 * available list reach its views later than they are stored, so count() may run ahead of
 * rowCount() until a flush, a pump or the event loop commits them. Hooks in the counting pump
 * stand for commands that run in the middle of an operation.
 */
#include "songs/SongLists.h"

#include "ScriptedPrompts.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <sys/stat.h>

namespace {

// Answers from a map instead of reading files, and counts every request, including those that find
// no tag, so a test can tell whether a tag was asked for at all.
class FakeTags : public SongTagReader
{
public:
    std::optional<SongTag> readTag(const QString &fileName) override
    {
        ++reads;
        auto it = tags.find(fileName);
        if (it == tags.end())
            return std::nullopt;
        return it->second;
    }
    std::map<QString, SongTag> tags;
    int reads = 0;
};

// The names come in row order, so one comparison checks both the contents and the order.
QStringList names(const SongListModel &m)
{
    QStringList out;
    for (const SongEntry &e : m.entries())
        out << e.songName;
    return out;
}

class SongListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The testers watch every change signal of the two models, and in Fatal mode an
        // inconsistent one aborts the run. Thus each test of this fixture also checks the models,
        // even where it says nothing about them. The lists own the testers as their parent.
        new QAbstractItemModelTester(&lists.available(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, &lists);
        new QAbstractItemModelTester(&lists.playList(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, &lists);
    }

    // addSongEntry takes nothing but existing regular files, so an entry needs a real file behind
    // it; an empty one is enough. A name used again is simply emptied again.
    QString touch(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // Fills the available list with entries named "1".."n" (existing files).
    void fillAvailable(int n)
    {
        for (int i = 1; i <= n; ++i)
            lists.addSongEntry(SongLists::Target::Available, touch(QString::number(i) + ".mp3"), {},
                               false);
        // Without this the new rows are not committed yet, and index() in selectAvailable would
        // find no row to select.
        lists.flush();
    }
    // A second call puts its block above the first: "a" and then "z" gives "z", "a".
    void fillPlayList(const QStringList &songNames)
    {
        // addSongEntry puts entries at the top of the play list, so go backwards.
        for (auto it = songNames.crbegin(); it != songNames.crend(); ++it)
            lists.addSongEntry(SongLists::Target::PlayList, touch(*it + ".mp3"), {}, false);
    }
    void selectAvailable(std::initializer_list<int> rows)
    {
        // The old selection goes first, so the given rows are the whole selection afterwards. The
        // rows have to be committed ones.
        lists.availableSelection().clearSelection();
        for (int r : rows)
            lists.availableSelection().select(lists.available().index(r, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    }

    QTemporaryDir dir;
    SongLists lists;
};

TEST(SongName, FormedFromTagGivenNameOrFileName)
{
    // The tag comes first, then the given name, then the file name without folder and last
    // extension. Tag parts are trimmed, and a blank part drops out together with the " - ", so
    // "Band" with "  " gives "Band". A tag with both parts blank counts as none.
    struct Case
    {
        const char *file;
        const char *given;
        std::optional<SongTag> tag;
        const char *expected;
    } cases[] = {
        {"/m/x.mp3", "", SongTag{"  Band ", "Song"}, "Band - Song"},
        {"/m/x.mp3", "", SongTag{"Band", "  "}, "Band"},
        {"/m/x.mp3", "", SongTag{"", "Song "}, "Song"},
        {"/m/x.mp3", " Given ", SongTag{" ", ""}, " Given "}, // the given name is kept as is
        {"/m/01 Intro.mp3", "", std::nullopt, "01 Intro"},
        {"/m/b.c.mp3", "", std::nullopt, "b.c"},
        {"/m/readme", "", std::nullopt, "readme"},
        {"/m/.mp3", "", std::nullopt, ""},
        {"/m.d/song", "", std::nullopt, "song"}, // a dot in a folder name is no extension
    };
    for (const Case &c : cases)
        EXPECT_EQ(SongLists::songNameFor(c.file, c.given, c.tag), QString::fromUtf8(c.expected))
            << c.file;
}

TEST_F(SongListsTest, AddSongEntryMakesEntriesOnlyForRegularFiles)
{
    FakeTags tags;
    CountingEventPump pump;
    lists.setTagReader(&tags);
    lists.setEventPump(&pump);

    const QString song = touch("a.mp3");
    tags.tags[song] = SongTag{"Band", "Song"};
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    // A plain open of a FIFO for reading waits until a writer comes, so code that opened it to
    // look for a tag would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.mp3")).constData(), 0600), 0);

    EXPECT_EQ(
        lists.addSongEntry(SongLists::Target::Available, dir.filePath("missing.mp3"), {}, true),
        NoSong);
    EXPECT_EQ(
        lists.addSongEntry(SongLists::Target::Available, dir.filePath("folder.mp3"), {}, true),
        NoSong);
    EXPECT_EQ(lists.addSongEntry(SongLists::Target::Available, dir.filePath("fifo.mp3"), {}, true),
              NoSong);
    // A file that is turned down costs neither a pump nor a tag read, so the check has to come
    // before both.
    EXPECT_EQ(pump.calls, 0);
    EXPECT_EQ(tags.reads, 0);

    // With the last argument true the tag is read and beats the given name; with false the given
    // name is used and no tag is read. That makes one read for two entries, but one pump for each
    // of them.
    const SongId first = lists.addSongEntry(SongLists::Target::Available, song, "given", true);
    const SongId second = lists.addSongEntry(SongLists::Target::Available, song, "given", false);
    EXPECT_NE(first, second); // the same file twice gives two entries
    EXPECT_EQ(names(lists.available()), (QStringList{"Band - Song", "given"}));
    EXPECT_EQ(lists.available().at(0).fileName, song);
    EXPECT_EQ(tags.reads, 1);
    EXPECT_EQ(pump.calls, 2);
}

// Each entry goes in at row 0, so adding one by one reverses the order; fillPlayList counts on
// this.
TEST_F(SongListsTest, PlayListEntriesGoToTheTop)
{
    lists.addSongEntry(SongLists::Target::PlayList, touch("first.mp3"), {}, false);
    lists.addSongEntry(SongLists::Target::PlayList, touch("second.mp3"), {}, false);
    EXPECT_EQ(names(lists.playList()), (QStringList{"second", "first"}));
}

TEST_F(SongListsTest, EntryRemovedByANestedCommandIsReportedGone)
{
    CountingEventPump pump;
    lists.setEventPump(&pump);
    pump.onPump = [this](int) { lists.available().clear(); }; // a command run inside the pump
    // The pump runs after the entry is in the list, so the nested clear() takes it out before
    // addSongEntry returns. The id is returned all the same, and rowOf() giving -1 is how a caller
    // learns that the entry is gone.
    const SongId id = lists.addSongEntry(SongLists::Target::Available, touch("a.mp3"), {}, false);
    EXPECT_NE(id, NoSong);
    EXPECT_EQ(lists.available().rowOf(id), -1);
}

// Lists made for one command and dropped again (as a drop or forwarded files make them) leave
// nothing behind in the pump they used: the next pump must not reach into them.
TEST_F(SongListsTest, ListsGoneAgainLeaveNothingInThePump)
{
    CountingEventPump pump;
    CountingEventPump other;
    lists.setEventPump(&pump);
    for (int round = 0; round < 4; ++round) {
        // Each scratch object dies at the end of its round, so the later rounds already pump where
        // an earlier one was registered. In rounds 1 and 3 the second setEventPump must also take
        // the registration out of the first pump.
        auto scratch = std::make_unique<SongLists>();
        scratch->setEventPump(&pump);
        if (round % 2)
            scratch->setEventPump(&other); // replaces the first registration
        scratch->addSongEntry(SongLists::Target::Available, touch(QString("s%1.mp3").arg(round)),
                              {}, false);
        EXPECT_EQ(scratch->available().count(), 1);
    }
    // By now all four scratch objects are gone, so a registration left in this pump would run on a
    // deleted object.
    other.pump();
    int rowsSeenInsidePump = -1;
    pump.onPump = [&](int) { rowsSeenInsidePump = lists.available().rowCount(); };
    lists.addSongEntry(SongLists::Target::Available, touch("kept.mp3"), {}, false);
    EXPECT_EQ(rowsSeenInsidePump, 1); // the lists that stay still flush through it
}

TEST(EventPump, HookLivesAsLongAsItsHandleAndNeverLongerThanThePump)
{
    CountingEventPump pump;
    std::vector<int> ran;
    // Declared before first, because the hook of first captures it by reference and resets it
    // while the pump is going through its hooks.
    EventPump::Hook second;
    EventPump::Hook first = pump.addBeforeEvents([&] {
        ran.push_back(1);
        second.reset(); // removed during the run: not called in it
    });
    second = pump.addBeforeEvents([&] { ran.push_back(2); });
    {
        // Moving the handle keeps the registration alive; it ends with moved at the closing brace.
        // The first pump therefore runs 1, skips 2 and runs 3, and the second pump runs 1 alone,
        // which gives 1, 3, 1.
        EventPump::Hook third = pump.addBeforeEvents([&] { ran.push_back(3); });
        EventPump::Hook moved = std::move(third);
        pump.pump();
    }
    pump.pump();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 1}));

    EventPump::Hook outlives;
    {
        CountingEventPump gone;
        outlives = gone.addBeforeEvents([] {});
    }
    outlives.reset(); // the pump went first: nothing to remove, nothing touched
}

TEST_F(SongListsTest, SortIsAscendingCaseSensitiveStableAndKeepsSelection)
{
    const QStringList files{"/z/b.mp3", "/y/B.mp3", "/x/a.mp3", "/w/a.mp3", "/v/A.mp3"};
    // The name is the last path part up to its first dot, so "/y/B.mp3" gives "B". The folders run
    // against the name order, which makes the two sort columns give different results.
    for (const QString &f : files)
        lists.available().append(f.section('/', -1).section('.', 0, 0), f);
    selectAvailable({1}); // "B"

    lists.sortAvailable(SongListModel::SongNameColumn);
    // Locale order puts a before A before b before B, not the code-point order A B a b; the two
    // "a" entries keep the order they had.
    const QStringList expectedNames{"a", "a", "A", "b", "B"};
    EXPECT_EQ(names(lists.available()), expectedNames);
    EXPECT_EQ(lists.available().at(0).fileName, "/x/a.mp3");
    EXPECT_EQ(lists.available().at(1).fileName, "/w/a.mp3");
    // The selection belongs to the entry, not to the row: "B" goes from row 1 to row 4 here, and
    // to row 3 once the list is sorted by file.
    EXPECT_EQ(lists.selectedAvailableRows(), QList<int>{4});

    lists.sortAvailable(SongListModel::SongNameColumn); // a second click sorts ascending again
    EXPECT_EQ(names(lists.available()), expectedNames);

    lists.sortAvailable(SongListModel::FileNameColumn);
    QStringList byFile;
    for (const SongEntry &e : lists.available().entries())
        byFile << e.fileName;
    EXPECT_EQ(byFile, (QStringList{"/v/A.mp3", "/w/a.mp3", "/x/a.mp3", "/y/B.mp3", "/z/b.mp3"}));
    EXPECT_EQ(lists.selectedAvailableRows(), QList<int>{3});
}

// The header's sort indicator shows this column: it holds while the order is the sorted one.
TEST_F(SongListsTest, SortColumnHoldsUntilTheOrderChangesOtherwise)
{
    for (const char *name : {"c", "a", "b", "d"})
        lists.available().append(QString::fromLatin1(name), QStringLiteral("/m/%1.mp3").arg(name));
    lists.flush();
    QSignalSpy changed(&lists, &SongLists::availableSortChanged);
    EXPECT_EQ(lists.availableSortColumn(), -1);

    lists.sortAvailable(SongListModel::FileNameColumn);
    EXPECT_EQ(lists.availableSortColumn(), SongListModel::FileNameColumn);
    // Already in order: nothing moves, and it is still the sorted column.
    lists.sortAvailable(SongListModel::FileNameColumn);
    EXPECT_EQ(lists.availableSortColumn(), SongListModel::FileNameColumn);
    // Both sorts are signalled, also the second one that moved nothing, while the removal below
    // adds no signal: the count is 3 after the drop.
    EXPECT_EQ(changed.count(), 2);
    lists.available().removeAt(0); // taking entries out keeps the order
    EXPECT_EQ(lists.availableSortColumn(), SongListModel::FileNameColumn);

    // With "a" removed the rows are b, c, d, so this takes "d" and the drop makes d, b, c. That
    // order belongs to no column, hence -1.
    selectAvailable({2});
    lists.dropOnAvailable(&lists.available(), 0); // dragged to the top
    EXPECT_EQ(lists.availableSortColumn(), -1);
    EXPECT_EQ(changed.count(), 3);

    lists.sortAvailable(SongListModel::SongNameColumn);
    // "e" would stand last in sorted order anyway, yet the column is given up: an added entry ends
    // the sorted state whatever its name.
    lists.available().append(QStringLiteral("e"), QStringLiteral("/m/e.mp3"));
    lists.flush();
    EXPECT_EQ(lists.availableSortColumn(), -1);
    lists.sortAvailable(SongListModel::SongNameColumn);
    lists.available().clear(); // a playlist opened
    EXPECT_EQ(lists.availableSortColumn(), -1);
}

TEST_F(SongListsTest, LongListSortsAsOneStableSortWouldAndKeepsTheTextsExactly)
{
    // Long enough for the sort to run on several threads; few distinct names, so runs of equal
    // keys cross every piece boundary. Names and files outside Latin-1 (and a lone surrogate)
    // are stored in another form than Latin-1 ones.
    const QStringList kinds{QStringLiteral("b"),
                            QStringLiteral("B"),
                            QStringLiteral("a"),
                            QStringLiteral("\u00e9t\u00e9"),
                            QStringLiteral("\u4e2d\u6587"),
                            QStringLiteral("A"),
                            QString(QChar(0xD800)) + "x",
                            QStringLiteral("\U0001F3B5 song")};
    std::vector<SongListModel::NewEntry> made;
    for (int i = 0; i < 50000; ++i) {
        // 7 and 8 have no common factor, so the index runs through all eight names before it
        // repeats, and each name turns up 6250 times, spread evenly over the list.
        const QString name = kinds[(i * 7) % kinds.size()];
        const QString file = i % 5 == 0 ? QStringLiteral("plain%1.mp3").arg(i)
                                        : QStringLiteral("/m/\u4e2d%1/%2.mp3").arg(i % 3).arg(i);
        made.push_back({name, file});
    }
    lists.available().insert(0, made);
    // A few samples before sorting check that the texts survive being stored: row 0 has a Latin-1
    // file name, the other three do not.
    for (int i : {0, 1, 7, 49999})
        EXPECT_EQ(lists.available().at(i).fileName, made[std::size_t(i)].fileName);

    // The C locale compares by code point, not by the rules of a language, so English takes its
    // place for the expected order.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Row numbers are sorted instead of the entries, by name alone and stably. So expected[i]
    // tells which original entry has to stand at row i, also among thousands with the same name.
    std::vector<std::size_t> expected(made.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t x, std::size_t y) {
        return collator.compare(made[x].songName, made[y].songName) < 0;
    });

    lists.sortAvailable(SongListModel::SongNameColumn);
    const std::vector<SongEntry> sorted = lists.available().entries();
    ASSERT_EQ(sorted.size(), made.size());
    // Equal names cannot show a wrong order among themselves, but their files can, as every file
    // name is different. ASSERT stops at the first mismatch instead of reporting up to 50,000.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i].songName, made[expected[i]].songName) << i;
        ASSERT_EQ(sorted[i].fileName, made[expected[i]].fileName) << i;
    }
}

TEST_F(SongListsTest, SortKeepsEqualNamesInOrderAndPutsLowerCaseFirst)
{
    // "A" before "a" in the input, so that a sort ignoring letter case keeps the wrong order;
    // more than 16 equal names, beyond which an unstable sort stops looking stable.
    QStringList files;
    // The two-digit folders "/00" to "/39" make file order and input order the same at first,
    // until the last part is reversed below.
    for (int i = 0; i < 40; ++i)
        files << QStringLiteral("/%1/x.mp3").arg(i, 2, 10, QLatin1Char('0'));
    files.insert(7, QStringLiteral("/A/A.mp3"));
    files.insert(20, QStringLiteral("/a/a.mp3"));
    std::reverse(files.begin() + 25, files.end()); // equal names whose files are not in order
    for (const QString &f : files)
        lists.available().append(f.section('/', -1).section('.', 0, 0), f);
    // The "x" entries are expected just as they stand in the input, the reversed ones running from
    // "/39" down to "/23". A sort that settled equal names by file would turn those round and
    // fail.
    QStringList expected{QStringLiteral("/a/a.mp3"), QStringLiteral("/A/A.mp3")};
    for (const QString &f : files) {
        if (f.endsWith(QLatin1String("/x.mp3")))
            expected << f;
    }
    lists.sortAvailable(SongListModel::SongNameColumn);
    QStringList byName;
    for (const SongEntry &e : lists.available().entries())
        byName << e.fileName;
    EXPECT_EQ(byName, expected);
}

TEST_F(SongListsTest, ReorderingTheAvailableListMovesTheSelectionAsABlock)
{
    // The selected "2" and "4" land together before the target entry, or at the end for -1. Target
    // 3 is "4" itself, which moves along, so the block goes before the next entry that stays: "5",
    // the same result as target 4.
    struct Case
    {
        int target; // 0-based row, -1 below the last entry
        QStringList order;
    } cases[] = {
        {0, {"2", "4", "1", "3", "5"}},
        {4, {"1", "3", "2", "4", "5"}},
        {-1, {"1", "3", "5", "2", "4"}},
        {3, {"1", "3", "2", "4", "5"}},
    };
    for (const Case &c : cases) {
        lists.available().clear();
        fillAvailable(5);
        selectAvailable({1, 3});
        lists.dropOnAvailable(&lists.available(), c.target);
        EXPECT_EQ(names(lists.available()), c.order) << "drop on " << c.target;
        // The order alone would not show a lost selection, so the names now under the selected
        // rows are read back as numbers.
        QList<int> selectedNames;
        for (int r : lists.selectedAvailableRows())
            selectedNames << lists.available().at(r).songName.toInt();
        EXPECT_EQ(selectedNames, (QList<int>{2, 4})) << "drop on " << c.target;
    }
}

TEST_F(SongListsTest, MovingTheCurrentSongInThePlayListKeepsItCurrent)
{
    fillPlayList({"a", "b", "c"});
    lists.selectInPlayList(0);
    lists.setCurrentSong(lists.playList().at(0).id);

    // -1 drops below the last entry, so "a" goes from row 0 to row 2, which is also the value
    // returned. The current song is held by id and its row is looked up, so it follows the move.
    EXPECT_EQ(lists.dropOnPlayList(&lists.playList(), -1), 2);
    EXPECT_EQ(names(lists.playList()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(lists.currentSongRow(), 2);
    EXPECT_EQ(lists.selectedPlayListRow(), 2);

    lists.dropOnPlayList(&lists.playList(), 2); // onto itself: no change
    EXPECT_EQ(names(lists.playList()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(lists.currentSongRow(), 2);

    lists.dropOnPlayList(&lists.playList(), 0);
    EXPECT_EQ(names(lists.playList()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(lists.currentSongRow(), 0);
}

TEST_F(SongListsTest, CopyingToThePlayListKeepsOrderBeforeTheTarget)
{
    fillAvailable(4);
    fillPlayList({"x", "y"});
    selectAvailable({0, 2});

    // Rows 0 and 2 are "1" and "3"; they go in before "y" in list order, and the first copy, at
    // row 1, becomes the selected entry. The source keeps its entries and its selection.
    EXPECT_EQ(lists.dropOnPlayList(&lists.available(), 1), 1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"x", "1", "3", "y"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 1);
    EXPECT_EQ(names(lists.available()), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(lists.selectedAvailableRows(), (QList<int>{0, 2}));

    lists.dropOnPlayList(&lists.available(), -1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"x", "1", "3", "y", "1", "3"}));
    // Both rows name the same file, but each copy is an entry with an id of its own, so one of
    // them can be current without the other.
    EXPECT_NE(lists.playList().at(1).id, lists.playList().at(4).id);
}

TEST_F(SongListsTest, CopyingWithoutSelectionOnlySelectsTheTarget)
{
    // Nothing is selected in the available list, so there is nothing to copy. With an empty play
    // list the drop has no effect; otherwise it just moves the selection to the target row.
    fillAvailable(2);
    lists.dropOnPlayList(&lists.available(), -1);
    EXPECT_TRUE(lists.playList().isEmpty());

    fillPlayList({"x", "y"});
    EXPECT_EQ(lists.dropOnPlayList(&lists.available(), 1), 1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"x", "y"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 1);
}

TEST_F(SongListsTest, ProtectedCopyChangesNeitherList)
{
    QList<Protection::Action> asked;
    // Returning false refuses the action. The check is asked once, with AddSel, and after the
    // refusal the play list is still empty and the source selection unchanged.
    lists.setProtectionCheck([&asked](Protection::Action action) {
        asked << action;
        return false;
    });
    fillAvailable(2);
    selectAvailable({0});
    lists.dropOnPlayList(&lists.available(), -1);
    EXPECT_EQ(asked, QList<Protection::Action>{Protection::Action::AddSel});
    EXPECT_TRUE(lists.playList().isEmpty());
    EXPECT_EQ(lists.selectedAvailableRows(), QList<int>{0});
}

TEST_F(SongListsTest, DropFromPlayListOnAvailableRemovesTheSelectedEntry)
{
    int stops = 0;
    lists.setStopPlayer([&stops] { ++stops; });
    fillAvailable(3);
    fillPlayList({"a", "b", "c"});
    lists.selectInPlayList(2);
    lists.setCurrentSong(lists.playList().at(2).id);

    // Dropping play list entries here means taking them out, so the available list stays as it is
    // and the target row adds nothing to it.
    EXPECT_EQ(lists.dropOnAvailable(&lists.playList(), 1), 1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"a", "b"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 1); // the previous entry, as none follows
    // The removed entry was the current song, so the player is stopped and no song is current. The
    // second drop removes an entry that is not current, and the count stays at 1.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(lists.currentSong(), NoSong);
    EXPECT_EQ(names(lists.available()), (QStringList{"1", "2", "3"}));

    lists.selectInPlayList(0);
    lists.dropOnAvailable(&lists.playList(), -1);
    EXPECT_EQ(names(lists.playList()), (QStringList{"b"}));
    EXPECT_EQ(lists.selectedPlayListRow(), 0); // the following entry
    EXPECT_EQ(stops, 1);
}

TEST_F(SongListsTest, ListChangeRuleSetsThePlayerButtons)
{
    // With nothing selected in the play list, an entry in the available list is enough to turn on
    // the third flag, and two entries in the history turn on the second.
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{false, false, false}));
    fillAvailable(1);
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{false, false, true}));
    lists.history() << "a"
                    << "b";
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{false, true, true}));
    lists.history().clear();

    fillPlayList({"a"});
    lists.selectInPlayList(0);
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{true, false, true})); // the only entry: Next on
    fillPlayList({"z"}); // now "z", "a"; "a" stays selected
    // "z" went in above "a", so the selected entry moved from row 0 to row 1. It is now the last
    // of two: an entry above it turns on the second flag, and none below it turns the third off,
    // though as the only entry it had it on.
    EXPECT_EQ(lists.selectedPlayListRow(), 1);
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{true, true, false}));
    lists.selectInPlayList(0);
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{true, false, true}));
    // On the top row the second flag depends on the history, where one entry is not enough; it
    // takes the second one below.
    lists.history() << "a";
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{true, false, true}));
    lists.history() << "b";
    EXPECT_EQ(lists.playerButtons(), (PlayerButtons{true, true, true}));
}

TEST_F(SongListsTest, AppendedEntriesReachViewsInOneBlockBeforeEventsRun)
{
    int changes = 0;
    QObject::connect(&lists, &SongLists::listChanged, [&changes] { ++changes; });
    QList<int> inserted;
    QObject::connect(
        &lists.available(), &QAbstractItemModel::rowsInserted,
        [&inserted](const QModelIndex &, int first, int last) { inserted << first << last; });
    CountingEventPump pump;
    lists.setEventPump(&pump);
    int rowsSeenInsidePump = -1;
    // The third call comes while the third entry is being added. Seeing three rows there proves
    // that the commit runs before the events, not after them.
    pump.onPump = [&](int call) {
        if (call == 3)
            rowsSeenInsidePump = lists.available().rowCount();
    };
    for (int i = 0; i < 3; ++i)
        lists.addSongEntry(SongLists::Target::Available, touch(QString::number(i) + ".mp3"), {},
                           false);
    // Each pump commits what came before it, so a nested command sees a consistent model.
    EXPECT_EQ(rowsSeenInsidePump, 3);
    // These are first and last row in pairs: three insertions of one row each, at 0, 1 and 2, as
    // every addSongEntry pumped by itself.
    EXPECT_EQ(inserted, (QList<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(changes, 3);

    // Without a pump, the rows are committed from the event loop at the latest.
    SongLists quiet;
    quiet.addSongEntry(SongLists::Target::Available, touch("q.mp3"), {}, false);
    quiet.addSongEntry(SongLists::Target::Available, touch("r.mp3"), {}, false);
    // count() includes entries that still wait, while rowCount() is what views have been told, so
    // the two differ until the event loop runs.
    EXPECT_EQ(quiet.available().count(), 2);
    EXPECT_EQ(quiet.available().rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.available().rowCount(), 2);

    // Selecting in the available list is reported by listChanged as well, which makes the fourth
    // change.
    selectAvailable({1});
    EXPECT_EQ(changes, 4);
}

} // namespace

#include "base/ProgressGauge.h"

namespace {

TEST(ProgressGauge, PercentRoundsHalvesToEven)
{
    // A total of 0 gives 0 instead of a division by zero. Exact halves go to the even neighbour,
    // so 12.5 goes down and 37.5 goes up; anything else goes to the nearest whole number, such as
    // 99.999 to 100.
    struct Case
    {
        long long done, total;
        int percent;
    } cases[] = {
        {0, 0, 0},   {0, 7, 0},  {7, 7, 100},          {1, 8, 12}, // 12.5 -> 12
        {3, 8, 38},                                                // 37.5 -> 38
        {1, 200, 0},                                               // 0.5 -> 0
        {3, 200, 2},                                               // 1.5 -> 2
        {1, 3, 33},  {2, 3, 67}, {99999, 100000, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgressGauge::percentOf(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

} // namespace

namespace {

// A copy made with the window's events between its pieces is the list as it stood at one
// moment: a change in between (a nested command, a deferred entry) starts it over.
TEST(SongListModelCopy, CopiesInPiecesAndStartsOverWhenTheListChanges)
{
    // The list has to be long enough for the copy to take more than one piece, or the pump would
    // not be called in between; the check on pump.calls makes sure of it.
    SongListModel model;
    std::vector<SongListModel::NewEntry> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back(
            {QStringLiteral("Song %1").arg(i), QStringLiteral("/m/d%1/%2.mp3").arg(i % 7).arg(i)});
    model.insert(0, many);
    // Name and file are joined, so an entry put together from two different rows would show as
    // well.
    const auto names = [](const std::vector<SongEntry> &entries) {
        QStringList out;
        for (const SongEntry &e : entries)
            out << e.songName + u'|' + e.fileName;
        return out;
    };

    CountingEventPump pump;
    EXPECT_EQ(names(model.entries(&pump)), names(model.entries()));
    EXPECT_GT(pump.calls, 0);

    const struct
    {
        const char *what;
        // The changes add up: each case starts from the list the one before it left behind.
        std::function<void()> change;
    } cases[] = {
        {"removed", [&] { model.removeAt(0); }},
        {"inserted", [&] { model.insert(5, QStringLiteral("New"), QStringLiteral("/n.mp3")); }},
        {"deferred",
         [&] { model.appendDeferred(QStringLiteral("Late"), QStringLiteral("/l.mp3")); }},
    };
    for (const auto &c : cases) {
        pump.calls = 0;
        // The change is made in the first call alone. Made in every call, it would start the copy
        // over each time and the copy could not come to an end.
        pump.onPump = [&](int call) {
            if (call == 1)
                c.change();
        };
        const std::vector<SongEntry> copy = model.entries(&pump);
        pump.onPump = nullptr;
        // The copy must match the list after the change, including the entry that was only
        // deferred; pieces from before and after the change would not match.
        EXPECT_EQ(names(copy), names(model.entries())) << c.what;
    }
}

} // namespace
