/*
 * Checks the selection rules by running the same entries through the engine and through a plain
 * reference rule, and comparing the rows they select. A table of small lists pins down the edge
 * cases with results written by hand, then random lists from fixed seeds look for differences the
 * table does not cover. The helpers carry the data: entriesOf() builds entries, runEngine() fills
 * a fresh list and runs the selection, and rowsText() makes the result readable. Text cleaning,
 * tag masks, the gauge and the duplicate index are also tested on their own.
 */
#include "ReferenceSelect.h"

#include "base/ProgressGauge.h"
#include "select/DuplicateIndex.h"
#include "select/GroupSelectionRun.h"
#include "select/SelectText.h"
#include "songs/SongLists.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using Mode = GroupSelectOptions::Id3Mode;

// The texts are UTF-8, as entriesOf() decodes them so. A case may leave out the last value for a
// row that is not selected beforehand.
struct Row
{
    const char *song;
    const char *file;
    bool selected = false;
};

// The rows must be in the list before the selection is built, because the model can only give an
// index for a row that exists.
void fill(SongLists &lists, const std::vector<GroupEntry> &entries)
{
    std::vector<SongListModel::NewEntry> block;
    for (const GroupEntry &e : entries)
        block.push_back({e.songName, e.fileName});
    lists.available().insert(0, block);
    QItemSelection selection;
    for (std::size_t r = 0; r < entries.size(); ++r)
        if (entries[r].selected)
            selection.select(lists.available().index(int(r), 0),
                             lists.available().index(int(r), 1));
    lists.availableSelection().select(selection, QItemSelectionModel::Select);
}

// Gives one flag a row, the same form that the reference returns, so the two can be compared
// directly.
std::vector<char> selectedRows(SongLists &lists)
{
    std::vector<char> out(std::size_t(lists.available().count()), 0);
    for (int r : lists.selectedAvailableRows())
        out[std::size_t(r)] = 1;
    return out;
}

// Passes no gauge and no prompts, so it suits only options under which the run has nothing to ask,
// such as duplicate mode or the ID3 mode Ignore.
std::vector<char> runEngine(const std::vector<GroupEntry> &entries, const GroupSelectOptions &o)
{
    SongLists lists;
    fill(lists, entries);
    GroupSelectionRun(lists, nullptr, nullptr, nullptr).run(o);
    return selectedRows(lists);
}

std::vector<GroupEntry> entriesOf(const std::vector<Row> &rows)
{
    std::vector<GroupEntry> out;
    for (const Row &r : rows)
        out.push_back({QString::fromUtf8(r.song), QString::fromUtf8(r.file), r.selected});
    return out;
}

// As text a failed comparison prints both selections, and the differing row can be found by its
// position.
std::string rowsText(const std::vector<char> &v)
{
    std::string s;
    for (char c : v)
        s += c ? 'x' : '.';
    return s;
}

// The edge cases of the rules, each a small list, the options changed from the defaults and the
// selection expected afterwards ("x" selected).
struct Case
{
    const char *name;
    std::vector<Row> rows;
    std::function<void(GroupSelectOptions &)> set;
    const char *expected;
};

TEST(GroupSelect, EdgeCases)
{
    // The other options keep their defaults, under which song name and file name must both match.
    // "Song One" and "song-one" then both become "songone", and "/a/one.mp3" and "/b/ONE.MP3" both
    // become "onemp3".
    const auto dup = [](GroupSelectOptions &o) { o.duplicates = true; };
    // The order of the rows is part of a case: a duplicate is looked for among earlier rows only,
    // so the first of two equal songs stays unselected.
    const std::vector<Case> cases = {
        {"mask * selects all, already selected stay",
         {{"a", "/m/a.mp3"}, {"", "/m/b.mp3", true}, {"c", "/m/c.mp3"}},
         [](GroupSelectOptions &o) { o.clearSelection = false; },
         "xxx"},
        {"<none> selects only empty trimmed song names",
         {{"a", "/1"}, {"  \t", "/2"}, {"", "/3"}},
         [](GroupSelectOptions &o) { o.songnameMask = QStringLiteral("<none>"); },
         ".xx"},
        {"<NONE> in capitals, also with casesensitive",
         {{"a", "/1"}, {"", "/2"}},
         [](GroupSelectOptions &o) {
             o.songnameMask = QStringLiteral(" <NONE> ");
             o.songnameCaseSensitive = true;
         },
         ".x"},
        {"empty mask is <none>",
         {{"a", "/1"}, {" ", "/2"}},
         [](GroupSelectOptions &o) { o.songnameMask = QStringLiteral("   "); },
         ".x"},
        {"beat ignores case by default",
         {{"The Beatles - Help", "/1"}, {"The BEATLES", "/2"}, {"Queen", "/3"}},
         [](GroupSelectOptions &o) { o.songnameMask = QStringLiteral("beat"); },
         "xx."},
        {"beat with casesensitive",
         {{"the beatles - help", "/1"}, {"The BEATLES", "/2"}},
         [](GroupSelectOptions &o) {
             // "beat" is in "the beatles - help" but not in "The BEATLES", which the case before
             // this one did accept.
             o.songnameMask = QStringLiteral("beat");
             o.songnameCaseSensitive = true;
         },
         "x."},
        {"* and ? inside a mask are ordinary characters",
         {{"a*b", "/1"}, {"axb", "/2"}, {"a?", "/3"}, {"ab", "/4"}},
         [](GroupSelectOptions &o) { o.songnameMask = QStringLiteral("a*"); },
         "x..."},
        {"lower-casing is ASCII only",
         {{"ÉCOLE", "/1"}, {"école", "/2"}, {"Ecole", "/3"}},
         [](GroupSelectOptions &o) { o.songnameMask = QStringLiteral("école"); },
         ".x."},
        {"file mask sees folders",
         {{"a", "/home/Music/x.mp3"}, {"b", "/home/other/music.mp3"}, {"c", "/tmp/y.mp3"}},
         [](GroupSelectOptions &o) { o.filenameMask = QStringLiteral("music"); },
         "xx."},
        {"file mask with casesensitive",
         {{"a", "/home/Music/x.mp3"}, {"b", "/home/other/music.mp3"}},
         [](GroupSelectOptions &o) {
             // Only the capital M of the folder "Music" makes the first row fail; the second
             // matches through the name of the file itself.
             o.filenameMask = QStringLiteral("music");
             o.filenameCaseSensitive = true;
         },
         ".x"},
        {"both masks must pass",
         {{"rock a", "/x/jazz.mp3"}, {"rock b", "/x/rock.mp3"}, {"pop", "/x/rock.mp3"}},
         [](GroupSelectOptions &o) {
             // Row 0 passes by song name only and row 2 by file name only; row 1 passes both.
             o.songnameMask = QStringLiteral("rock");
             o.filenameMask = QStringLiteral("rock");
         },
         ".x."},
        {"duplicates with the defaults",
         {{"Song One", "/a/one.mp3"}, {"song-one", "/b/ONE.MP3"}},
         dup,
         ".x"},
        {"the same song in two folders is a file-name duplicate",
         {{"x", "/music/rock/Song.mp3"}, {"x", "/backup/Song.mp3"}},
         [](GroupSelectOptions &o) {
             // The folders are dropped before comparing, so both rows have the key "songmp3".
             o.duplicates = true;
             o.dupWholeFilename = true;
         },
         ".x"},
        {"backslash and colon are ordinary file name characters",
         {{"x", "/m/a\\b.mp3"}, {"x", "/n/b.mp3"}},
         [](GroupSelectOptions &o) {
             // The keys are "a\b.mp3" and "b.mp3". If the backslash separated folders, both would
             // be "b.mp3" and row 1 would be selected.
             o.duplicates = true;
             o.dupWholeFilename = true;
             o.dupIgnoreSpecials = false;
         },
         ".."},
        {"a song named a makes later names with an a duplicates",
         {{"a", "/1"}, {"xyz", "/1"}, {"bab", "/1"}, {"A b", "/1"}},
         [](GroupSelectOptions &o) {
             // The keys are "a", "xyz", "bab" and "ab". The last two contain the "a" of row 0,
             // while "xyz" shares nothing with it.
             o.duplicates = true;
             o.dupFilename = false;
         },
         "..xx"},
        {"a recorded longer name holds the new one",
         {{"abcdef", "/1"}, {"cd", "/2"}, {"dc", "/3"}},
         [](GroupSelectOptions &o) {
             // Containment counts in both directions: "cd" lies within the earlier "abcdef". "dc"
             // has the same letters in another order and matches neither.
             o.duplicates = true;
             o.dupFilename = false;
         },
         ".x."},
        {"names empty after cleaning: duplicates with whole wort",
         {{"--", "/1"}, {" . ", "/2"}},
         [](GroupSelectOptions &o) {
             // Both names are reduced to an empty key, and two empty keys are equal when whole
             // names are compared.
             o.duplicates = true;
             o.dupFilename = false;
             o.dupWholeSongname = true;
         },
         ".x"},
        {"names empty after cleaning: no duplicates without whole wort",
         {{"--", "/1"}, {" . ", "/2"}},
         [](GroupSelectOptions &o) {
             // The same rows as above, but by containment an empty key matches nothing, though an
             // empty text is formally part of any other.
             o.duplicates = true;
             o.dupFilename = false;
         },
         ".."},
        {"casesenstive applies to song names",
         {{"Hello", "/1"}, {"hello", "/2"}},
         [](GroupSelectOptions &o) {
             // "Hello" and "hello" differ in their first letter only, and that is enough to keep
             // them apart here.
             o.duplicates = true;
             o.dupFilename = false;
             o.dupCaseSensitive = true;
         },
         ".."},
        {"file names are lower-cased even with casesenstive",
         {{"x", "/a/Hello.mp3"}, {"y", "/b/hello.MP3"}},
         [](GroupSelectOptions &o) {
             // Song names are switched off, so "x" and "y" do not matter. Both file keys are
             // "hellomp3" although case is to be respected.
             o.duplicates = true;
             o.dupSongname = false;
             o.dupCaseSensitive = true;
             o.dupWholeFilename = true;
         },
         ".x"},
        {"ignore nummerics",
         {{"01 Song", "/1"}, {"02 Song", "/2"}},
         [](GroupSelectOptions &o) {
             // Without their digits and blanks both names are "song"; with the digits they would
             // be "01song" and "02song".
             o.duplicates = true;
             o.dupFilename = false;
             o.dupWholeSongname = true;
             o.dupIgnoreNrs = true;
         },
         ".x"},
        {"specials kept",
         {{"a-b", "/1"}, {"ab", "/2"}},
         [](GroupSelectOptions &o) {
             // "a-b" keeps its hyphen and so is not equal to "ab".
             o.duplicates = true;
             o.dupFilename = false;
             o.dupWholeSongname = true;
             o.dupIgnoreSpecials = false;
         },
         ".."},
        {"section sign is special",
         {{"a§b", "/1"}, {"ab", "/2"}},
         [](GroupSelectOptions &o) {
             // The section sign is removed like the hyphen, which leaves "ab" in both rows.
             o.duplicates = true;
             o.dupFilename = false;
             o.dupWholeSongname = true;
         },
         ".x"},
        {"song and file from different earlier entries",
         {{"alpha", "/x/one.mp3"}, {"beta", "/x/two.mp3"}, {"alpha", "/y/two.mp3"}},
         [](GroupSelectOptions &o) {
             // Row 2 finds its song "alpha" in row 0 and its file "two.mp3" in row 1. Song and
             // file names are looked up separately, not as a pair.
             o.duplicates = true;
             o.dupWholeSongname = true;
             o.dupWholeFilename = true;
         },
         "..x"},
        {"a file name is recorded also when the song name did not match",
         {{"a", "/x/f.mp3"}, {"b", "/x/g.mp3"}, {"a", "/y/g.mp3"}},
         [](GroupSelectOptions &o) {
             // The song "b" of row 1 is new, yet its file "g.mp3" has to be remembered, or row 2
             // would find only its song name.
             o.duplicates = true;
             o.dupWholeSongname = true;
             o.dupWholeFilename = true;
         },
         "..x"},
        {"already selected entries are not recorded",
         {{"same", "/a/s.mp3", true}, {"same", "/b/s.mp3"}, {"same", "/c/s.mp3"}},
         [](GroupSelectOptions &o) {
             // Row 0 stays selected and is left out of the comparison, so row 1 counts as the
             // first "same" and only row 2 is its duplicate.
             o.duplicates = true;
             o.clearSelection = false;
         },
         "x.x"},
        {"clear first: selected entries are examined again",
         {{"same", "/a/s.mp3", true}, {"same", "/b/s.mp3"}},
         dup,
         ".x"},
        {"masks and the ID3 mode play no part in duplicate mode",
         {{"same", "/a/s.mp3"}, {"same", "/b/s.mp3"}},
         [](GroupSelectOptions &o) {
             // Outside duplicate mode the mask "zzz" would let neither row pass.
             o.duplicates = true;
             o.songnameMask = QStringLiteral("zzz");
             o.id3 = Mode::Filter;
         },
         ".x"},
        {"one entry", {{"a", "/1"}}, dup, "."},
    };
    // Both sides are held to the written result, so an error shared by the engine and the
    // reference still shows up.
    for (const Case &c : cases) {
        GroupSelectOptions o;
        c.set(o);
        const std::vector<GroupEntry> entries = entriesOf(c.rows);
        EXPECT_EQ(rowsText(runEngine(entries, o)), c.expected) << c.name;
        EXPECT_EQ(rowsText(reference::select(entries, o)), c.expected) << c.name << " (reference)";
    }
}

TEST(GroupSelect, TextRules)
{
    EXPECT_EQ(SelectText::specials().size(), 31);
    EXPECT_EQ(SelectText::specials().at(25), QChar(0xA7));
    // Trimming takes control characters such as 0x01 off the ends as well as blanks; the blank
    // between the letters stays.
    EXPECT_EQ(SelectText::trimmed(u"\x01 a b\t\n"), u"a b");
    // "@" and "[" are the neighbours of "A" and "Z" in ASCII, so they catch a range that is one
    // too wide. The umlauts lie outside ASCII and stay as they are.
    EXPECT_EQ(SelectText::asciiLower(u"AZaz@[ÄÉ"), u"azaz@[ÄÉ");
    // The first flag drops special characters, the second digits. Only the part after the last
    // slash is used, and here "01" and the "3" of "MP3" remain.
    EXPECT_EQ(SelectText::fileKey(u" /Music/Rock/01 - Song (Live).MP3 ", true, false),
              u"01songlivemp3");
    // There is no forward slash, so drive and folder stay in the key: "c", "old", "name" and "mp",
    // the 3 being dropped as a digit.
    EXPECT_EQ(SelectText::fileKey(u"C:\\old\\name.mp3", true, true), u"coldnamemp");
    // The flags are case, specials and digits in this order. The hyphen and the underscore go as
    // specials, the 1 as a digit.
    EXPECT_EQ(SelectText::songKey(u" A-1_b ", false, true, true), u"ab");
}

// A progress gauge that records what it was told.
class RecordingGauge : public ProgressGauge
{
public:
    // -1 and -2 lie outside the percent range, so one vector can keep the order of all three kinds
    // of call.
    void showGauge() override { events.push_back(-1); }
    void setPercent(int percent) override { events.push_back(percent); }
    void hideGauge() override { events.push_back(-2); }
    std::vector<int> events;
};

// The tag masks of filter mode on one tag each: a genre mask matches anywhere in the genre name,
// and "<none>" passes the fields the analyser reads as no tag.
TEST(GroupSelect, TagMasksOfFilterMode)
{
    struct TagCase
    {
        // The two member pointers name one mask and one tag field, so a single loop can test any
        // pairing.
        QString GroupSelectOptions::*mask;
        QString TagFields::*field;
        const char *maskText;
        const char *fieldText;
        bool passes;
    };
    using O = GroupSelectOptions;
    using T = TagFields;
    const TagCase cases[] = {
        {&O::tagGenre, &T::genre, "Rock", "Classic Rock", true},
        {&O::tagGenre, &T::genre, "rock", "Folk-Rock", true},
        {&O::tagGenre, &T::genre, "Rock", "Rock", true},
        {&O::tagGenre, &T::genre, "Rocks", "Rock", false},
        {&O::tagGenre, &T::genre, "Classic", "Rock", false},
        {&O::tagArtist, &T::artist, "<none>", "[no tag]", true},
        {&O::tagTitle, &T::title, "<NONE>", "[notag]", true},
        {&O::tagAlbum, &T::album, "<none>", "", true},
        {&O::tagYear, &T::year, "", "[no tag]", true},
        {&O::tagComment, &T::comment, "<none>", "[no tag]", true},
        {&O::tagComment, &T::comment, "<none>", "no tag", false},
        {&O::tagArtist, &T::artist, "<none>", "[No Tag]", false},
        {&O::tagArtist, &T::artist, "tag", "[no tag]", true}, // a substring like any other
    };
    for (const TagCase &c : cases) {
        GroupSelectOptions o;
        o.id3 = GroupSelectOptions::Id3Mode::Filter;
        o.*c.mask = QString::fromUtf8(c.maskText);
        TagFields tag;
        tag.valid = tag.hasTag = true;
        // Set before the field of the case, so that a genre case overwrites it. The other masks
        // stay at their defaults.
        tag.genre = QStringLiteral("Blues");
        tag.*c.field = QString::fromUtf8(c.fieldText);
        EXPECT_EQ(MaskRules(o).tagPasses(tag), c.passes) << c.maskText << " / " << c.fieldText;
    }
}

TEST(GroupSelect, GaugeShownAndHidden)
{
    RecordingGauge gauge;
    SongLists lists;
    fill(lists, entriesOf({{"a", "/1"}}));
    GroupSelectionRun(lists, &gauge, nullptr, nullptr).run(GroupSelectOptions{});
    // An assertion that stops the test, because front() and back() must not be called on an empty
    // vector.
    ASSERT_GE(gauge.events.size(), 2u);
    EXPECT_EQ(gauge.events.front(), -1);
    EXPECT_EQ(gauge.events.back(), -2);
    // Looks only at the calls between showing and hiding. With a single entry the progress can be
    // nothing but 0 or 100.
    for (std::size_t i = 1; i + 1 < gauge.events.size(); ++i)
        EXPECT_TRUE(gauge.events[i] == 0 || gauge.events[i] == 100);
}

// Random lists over a short alphabet, so that matches are common, through the engine and the
// plain rule.
QString randomText(QRandomGenerator &rng, const QString &alphabet, int maxLength)
{
    // bounded() excludes its limit, so the + 1 makes maxLength reachable. Length 0 is wanted too,
    // as empty names have rules of their own.
    const int n = int(rng.bounded(maxLength + 1));
    QString s;
    for (int i = 0; i < n; ++i)
        s += alphabet[int(rng.bounded(int(alphabet.size())))];
    return s;
}

// Leaves the ID3 mode at its default, so the random lists need neither files nor prompts. The
// results depend on the order of the draws: one added or moved here changes the lists that follow
// from the same seed.
GroupSelectOptions randomOptions(QRandomGenerator &rng)
{
    const auto coin = [&] { return rng.bounded(2) == 1; };
    GroupSelectOptions o;
    // Three rounds out of four look for duplicates, the fourth applies the masks.
    o.duplicates = rng.bounded(4) != 0;
    o.dupSongname = coin();
    o.dupFilename = coin();
    o.dupWholeSongname = coin();
    o.dupWholeFilename = coin();
    o.dupCaseSensitive = coin();
    o.dupIgnoreSpecials = coin();
    o.dupIgnoreNrs = coin();
    o.clearSelection = coin();
    const QStringList masks = {
        QStringLiteral("*"),   QStringLiteral("<None>"), QString(),
        QStringLiteral(" a "), QStringLiteral("B"),      QStringLiteral("ab"),
        QStringLiteral("/a"),  QStringLiteral("a*")};
    o.songnameMask = masks[int(rng.bounded(int(masks.size())))];
    o.filenameMask = masks[int(rng.bounded(int(masks.size())))];
    o.songnameCaseSensitive = coin();
    o.filenameCaseSensitive = coin();
    return o;
}

TEST(GroupSelect, SameSelectionAsThePlainRuleOnRandomLists)
{
    // The letters come in both cases along with blanks, special characters, a digit and a
    // non-ASCII letter, so that cleaning often makes different names equal.
    const QString songAlphabet = QStringLiteral("aAbB -1.§é");
    const QString fileAlphabet = QStringLiteral("aAb/\\:._2 ");
    QRandomGenerator rng(20240611);
    int selectedSomewhere = 0;
    for (int round = 0; round < 4000; ++round) {
        const GroupSelectOptions o = randomOptions(rng);
        // Gives 0 to 39 entries, so empty lists are tested as well.
        std::vector<GroupEntry> entries(rng.bounded(40));
        for (GroupEntry &e : entries) {
            e.songName = randomText(rng, songAlphabet, 6);
            e.fileName = randomText(rng, fileAlphabet, 8);
            e.selected = rng.bounded(5) == 0;
        }
        const std::vector<char> expected = reference::select(entries, o);
        const std::vector<char> got = runEngine(entries, o);
        ASSERT_EQ(rowsText(got), rowsText(expected)) << "round " << round;
        selectedSomewhere += std::count(got.begin(), got.end(), 1) > 0 ? 1 : 0;
    }
    // The lists are made so that most rounds select something.
    EXPECT_GT(selectedSomewhere, 2000);
}

TEST(GroupSelect, LongListsOnWorkerThreads)
{
    // Long enough for the rules to run on a worker thread (and the masks on several).
    QRandomGenerator rng(99);
    for (int round = 0; round < 6; ++round) {
        GroupSelectOptions o = randomOptions(rng);
        // Overrides the random choice after it was drawn: rounds 0 to 3 look for duplicates among
        // 6000 entries, rounds 4 and 5 apply masks to 140000.
        o.duplicates = round < 4;
        o.dupSongname = o.dupFilename = true;
        const std::size_t n = o.duplicates ? 6000 : 140000;
        std::vector<GroupEntry> entries(n);
        for (GroupEntry &e : entries) {
            e.songName = randomText(rng, QStringLiteral("abcdefgh -1"), 9);
            e.fileName = QStringLiteral("/m/") + randomText(rng, QStringLiteral("abcdefgh_2"), 9);
            e.selected = rng.bounded(8) == 0;
        }
        ASSERT_EQ(rowsText(runEngine(entries, o)), rowsText(reference::select(entries, o)))
            << "round " << round;
    }
}

TEST(GroupSelect, DuplicateIndexOnThreadsGivesTheSameAnswers)
{
    QRandomGenerator rng(5);
    std::vector<QString> texts(3000);
    for (QString &t : texts)
        t = randomText(rng, QStringLiteral("abc"), 12);
    // The last argument is the number of threads, the second whether whole texts are compared.
    const std::vector<char> got = DuplicateIndex::matches(texts, false, nullptr, 4);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bool expected = false;
        // The plain rule: compare with each earlier text until one matches. Text 0 has none before
        // it and is never a duplicate.
        for (std::size_t j = 0; j < i && !expected; ++j)
            expected = reference::matches(texts[i], texts[j], false);
        ASSERT_EQ(bool(got[i]), expected) << "text " << i;
    }
    // Long enough for the automatic choice to use threads.
    std::vector<QString> many(60000);
    for (QString &t : many)
        t = randomText(rng, QStringLiteral("abcdefghij"), 14);
    // Here the answers of one thread are the measure, since comparing each pair of 60000 texts
    // would take up to about 1.8 billion steps.
    EXPECT_EQ(DuplicateIndex::matches(many, false),
              DuplicateIndex::matches(many, false, nullptr, 1));
}

TEST(GroupSelect, DuplicateIndexOnLongRepetitiveTexts)
{
    // Longer texts over two letters stress the failure links; units on both sides of the
    // surrogates check that the texts are ordered by their UTF-16 units throughout.
    QRandomGenerator rng(7);
    // By UTF-16 units 0xD83D comes before 0xFF01, by code points the pair comes after it.
    // randomText() picks single units, so halves of the pair also occur alone.
    const QString units = QString::fromUtf16(u"a\xFF01\xD83D\xDE00");
    for (int round = 0; round < 200; ++round) {
        std::vector<QString> texts(rng.bounded(1, 80));
        for (QString &t : texts)
            t = randomText(rng, round % 3 == 1 ? units : QStringLiteral("ab"),
                           int(rng.bounded(1, 24)));
        // The cycles of 3 and 4 rounds have no common factor, so within 12 rounds both alphabets
        // meet both ways of comparing.
        const bool whole = round % 4 == 0;
        const std::vector<char> got = DuplicateIndex::matches(texts, whole);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            bool expected = false;
            for (std::size_t j = 0; j < i && !expected; ++j)
                expected = reference::matches(texts[i], texts[j], whole);
            ASSERT_EQ(bool(got[i]), expected) << "round " << round << " text " << i;
        }
    }
}

} // namespace
