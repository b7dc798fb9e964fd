/*
 * Checks the ID3v1 tag editor from its pure rules up to the bytes it leaves on disk, together with
 * the text lines shown about an audio file. The static rules are tested with tables of input and
 * expected result. The save tests load a file into a TMPEGAudio, let a TagEditor fill its fields,
 * queue the answers to the coming message boxes, save, and then compare the result, the boxes and
 * the file. Answers must be queued before save(), because the boxes are answered while it runs.
 * The last tests start a separate probe program as another user and compare what it prints, since
 * root may write to files whatever their mode.
 */
#include "mpeg/TagEditor.h"
#include "mpeg/FileInfoLines.h"
#include "mpeg/Genres.h"
#include "mpeg/MPEGAudio.h"

#include "ScriptedPrompts.h"
#include "TagFiles.h"
#include "Unprivileged.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mpg123.h>

#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace TagFiles;
using Result = TagEditor::SaveResult;

namespace {

TEST(TagEditorGenres, UnknownFirstThenEveryNameSortedWithoutRegardToCase)
{
    const QList<TagEditor::GenreEntry> list = TagEditor::genreList();
    ASSERT_EQ(list.size(), Genres::Count + 1);
    EXPECT_EQ(list[0].name, "<Unknown>");
    // The number 255 stands for no known genre here; fill() also shows it for a genre byte beyond
    // the table.
    EXPECT_EQ(list[0].number, 255);
    QSet<int> numbers;
    for (int i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, Genres::name(list[i].number));
        numbers.insert(list[i].number);
        // Row 0 is fixed and stays outside the sort check, so the first comparison is row 1 with
        // row 2. The comparison is strict, so two names that differ only in case would fail as
        // well.
        if (i > 1) {
            EXPECT_LT(QString::compare(list[i - 1].name, list[i].name, Qt::CaseInsensitive), 0)
                << list[i - 1].name.toStdString() << " / " << list[i].name.toStdString();
        }
    }
    // A set drops duplicates, so reaching the full count proves that no genre number appears twice
    // and, with the list size checked above, that none is left out.
    EXPECT_EQ(numbers.size(), Genres::Count);
    // Case does not count: "AlternRock" sorts between "Alternative" and "Ambient".
    EXPECT_EQ(list[1].name, "A capella");
    // Gives the row of a name, or -1 if it is absent. A missing name cannot pass the neighbour
    // checks by chance: with both names absent the comparison would be -1 with 0.
    const auto at = [&](const char *name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].name == QLatin1String(name))
                return i;
        return -1;
    };
    EXPECT_EQ(at("AlternRock"), at("Alternative") + 1);
    EXPECT_EQ(at("Ambient"), at("AlternRock") + 1);
}

TEST(TagEditorDefaults, SongNameSplitsAtTheFirstDash)
{
    // Outer blanks go before the split, so "  - Title  " gives an empty artist, while the blank
    // between artist and dash stays: "Artist - Title" gives "Artist ". In "A - - B" the rest after
    // the first dash still begins with a dash once trimmed; that one goes too, leaving "B".
    const struct
    {
        const char *song, *artist, *title;
    } cases[] = {
        {"Artist - Title", "Artist ", "Title"}, // trimmed before its "-" is dropped
        {"Song Without Dash", "", "Song Without Dash"},
        {"A-B", "A", "B"},
        {"Artist -- Title", "Artist ", "Title"}, // one more leading "-" goes
        {"A - - B", "A ", "B"},
        {"  - Title  ", "", "Title"},
        {"Artist -", "Artist ", ""},
        {"AC-DC - Song", "AC", "DC - Song"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const TagEditor::Names n = TagEditor::defaultsFromSongName(QString::fromUtf8(c.song));
        EXPECT_EQ(n.artist, QString::fromUtf8(c.artist)) << c.song;
        EXPECT_EQ(n.title, QString::fromUtf8(c.title)) << c.song;
    }
    // Each half is 40 characters long and comes back cut to the 30 that an ID3v1 name field holds.
    // Starting names are shortened quietly; text the user typed is refused by save() instead.
    const TagEditor::Names longName =
        TagEditor::defaultsFromSongName(QString(40, 'a') + " - " + QString(40, 'b'));
    EXPECT_EQ(longName.artist, QString(30, 'a'));
    EXPECT_EQ(longName.title, QString(30, 'b'));
}

TEST(FileInfoLinesText, MegabytesFollowTheHashHashDotHashPattern)
{
    const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    // A # prints no digit for a leading or trailing zero, so 0.3 becomes ",3" and 4.0 becomes "4".
    // The two sizes around 0.05 MB mark the rounding limit: 52428 / 1048576 is just below it and
    // gives nothing, 52429 is just above it and gives ",1".
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {3981312, "3,8"},
        {314573, ",3"},     // 0.29999... rounds up to ,3
        {4 * 1048576, "4"}, // no separator for a zero decimal
        {262144, ",3"},     // 0.25: halves go up
        {52428, ""},        // under 0.05: nothing at all
        {52429, ",1"},
        {0, ""},
        {12939427, "12,3"},               // 12.34
        {qint64(1024) * 1048576, "1024"}, // no digit grouping
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileInfoLines::megabytes(c.bytes, comma), QString::fromUtf8(c.text)) << c.bytes;
    EXPECT_EQ(FileInfoLines::megabytes(3981312, point), "3.8");
    // The qint64 is needed: 2500 * 1048576 is 2621440000, more than a 32-bit int can hold. An
    // English locale would normally group this as "2,500".
    EXPECT_EQ(FileInfoLines::megabytes(qint64(2500) * 1048576, point), "2500");
}

TEST(FileInfoLinesText, ModifiedDateAndTheZeroDate)
{
    // Day, month and the time parts have one digit each, so the expected text also proves the
    // leading zeros and that the day comes before the month.
    const QDateTime when(QDate(2007, 3, 9), QTime(4, 5, 6));
    EXPECT_EQ(FileInfoLines::dateText(when), "09.03.07 04:05:06");
    EXPECT_EQ(FileInfoLines::dateText(QDateTime()), "");
}

TEST(FileInfoLinesText, EveryLineOfATaggedAVbrAndAMissingFile)
{
    const QLocale comma(QLocale::German, QLocale::Germany);
    TMPEGAudio audio;
    audio.SetFileName(fixture("with-tag.mp3"));
    FileInfoLines l = FileInfoLines::of(audio, comma);
    // 17263 bytes are about 0.016 MB, which rounds to nothing, so the bracket keeps just its blank
    // and the unit.
    EXPECT_EQ(l.length, "17263 ( MB)");
    EXPECT_EQ(l.duration, "00:00:01 (1 sec)");
    EXPECT_EQ(l.version, "1.0");
    EXPECT_EQ(l.layer, "III");
    EXPECT_EQ(l.sampleRate, "44100Hz");
    EXPECT_EQ(l.bitRate, "128kbps");
    EXPECT_EQ(l.mode, "Single-Channel");
    // The volume label and the modification time depend on where and when the fixture was stored,
    // so the expected values come from the same sources instead of being written out.
    EXPECT_EQ(l.volume, audio.VolumeLabel());
    EXPECT_EQ(l.copyrighted, "No");
    EXPECT_EQ(l.orginal, "Yes");
    EXPECT_EQ(l.errorProtection, "No");
    EXPECT_EQ(l.padding, audio.Padding() ? "1" : "0");
    EXPECT_EQ(l.modified, QFileInfo(fixture("with-tag.mp3"))
                              .lastModified()
                              .toString(QStringLiteral("dd.MM.yy hh:mm:ss")));
    EXPECT_EQ(l.valied, "Yes");
    EXPECT_EQ(l.firstValidHeader, "0");
    // For layer III the frame length is 144 * bit rate / sample rate: 144 * 128000 / 44100 is
    // 417.96, cut to whole bytes.
    EXPECT_EQ(l.frameSize, "417");
    EXPECT_EQ(l.tagGroupCaption, "ID3-Tag (tag is present):");

    audio.SetFileName(fixture("vbr.mp3"));
    l = FileInfoLines::of(audio, comma);
    EXPECT_EQ(l.bitRate, "VBR");
    EXPECT_EQ(l.tagGroupCaption, "ID3-Tag (no tag present):");

    // The same analyser object is used for the third file, so this also shows that a missing file
    // resets the values instead of leaving those of the VBR file behind.
    audio.SetFileName(fixture("gone.mp3"));
    l = FileInfoLines::of(audio, comma);
    EXPECT_EQ(l.length, "0 ( MB)");
    EXPECT_EQ(l.duration, "00:00:00 (0 sec)");
    EXPECT_EQ(l.modified, "");
    EXPECT_EQ(l.valied, "No");
    EXPECT_EQ(l.version, "Unknown");
    EXPECT_EQ(l.sampleRate, "0Hz");
    EXPECT_EQ(l.bitRate, "0kbps");
}

TEST(TagEditorRules, CommentReadsBackBesideTheTrack)
{
    // The comment field has 30 bytes and the track number lies in the last of them. 28 characters
    // leave room for a zero byte and the track. With 29 characters no zero byte is left before the
    // track, so a track of 7 would be read as a 30th character.
    const QString c28(28, 'c'), c29(29, 'c');
    const QString c30 = QString(29, 'c') + QLatin1Char('x');
    // Two cases pass although the field is full. A track equal to a blank is trimmed off again
    // after 29 characters, and a 30-character comment ending in 'x' survives when the track byte
    // is that same 'x'. Omega fails for lack of a byte in the code page, not for its length.
    const struct
    {
        QString comment;
        int track;
        bool readsBack;
    } cases[] = {
        {c28, 200, true}, {c29, 0, true},
        {c29, 7, false},  {c29, ' ', true},
        {c30, 'x', true}, {c30, 0, false},
        {c30, 7, false},  {QString(31, 'c'), 0, false},
        {"", 9, true},    {QStringLiteral("\u03A9"), 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagEditor::commentReadsBack(c.comment, quint8(c.track), CodePage()), c.readsBack)
            << c.comment.size() << " chars, track " << c.track;
}

TEST(TagEditorRules, FieldsHoldWindows1252BytesUpToTheirCapacity)
{
    EXPECT_TRUE(TagEditor::fits(QString(30, 'a'), 30, CodePage()));
    EXPECT_FALSE(TagEditor::fits(QString(31, 'a'), 30, CodePage()));
    EXPECT_TRUE(
        TagEditor::fits(QStringLiteral("\u20AC\u00E9"), 2, CodePage())); // euro sign and e acute
    EXPECT_FALSE(TagEditor::fits(QStringLiteral("\u03A9"), 30, CodePage())); // Greek omega: no byte
    EXPECT_EQ(TagEditor::trackNumber(" 12 "), 12);
    // Parsing does not check the range; save() refuses 300 and -1 itself. Text that is no number
    // gives an empty result, which save() treats differently: it keeps the old track.
    EXPECT_EQ(TagEditor::trackNumber("300"), 300);
    EXPECT_EQ(TagEditor::trackNumber("-1"), -1);
    EXPECT_FALSE(TagEditor::trackNumber("7a"));
    EXPECT_FALSE(TagEditor::trackNumber(""));
}

// Gives each test its own folder, scripted message boxes and an analyser with its editor. Tests
// that change a file work on one inside the folder, so the fixtures stay as they are.
class TagEditorSave : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Loads a file into the analyser and the editor.
    void open(const QString &file, const QString &song = QStringLiteral("Song"))
    {
        audio = std::make_unique<TMPEGAudio>(&prompts);
        audio->SetFileName(file);
        editor = std::make_unique<TagEditor>(*audio, prompts);
        editor->setSongName(song);
    }
    // Offsets into these 128 bytes used below: title at 3, artist at 33, album at 63, year at 93,
    // comment at 97, track at 126, genre at 127. The result is a tag only if the file has one.
    QByteArray lastTag(const QString &file) { return read(file).right(128); }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the editor goes before the analyser it was given,
    // and both go before the prompts they were given. Keep this order.
    ScriptedPrompts prompts;
    std::unique_ptr<TMPEGAudio> audio;
    std::unique_ptr<TagEditor> editor;
};

TEST_F(TagEditorSave, FillShowsTheTagOrTheSongNameDefaults)
{
    open(fixture("with-tag.mp3"));
    TagEditor::Fields f = editor->fill();
    EXPECT_EQ(f.artist, "Tagged Artist");
    EXPECT_EQ(f.title, "Tagged Title");
    EXPECT_EQ(f.album, "Tagged Album");
    EXPECT_EQ(f.year, "2001");
    EXPECT_EQ(f.track, "5");
    EXPECT_EQ(f.comment, "a comment");
    EXPECT_EQ(f.genre, 8);

    open(fixture("no-tag.mp3"), QStringLiteral("Some Artist - Some Title"));
    f = editor->fill();
    EXPECT_EQ(f.artist, "Some Artist ");
    EXPECT_EQ(f.title, "Some Title");
    EXPECT_EQ(f.album, "");
    EXPECT_EQ(f.comment, "");
    // Without a tag the year is four blanks, not empty. A tag whose year holds zero bytes gives an
    // empty text instead.
    EXPECT_EQ(f.year, "    ");
    EXPECT_EQ(f.track, "0");
    EXPECT_EQ(f.genre, 255);

    // A song name without a dash has no artist part, so the whole name becomes the title and a
    // fixed marker fills the artist.
    open(fixture("no-tag.mp3"), QStringLiteral("Just A Name"));
    f = editor->fill();
    EXPECT_EQ(f.artist, "[notag]");
    EXPECT_EQ(f.title, "Just A Name");
}

TEST_F(TagEditorSave, AnID3v2TagGivesTheStartingNamesOnlyWhereTheSongNameWouldBeSplit)
{
    const QString v2 = QStringLiteral(VPLINQ_FIXTURES "/mpeg/id3v2-only-latin1.mp3");
    const auto openReading = [&](const QString &file, ID3v2Use use, const QString &song) {
        audio = std::make_unique<TMPEGAudio>(&prompts);
        // The ID3v2 choice is set before the file name, so that it already applies when the file
        // is loaded.
        audio->SetReadID3v2(use);
        audio->SetFileName(file);
        editor = std::make_unique<TagEditor>(*audio, prompts);
        editor->setSongName(song);
        return editor->fill();
    };
    TagEditor::Fields f = openReading(v2, ID3v2Use::WithoutID3v1, QStringLiteral("Some - Name"));
    EXPECT_EQ(f.artist, QStringLiteral(u"Caf\u00e9 Band"));
    EXPECT_EQ(f.title, "Latin Title");
    EXPECT_EQ(f.album, ""); // the other fields stay those of the missing ID3v1 tag
    EXPECT_EQ(f.genre, 255);
    // Not read (the setting's 0): the song name as before.
    f = openReading(v2, ID3v2Use::Never, QStringLiteral("Some - Name"));
    EXPECT_EQ(f.artist, "Some ");
    EXPECT_EQ(f.title, "Name");
    // An ID3v1 tag is shown as it is, whatever an ID3v2 tag says.
    const QString both = dir.filePath("both.mp3");
    // An ID3v1 tag is the last 128 bytes of a file, so appending one to the ID3v2 fixture gives a
    // file with both kinds.
    write(both, read(v2) + tag("V1 Title", "V1 Band", "", "", "", 0, 255));
    f = openReading(both, ID3v2Use::Preferred, QStringLiteral("Some - Name"));
    EXPECT_EQ(f.artist, "V1 Band");
    EXPECT_EQ(f.title, "V1 Title");
}

TEST_F(TagEditorSave, FillShowsGenreNamesOnlyForTheTable)
{
    const QByteArray body = read(fixture("no-tag.mp3"));
    // 125 is the last genre shown as itself. 126 and 200 are valid bytes in a tag but have no row
    // in the list, so they appear as 255, just like a real 255.
    for (const auto &[genre, shown] :
         {std::pair{0, 0}, {125, 125}, {126, 255}, {200, 255}, {255, 255}}) {
        const QString file = dir.filePath(QStringLiteral("g%1.mp3").arg(genre));
        write(file, body + tag("T", "A", "", QByteArray(4, '\0'), "", 1, genre));
        open(file);
        const TagEditor::Fields f = editor->fill();
        EXPECT_EQ(f.genre, shown) << genre;
        EXPECT_EQ(f.year, "") << "an edit box stops at the zero byte";
    }
}

TEST_F(TagEditorSave, WriteReplacesTheTagWithTheTrimmedEdits)
{
    const QString file = copy("with-tag.mp3", dir.path());
    const QByteArray before = read(file);
    open(file);
    TagEditor::Fields f = editor->fill();
    f.artist = QStringLiteral("  New Artist  ");
    // Both characters lie outside ASCII and take one byte each in Windows-1252: E9 for the
    // accented e and 80 for the euro sign. The tag compared below shows those bytes.
    f.title = QStringLiteral("Caf\u00E9 \u20AC");
    f.album = QString();
    f.year = QStringLiteral(" 99 ");
    f.track = QStringLiteral("12");
    f.comment = QStringLiteral("x ");
    f.genre = 0; // Blues: the genre's number, not its row in the sorted list
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().text, "Are you sure you want to write ID3-Tag to this file?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);

    const QByteArray after = read(file);
    // An unchanged size proves that the old tag was overwritten; a second one appended after it
    // would add 128 bytes.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(after.size() - 128), before.left(before.size() - 128));
    EXPECT_EQ(after.right(128), tag("Caf\xE9 \x80", "New Artist", "", "99", "x", 12, 0));
    // A new analyser has to read the values from disk, so edits that merely stayed in the old
    // object's memory would not pass.
    TMPEGAudio back;
    back.SetFileName(file);
    EXPECT_EQ(back.Artist(), "New Artist");
    EXPECT_EQ(back.Title(), QStringLiteral("Caf\u00E9 \u20AC"));
    EXPECT_EQ(back.Track(), 12);
    EXPECT_EQ(back.Genre(), 0);
}

// The ID3v1 tag libmpg123 finds at the end of a file, or nothing.
std::optional<mpg123_id3v1> mpg123Tag(const QString &path)
{
    // The handle is freed on the early return too. The deleter also runs after mpg123_close() at
    // the normal end.
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> h(mpg123_new(nullptr, nullptr),
                                                               &mpg123_delete);
    EXPECT_TRUE(h);
    if (!h || mpg123_open(h.get(), QFile::encodeName(path).constData()) != MPG123_OK)
        return std::nullopt;
    EXPECT_EQ(mpg123_scan(h.get()), MPG123_OK);
    mpg123_id3v1 *v1 = nullptr;
    mpg123_id3v2 *v2 = nullptr;
    EXPECT_EQ(mpg123_id3(h.get(), &v1, &v2), MPG123_OK);
    std::optional<mpg123_id3v1> tag;
    // The pointer refers to memory of the handle, so the struct is copied out before the handle is
    // closed and deleted. It stays null for a file without a tag, which gives the empty result.
    if (v1)
        tag = *v1;
    mpg123_close(h.get());
    return tag;
}

TEST_F(TagEditorSave, WrittenAndRemovedTagsAsLibmpg123ReadsThem)
{
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    const QString file = copy("no-tag.mp3", dir.path());
    EXPECT_FALSE(mpg123Tag(file));
    open(file);
    TagEditor::Fields f = editor->fill();
    f.artist = QStringLiteral("An Artist");
    f.title = QStringLiteral("A Title");
    f.album = QStringLiteral("An Album");
    f.year = QStringLiteral("1987");
    f.comment = QStringLiteral("A comment");
    f.track = QStringLiteral("12");
    f.genre = 17;
    prompts.answer(Prompts::Yes);
    ASSERT_EQ(editor->save(f), Result::Done);
    const auto v1 = mpg123Tag(file);
    ASSERT_TRUE(v1);
    EXPECT_EQ(QByteArray(v1->tag, 3), "TAG");
    // The fields of mpg123_id3v1 have fixed widths and need not end in a zero byte, so the length
    // is given. Comparing the full width also proves that the rest is filled with zeros, not
    // blanks.
    EXPECT_EQ(QByteArray(v1->title, 30), QByteArray("A Title").leftJustified(30, '\0'));
    EXPECT_EQ(QByteArray(v1->artist, 30), QByteArray("An Artist").leftJustified(30, '\0'));
    EXPECT_EQ(QByteArray(v1->album, 30), QByteArray("An Album").leftJustified(30, '\0'));
    EXPECT_EQ(QByteArray(v1->year, 4), "1987");
    // ID3v1.1: a zero byte before the track number.
    EXPECT_EQ(QByteArray(v1->comment, 30),
              QByteArray("A comment").leftJustified(28, '\0') + '\0' + char(12));
    EXPECT_EQ(v1->genre, 17);

    open(file);
    prompts.answer(Prompts::Yes);
    // Default fields count as empty with an unknown genre, so this save removes the tag.
    ASSERT_EQ(editor->save(TagEditor::Fields{}), Result::Done);
    EXPECT_FALSE(mpg123Tag(file));
}

TEST_F(TagEditorSave, WriteAppendsATagToAFileWithout)
{
    const QString file = copy("no-tag.mp3", dir.path());
    const QByteArray before = read(file);
    open(file, QStringLiteral("Some Artist - Some Title"));
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(editor->fill()), Result::Done);
    const QByteArray after = read(file);
    // The old content must be a prefix of the new one: appending a tag may not touch the audio
    // before it.
    EXPECT_EQ(after.left(before.size()), before);
    // The no-tag year of four blanks is trimmed like every other field; "<Unknown>" is 255.
    EXPECT_EQ(after.mid(before.size()), tag("Some Title", "Some Artist", "", "", "", 0, 255));
}

TEST_F(TagEditorSave, AnUntouchedTagWritesBackByteForByte)
{
    const QByteArray body = read(fixture("no-tag.mp3"));
    // A 30-character comment whose last character is the track byte, and an extended genre.
    const QByteArray tags[] = {
        read(fixture("with-tag.mp3")).right(128),
        tag("Thirty characters of title!!!!", "A", "B", "1999", "thirty characters of comment!X",
            'X', 200),
        tag("T", "A", "B", QByteArray("19\0\0", 4), "twenty-eight chars of commnt", 250, 147),
    };
    // What the editor shows is not always what the tag holds: genre 147 is shown as 255, and the
    // final X of the second comment is also its track number, 88. Saving unchanged fields must
    // still restore the original bytes.
    for (const QByteArray &t : tags) {
        const QString file = dir.filePath(QStringLiteral("untouched.mp3"));
        write(file, body + t);
        open(file);
        prompts.answer(Prompts::Yes);
        EXPECT_EQ(editor->save(editor->fill()), Result::Done);
        EXPECT_EQ(read(file), body + t);
    }
}

TEST_F(TagEditorSave, ExtendedGenreStaysUnlessTheUserPicksOne)
{
    const QByteArray body = read(fixture("no-tag.mp3"));
    const QString file = dir.filePath(QStringLiteral("g.mp3"));
    write(file, body + tag("T", "A", "", "", "", 1, 200));
    open(file);
    TagEditor::Fields f = editor->fill();
    f.title = QStringLiteral("Changed");
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    // The stored 200 was shown as 255 and f.genre still says 255. As the user did not pick it,
    // save() keeps the byte from the file.
    EXPECT_EQ(quint8(lastTag(file)[127]), 200);

    open(file);
    f = editor->fill();
    // The number alone cannot tell an untouched 200 from a picked "<Unknown>", since both arrive
    // as 255. This flag makes the difference.
    f.genreChosen = true; // "<Unknown>" picked (or Clear pressed)
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    EXPECT_EQ(quint8(lastTag(file)[127]), 255);
}

TEST_F(TagEditorSave, CancelOnTheWriteQuestionChangesNothing)
{
    const QString file = copy("with-tag.mp3", dir.path());
    const QByteArray before = read(file);
    open(file);
    TagEditor::Fields f = editor->fill();
    f.artist = QStringLiteral("Other");
    prompts.answer(Prompts::Cancel);
    // Kept means that the user's edits stay as typed, whereas Refill asks the caller to show the
    // file's values again. The analyser must still hold the old artist, so a cancelled save may
    // not leave edits in it.
    EXPECT_EQ(editor->save(f), Result::Kept);
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(audio->Artist(), "Tagged Artist");
}

TEST_F(TagEditorSave, TrackOutsideTheByteIsRefusedAndAnyOtherTextKeepsTheTrack)
{
    const QString file = copy("with-tag.mp3", dir.path());
    const QByteArray before = read(file);
    open(file);
    // Forced into a byte, 300 would become 44, 256 would become 0 and -1 would become 255. 256 and
    // -1 are the nearest values outside the range.
    for (const char *track : {"300", "256", "-1"}) {
        TagEditor::Fields f = editor->fill();
        f.track = QString::fromLatin1(track);
        prompts.clear();
        prompts.answer(Prompts::Ok);
        EXPECT_EQ(editor->save(f), Result::Kept) << track;
        ASSERT_EQ(prompts.count(), 1);
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Warning);
        EXPECT_EQ(prompts.last().text, "Track must be a number from 0 to 255.");
        EXPECT_EQ(read(file), before);
    }
    for (const char *track : {"seven", "", "5x"}) {
        TagEditor::Fields f = editor->fill();
        f.track = QString::fromLatin1(track);
        // The album changes in each round, so there is a real edit to write while the track must
        // remain the 5 from the file.
        f.album = QStringLiteral("Album ") + QLatin1String(track);
        prompts.answer(Prompts::Yes);
        EXPECT_EQ(editor->save(f), Result::Done) << track;
        EXPECT_EQ(lastTag(file)[126], 5) << track;
    }
    TagEditor::Fields f = editor->fill();
    f.track = QStringLiteral("255");
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    // The cast matters: where char is signed, the byte 255 would compare as -1.
    EXPECT_EQ(quint8(lastTag(file)[126]), 255);
}

TEST_F(TagEditorSave, NothingIsCutOrReplacedSilently)
{
    const QString file = copy("with-tag.mp3", dir.path());
    const QByteArray before = read(file);
    open(file);
    // Saves fields that must be refused and checks the single warning and the untouched file.
    // Clearing the prompts first makes the count cover this call alone. An ASSERT in here leaves
    // just the lambda, and the test goes on.
    const auto refused = [&](TagEditor::Fields f, const char *text) {
        prompts.clear();
        prompts.answer(Prompts::Ok);
        EXPECT_EQ(editor->save(f), Result::Kept) << text;
        ASSERT_EQ(prompts.count(), 1) << text;
        EXPECT_EQ(prompts.last().icon, Prompts::Icon::Warning);
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(text));
        EXPECT_EQ(read(file), before);
    };
    TagEditor::Fields f = editor->fill();
    f.comment = QString(29, 'c'); // the track 5 would become its 30th character
    refused(f, "The comment's last character shares its byte with the track number: use at most "
               "28 characters, or 29 without a track.");
    f = editor->fill();
    f.artist = QString(31, 'a');
    refused(f, "Artist holds at most 30 characters of the Windows-1252 code page.");
    f = editor->fill();
    f.year = QStringLiteral("20011");
    refused(f, "Year holds at most 4 characters of the Windows-1252 code page.");
    f = editor->fill();
    // Five characters would fit the length; the omega has no byte in the code page. One message
    // covers both reasons.
    f.title = QStringLiteral("\u03A9mega");
    refused(f, "Title holds at most 30 characters of the Windows-1252 code page.");

    // 29 characters are safe without a track.
    f = editor->fill();
    f.comment = QString(29, 'c');
    f.track = QStringLiteral("0");
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    // The 29 characters fill bytes 97 to 125, and the track's zero at 126 ends the comment, so
    // nothing is mistaken for a 30th character.
    EXPECT_EQ(lastTag(file).mid(97, 30), QByteArray(29, 'c') + '\0');
}

TEST_F(TagEditorSave, EmptyFieldsAndUnknownGenreRemoveTheTagWhateverTheTrack)
{
    const QString file = copy("with-tag.mp3", dir.path());
    open(file);
    TagEditor::Fields f;
    f.artist = QStringLiteral("  ");
    f.year = QStringLiteral("    ");
    // A track number alone does not keep a tag alive: with the other fields blank and the genre
    // unknown, the save is still a removal.
    f.track = QStringLiteral("7");
    f.genre = 255;
    prompts.answer(Prompts::Cancel);
    EXPECT_EQ(editor->save(f), Result::Kept);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().text, "Are you sure you want to remove ID3-Tag from this file?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);
    EXPECT_EQ(read(file), read(fixture("with-tag.mp3")));

    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    EXPECT_EQ(read(file), read(fixture("no-tag.mp3")));
    EXPECT_FALSE(audio->HasTag());

    // A genre alone keeps the tag: that is a write.
    f.genre = 17;
    prompts.answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    EXPECT_EQ(prompts.last().text, "Are you sure you want to write ID3-Tag to this file?");
    // The file had lost its tag in the step before, so this one is appended anew. The track 7 that
    // did not prevent the removal is now written along with the genre.
    EXPECT_EQ(lastTag(file), tag("", "", "", "", "", 7, 17));
}

TEST_F(TagEditorSave, AMissingFileIsReported)
{
    const QString file = copy("with-tag.mp3", dir.path());
    open(file);
    // The file vanishes after loading, so the analyser still holds its values. save() has to look
    // at the disk before it asks its write question, hence a single error box and no new file.
    ASSERT_TRUE(QFile::remove(file));
    prompts.clear();
    prompts.answer(Prompts::Ok);
    EXPECT_EQ(editor->save(editor->fill()), Result::Kept);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, "file not exists: " + file);
    EXPECT_FALSE(QFileInfo::exists(file));
}

mode_t modeOf(const QString &file)
{
    struct stat st;
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits.
    return st.st_mode & 07777;
}

TEST_F(TagEditorSave, ReadOnlyFileAsksAndAddsOnlyTheOwnersWriteBit)
{
    const QString file = copy("with-tag.mp3", dir.path());
    // Setgid, r-- for the owner, r-x for the group, r-- for others. Unusual bits reveal a mode
    // that is rebuilt instead of extended: adding 0200 must give exactly 02654. As root the file
    // could be written anyway, so the question has to follow from the mode.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 02454), 0);
    open(file);
    TagEditor::Fields f = editor->fill();
    f.artist = QStringLiteral("Other");

    prompts.answer(Prompts::Cancel);
    // Cancel gives Refill here, while Cancel on the write question gives Kept.
    EXPECT_EQ(editor->save(f), Result::Refill);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Question);
    EXPECT_EQ(prompts.last().text,
              "file is readonly: " + file + "\nRemove readonly-fileattr to save settings?");
    EXPECT_EQ(prompts.last().buttons, Prompts::Yes | Prompts::Cancel);
    EXPECT_EQ(modeOf(file), mode_t(02454));

    // Two boxes follow one another: first the read-only question, then the usual write question.
    prompts.answer(Prompts::Yes).answer(Prompts::Yes);
    EXPECT_EQ(editor->save(f), Result::Done);
    EXPECT_EQ(modeOf(file), mode_t(02654));
    EXPECT_EQ(lastTag(file).mid(33, 5), "Other");
}

// The paths a user without write access takes run as "nobody" in a child process (as root every
// file is writable), or directly when the tests run unprivileged already.
class UnprivilegedSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir makes a folder for its owner alone. 0755 lets the other user enter and
        // read it but not create files in it.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }

    struct Run
    {
        std::string output;
        int exitCode = -1;
    };
    // Runs the probe on a file: it fills the editor, sets the artist (or clears every field),
    // saves with the given answers and prints each question and the result.
    Run probe(const QString &file, const QStringList &args)
    {
        QStringList command;
        if (::geteuid() == 0)
            command << "setpriv"
                    << "--reuid=nobody"
                    << "--regid=nogroup"
                    << "--clear-groups"
                    << "--";
        // The build tree may lie where nobody cannot reach.
        const QString program =
            runnableByEveryone(QStringLiteral(VPLINQ_BIN_DIR "/tags_save_probe"));
        EXPECT_FALSE(program.isEmpty());
        command << program << file << args;
        QProcess p;
        // start() takes the list by reference, so it sees the arguments with the program already
        // removed, whichever of the two expressions is evaluated first.
        p.start(command.takeFirst(), command);
        EXPECT_TRUE(p.waitForFinished(60000));
        Run run;
        run.exitCode = p.exitCode();
        run.output = QString::fromUtf8(p.readAllStandardOutput()).toStdString();
        // Anything on the error stream fails the test, which also catches complaints from setpriv
        // when the user cannot be switched.
        EXPECT_EQ(p.readAllStandardError(), "");
        return run;
    }
    // A copy owned by root (when the tests run as root) with the given mode.
    QString fileWithMode(const char *as, mode_t mode)
    {
        const QString file = copy("with-tag.mp3", dir.path(), QLatin1String(as));
        EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        return file;
    }
    static bool asRoot() { return ::geteuid() == 0; }
    // The probe ends each line with a newline, so one is added after the last line too.
    static std::string lines(const QStringList &l) { return (l.join('\n') + '\n').toStdString(); }

    QTemporaryDir dir;
};

TEST_F(UnprivilegedSave, OwnReadOnlyFileInAnUnwritableFolderIsWrittenInPlace)
{
    const QString file = fileWithMode("own.mp3", 0444);
    if (asRoot()) {
        // Changing a mode takes the owner of the file, so the file is handed to the user the probe
        // runs as.
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    // The folder stays the test's own: the probe cannot make files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), asRoot() ? 0755 : 0555), 0);
    const Run run = probe(file, {"yes", "yes"});
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, lines({"question: file is readonly: " + file,
                                 "question: Are you sure you want to write ID3-Tag to this file?",
                                 "result: done", "mode: 644"}));
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    // The same inode proves that the existing file was written to. A new file renamed over it
    // would have another inode, and could not be created in this folder.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read(file).right(128).mid(33, 12), "Probe Artist");
}

TEST_F(UnprivilegedSave, AFileTheUserCannotChangeGivesTheFailureMessages)
{
    if (!asRoot())
        GTEST_SKIP() << "needs files of another user: the tests run unprivileged without root";
    const QString readOnly = fileWithMode("theirs-ro.mp3", 0444);
    const QByteArray before = read(readOnly);
    Run run = probe(readOnly, {"yes", "ok"});
    EXPECT_EQ(run.exitCode, 0);
    // The failed mode change ends the save, so no write question follows. The refill shows the
    // artist from the file, not the "Probe Artist" that was to be saved.
    EXPECT_EQ(run.output, lines({"question: file is readonly: " + readOnly,
                                 "warning: Can't remove readonly-attr from file: " + readOnly,
                                 "result: refill", "artist: Tagged Artist", "mode: 444"}));
    EXPECT_EQ(read(readOnly), before);

    // Writable by its owner only: not read-only, but opening it for the write fails.
    const QString theirs = fileWithMode("theirs.mp3", 0644);
    // The owner's write bit is set, so there is no read-only question, and the failure shows up
    // after the user has confirmed the write.
    run = probe(theirs, {"yes", "ok"});
    EXPECT_EQ(run.output, lines({"question: Are you sure you want to write ID3-Tag to this file?",
                                 "warning: Error writing ID3-Tag to file: " + theirs,
                                 "result: refill", "artist: Tagged Artist", "mode: 644"}));
    run = probe(theirs, {"--clear", "yes", "ok"});
    EXPECT_EQ(run.output,
              lines({"question: Are you sure you want to remove ID3-Tag from this file?",
                     "warning: Error removing ID3-Tag from file: " + theirs, "result: refill",
                     "artist: Tagged Artist", "mode: 644"}));
    // One check covers both runs: neither the failed write nor the failed removal changed a byte.
    EXPECT_EQ(read(theirs), before);
}

} // namespace
