/*
 * Runs the group selection in its ID3 modes over a short list of MPEG files and checks which rows
 * end up selected and which questions come up on the way. A Rig owns the list, a temporary folder
 * and the scripted prompts; its run() turns the selection into a text with one character a row, so
 * "x..x." means rows 0 and 3. The answers must be scripted before run() is called, and questions()
 * tells afterwards what was asked. Songs that a test adds lengthen the text at its end.
 */
#include "ScriptedPrompts.h"

#include "select/GroupSelectionRun.h"
#include "songs/SongLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Mode = GroupSelectOptions::Id3Mode;

const QString Fixtures = QStringLiteral(VPLINQ_FIXTURES "/mpeg/");

// Every question is answered by the script; the selection is noted each time one is asked.
class NotingPrompts : public ScriptedPrompts
{
public:
    explicit NotingPrompts(SongLists &lists) : m_lists(lists) {}
    Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
                   Button defaultButton) override
    {
        // Noted before the answer is given, so it holds what the run had selected up to this
        // question and nothing that follows from the answer.
        selectionAtQuestion.push_back(m_lists.selectedAvailableRows());
        return ScriptedPrompts::message(icon, title, text, buttons, defaultButton);
    }
    std::vector<QList<int>> selectionAtQuestion;

private:
    SongLists &m_lists;
};

// The songs: tagged ("Only Version One", artist "Band", track 7, Jazz, 2024; "Both Tags",
// track 3, Rock, 1999), untagged, deleted, and a text file that holds no frames.
struct Rig
{
    Rig()
    {
        EXPECT_TRUE(dir.isValid());
        QFile text(dir.filePath(QStringLiteral("notes.mp3")));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("these are no MPEG frames at all\n");
        text.close();
        // Only the path is made, never the file, so opening it fails.
        gone = dir.filePath(QStringLiteral("deleted.mp3"));
        // The order of these appends fixes the positions in the expected texts: 0 tagged, 1
        // untagged, 2 deleted, 3 tagged, 4 the text file. New songs belong after them.
        lists.available().append(QStringLiteral("one"), Fixtures + "id3v1-only.mp3");
        lists.available().append(QStringLiteral("plain"), Fixtures + "cbr128-stereo-44k.mp3");
        lists.available().append(QStringLiteral("gone"), gone);
        lists.available().append(QStringLiteral("both"), Fixtures + "both-tags.mp3");
        lists.available().append(QStringLiteral("text"), text.fileName());
    }
    QString run(const GroupSelectOptions &o, int workers = 0)
    {
        GroupSelectionRun run(lists, nullptr, &prompts, nullptr);
        run.setTagWorkers(workers);
        run.run(o);
        QString s;
        const QList<int> rows = lists.selectedAvailableRows();
        for (int r = 0; r < lists.available().count(); ++r)
            s += rows.contains(r) ? 'x' : '.';
        return s;
    }
    QStringList questions() const
    {
        QStringList out;
        for (const auto &q : prompts.asked())
            out << q.text;
        return out;
    }
    // The questions with the folder of this rig's own files left out, one a line.
    std::string questionLines() const
    {
        // Two rigs have different temporary folders, so without the replacement their questions
        // could not compare equal.
        return questions().join('\n').replace(dir.path(), QStringLiteral("<dir>")).toStdString();
    }

    QTemporaryDir dir;
    QString gone;
    SongLists lists;
    // Must stay below lists: members are built in the order declared, and the prompts keep a
    // reference to the lists.
    NotingPrompts prompts{lists};
};

TEST(GroupSelectId3, ModesOverRealFiles)
{
    struct Case
    {
        const char *name;
        std::function<void(GroupSelectOptions &)> set;
        const char *expected;
    };
    // Sets filter mode and then applies the change of the case. The change is captured by copy
    // because the returned function lives on in the table after this call has ended.
    const auto filter = [](auto &&more) {
        return [more](GroupSelectOptions &o) {
            o.id3 = Mode::Filter;
            more(o);
        };
    };
    // In filter mode a file without a tag fails even when every mask is "*", so rows 1, 2 and 4
    // stay dots. The year " 1999 " finds nothing while "1999" finds row 3: the blanks take part in
    // the comparison.
    const std::vector<Case> cases = {
        {"with tag", [](GroupSelectOptions &o) { o.id3 = Mode::WithTag; }, "x..x."},
        {"without tag", [](GroupSelectOptions &o) { o.id3 = Mode::WithoutTag; }, ".x..."},
        {"filter, every mask *", filter([](GroupSelectOptions &) {}), "x..x."},
        {"track 07", filter([](GroupSelectOptions &o) { o.tagTrack = QStringLiteral("07"); }),
         "x...."},
        {"track <none>",
         filter([](GroupSelectOptions &o) { o.tagTrack = QStringLiteral("<none>"); }), "....."},
        {"track x", filter([](GroupSelectOptions &o) { o.tagTrack = QStringLiteral("x"); }),
         "....."},
        {"genre rock", filter([](GroupSelectOptions &o) { o.tagGenre = QStringLiteral("Rock"); }),
         "...x."},
        {"title substring ignores case",
         filter([](GroupSelectOptions &o) { o.tagTitle = QStringLiteral("VERSION"); }), "x...."},
        {"year", filter([](GroupSelectOptions &o) { o.tagYear = QStringLiteral(" 1999 "); }),
         "....."},
        {"year trimmed only for the * test",
         filter([](GroupSelectOptions &o) { o.tagYear = QStringLiteral("1999"); }), "...x."},
        {"comment <none>",
         filter([](GroupSelectOptions &o) { o.tagComment = QStringLiteral("<NONE>"); }), "....."},
        {"a failed name mask still reads the file, then the tag decides nothing",
         [](GroupSelectOptions &o) {
             // The names "plain" and "text" hold no "o". The question about notes.mp3 is expected
             // all the same, which shows that its file is opened although the mask has failed.
             o.id3 = Mode::WithTag;
             o.songnameMask = QStringLiteral("o");
         },
         "x..x."},
    };
    for (const Case &c : cases) {
        // A fresh rig for each case, or the questions of earlier cases would be counted again.
        Rig r;
        r.prompts.answerMessagesWith(Prompts::Ignore);
        GroupSelectOptions o;
        c.set(o);
        EXPECT_EQ(r.run(o), c.expected) << c.name;
        // One question for each file that cannot be loaded, in list order.
        EXPECT_EQ(r.questions(),
                  (QStringList{"Error openning file: " + r.gone,
                               "Error openning file: " + r.dir.filePath("notes.mp3")}))
            << c.name;
    }
}

// A tagger writes four NUL bytes for no year: such a year is empty, as it looks in the editor.
TEST(GroupSelectId3, AYearOfNulBytesIsEmptyForTheNoneMask)
{
    Rig r;
    const QString noYear = r.dir.filePath(QStringLiteral("no-year.mp3"));
    // Works on a copy, so that the fixture keeps its year for the other tests.
    ASSERT_TRUE(QFile::copy(Fixtures + "id3v1-only.mp3", noYear));
    QFile file(noYear);
    // QFile::copy takes over the permissions too, so the copy of a read-only fixture could not be
    // opened for writing without this.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // An ID3v1 tag is the last 128 bytes of a file: 3 for "TAG" and 30 each for title, artist and
    // album put the four-byte year at 3 + 90 = 93.
    ASSERT_TRUE(file.seek(file.size() - 128 + 93));
    ASSERT_EQ(file.write(QByteArray(4, '\0')), 4);
    file.close();
    r.lists.available().append(QStringLiteral("no year"), noYear);
    r.prompts.answerMessagesWith(Prompts::Ignore);
    GroupSelectOptions o;
    o.id3 = Mode::Filter;
    o.tagYear = QStringLiteral("<none>");
    EXPECT_EQ(r.run(o), ".....x"); // the tags of 2024 and 1999 not
}

TEST(GroupSelectId3, ADeletedFileIsAskedAboutOnceAndStaysUnselected)
{
    Rig r;
    // Ignore is for the deleted file, Cancel for the text file in the last row. Rows 0 and 3 are
    // expected even so: cancelling does not take back what was selected before.
    r.prompts.answer(Prompts::Ignore).answer(Prompts::Cancel);
    GroupSelectOptions o;
    o.id3 = Mode::WithTag;
    EXPECT_EQ(r.run(o), "x..x.");
    ASSERT_EQ(r.prompts.count(), 2);
    EXPECT_EQ(r.prompts.asked()[0].text, "Error openning file: " + r.gone);
    EXPECT_EQ(r.prompts.asked()[0].buttons, Prompts::Cancel | Prompts::Retry | Prompts::Ignore);
    // What passed before the question is already selected when it comes.
    EXPECT_EQ(r.prompts.selectionAtQuestion[0], QList<int>{0});
}

TEST(GroupSelectId3, ModeIgnoreOpensNoFileAndAlreadySelectedEntriesAreNotRead)
{
    Rig r;
    // Any question would fail the test: nothing is scripted.
    EXPECT_EQ(r.run(GroupSelectOptions{}), "xxxxx");

    Rig s;
    // Row 2 is the deleted file; the range covers both of its columns.
    s.lists.availableSelection().select(
        QItemSelection(s.lists.available().index(2, 0), s.lists.available().index(2, 1)),
        QItemSelectionModel::Select);
    GroupSelectOptions o;
    o.id3 = Mode::WithTag;
    // Without this the run would clear row 2 first, open the deleted file and ask a second
    // question.
    o.clearSelection = false;
    s.prompts.answer(Prompts::Ignore); // the text file only: the deleted one is selected
    EXPECT_EQ(s.run(o), "x.xx.");
    EXPECT_EQ(s.questions(), QStringList{"Error openning file: " + s.dir.filePath("notes.mp3")});
}

TEST(GroupSelectId3, WorkerThreadsGiveTheSingleThreadedResultAndQuestions)
{
    const auto longList = [](Rig &r) {
        // The five songs again and again, so the workers read ahead of the run.
        for (int k = 0; k < 60; ++k)
            for (int i = 0; i < 5; ++i) {
                // Takes its own copy of the entry, since the list it comes from grows in the next
                // line.
                const SongEntry e = r.lists.available().at(i);
                r.lists.available().append(e.songName, e.fileName);
            }
    };
    GroupSelectOptions o;
    o.id3 = Mode::Filter;
    o.tagArtist = QStringLiteral("band");
    Rig single, threaded;
    longList(single);
    longList(threaded);
    single.prompts.answerMessagesWith(Prompts::Ignore);
    threaded.prompts.answerMessagesWith(Prompts::Ignore);
    const QString expected = single.run(o, 0);
    EXPECT_EQ(threaded.run(o, 4), expected);
    EXPECT_EQ(threaded.questionLines(), single.questionLines());
    EXPECT_EQ(single.prompts.count(), 2 * 61);
    // Compares the selection at each question too, so reading ahead must not let later rows show
    // up as selected early.
    EXPECT_EQ(threaded.prompts.selectionAtQuestion, single.prompts.selectionAtQuestion);
    // The list holds 5 + 60 * 5 = 305 entries, 61 of each song. Two of the five match the artist
    // and two others cannot be loaded, hence 2 * 61 here and above.
    EXPECT_EQ(expected.count('x'), 2 * 61);
}

} // namespace

namespace {

TEST(GroupSelectId3, AFileWithOnlyAnID3v2TagCountsAsOneWithoutTag)
{
    Rig rig;
    rig.lists.available().append(QStringLiteral("v2"), Fixtures + "id3v2-only-latin1.mp3");
    rig.prompts.answerMessagesWith(Prompts::Ignore); // the deleted file and the text file
    GroupSelectOptions o;
    o.id3 = Mode::WithoutTag;
    // The added song is row 5. The second run below starts from an empty selection because
    // clearSelection is on by default.
    EXPECT_EQ(rig.run(o), ".x...x");
    o.id3 = Mode::Filter;
    o.tagArtist = QStringLiteral("Band");
    EXPECT_EQ(rig.run(o), "x..x..");
}

} // namespace
