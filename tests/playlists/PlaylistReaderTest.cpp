/*
 * Playlists and songs are written as real files into a temporary folder, read through one reader,
 * and judged by what then stands in the available list: which names, which files, in which order.
 * The rest of what a read touches is checked as well, namely the messages asked, the gauge, the
 * event pump, the number of tag reads and the last playlist's name. Each test makes its songs
 * before it reads, since a line that leads to no regular file adds no entry, and scripts its
 * answers before a read that will ask. Reads append unless told to clear, so tests that read
 * repeatedly either clear the list or count on the sum. Two tests near the end use lists long
 * enough for worker threads and expect the same results as from a plain read.
 */
#include "songs/PlaylistReader.h"
#include "Unprivileged.h"

#include "songs/TagPrefetcher.h"
#include <unistd.h>

#include "PlaylistFixtures.h"
#include "ScriptedPrompts.h"

#include <QAbstractItemModelTester>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Members are built in the order they are declared, so reader comes last: it is handed lists,
// prompts and lastPlaylist, which must exist before it and outlive it. For the same reason prompts
// stands before tags.
class PlaylistReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checks the model's signals and indexes on each later change and aborts the run on a
        // broken one. Its parent is lists, which deletes it.
        new QAbstractItemModelTester(&lists.available(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, &lists);
        lists.setTagReader(&tags);
        reader.setGauge(&gauge);
        reader.setEventPump(&pump);
        // With this off a titled song keeps its title and PLS entries read no tags, but a song
        // line of an M3U without a title is still named from its tag. Tests that want more turn it
        // on.
        reader.setUseId3Tags(false);
    }
    // Writes content over any earlier file of that name, then reads it. The playlist lies at the
    // top of the tree, so relative song names are also looked for there.
    PlaylistReader::Result read(const QByteArray &content, bool clearFirst = false,
                                const QString &name = QStringLiteral("list.m3u"))
    {
        return reader.ReadPlaylist(tree.file(name, content), clearFirst);
    }

    TempTree tree;
    ScriptedPrompts prompts;
    AnalyserTags tags{&prompts};
    SongLists lists;
    QString lastPlaylist;
    RecordingGauge gauge;
    CountingEventPump pump;
    PlaylistReader reader{lists, prompts, lastPlaylist};
};

TEST_F(PlaylistReaderTest, PlainM3uNamesFromTagsOrFileNames)
{
    const QString a = tree.song(QStringLiteral("x/a.mp3"));
    // This fixture has no tag, so the name has to come from the file.
    const QString b =
        tree.song(QStringLiteral("y/01 Intro.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QString c = tree.file(QStringLiteral("z/b.c.mp3"), "not audio");
    prompts.answerMessagesWith(Prompts::Ignore); // c is no MPEG audio: the analyser asks
    ASSERT_EQ(read((a + "\n" + b + "\r\n# comment\n\n" + c + "\n").toUtf8()),
              PlaylistReader::Result::Done);
    // Only the last extension is dropped: "b.c.mp3" gives "b.c". The comment and the blank line
    // add nothing, and the CR before a line feed does not end up in the name.
    EXPECT_EQ(songNames(lists.available()),
              (QStringList{kTaggedName, QStringLiteral("01 Intro"), QStringLiteral("b.c")}));
    EXPECT_EQ(fileNames(lists.available()), (QStringList{a, b, c}));
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Error openning file: ") + c);
}

// The text is cut at its first comma only if what stands before it is a whole number that fits 32
// bits; otherwise all of it is the title. So "2147483647,Max" gives "Max", while
// "2147483648,Over", one too many, stays whole. Blanks around the number are allowed, blanks after
// the comma belong to the title, and "$1F" counts as a hexadecimal number but "$" alone does not.
TEST_F(PlaylistReaderTest, ExtinfTitleRule)
{
    struct Case
    {
        const char *text; // after "#EXTINF:"
        const char *title;
    };
    const Case cases[] = {
        {"123,Artist - Song", "Artist - Song"},
        {"abc,Song", "abc,Song"},
        {",Song", ",Song"},
        {"123, Song", " Song"},
        {"-1,Radio", "Radio"},
        {"+7,Seven", "Seven"},
        {"$1F,Hex", "Hex"},
        {"$,Dollar", "$,Dollar"},
        {" 42 ,Spaced", "Spaced"},
        {"2147483647,Max", "Max"},
        {"2147483648,Over", "2147483648,Over"},
        {"-2147483648,Min", "Min"},
        {"12a,X", "12a,X"},
        {"0,a,b", "a,b"},
        {"NoComma", "NoComma"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaylistReader::extinfTitle(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.title))
            << c.text;
}

TEST_F(PlaylistReaderTest, ExtendedM3uTitlesAndTags)
{
    const QString tagged = tree.song(QStringLiteral("tagged.mp3"));
    const QString plain =
        tree.song(QStringLiteral("plain.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // A title is used up by a song that loads, not by the next line. "Lost title" stands before a
    // file that does not exist and so goes to plain.mp3; the tagged song after it has no title
    // left and takes its tag. The last title is nothing but blanks and counts as none.
    const QByteArray list = "#EXTM3U\n"
                            "#EXTINF:123,Artist - Song\n" +
                            tagged.toUtf8() +
                            "\n"
                            "#EXTINF:5,Lost title\n"
                            "/no/such/file.mp3\n" +
                            plain.toUtf8() + "\n" // the title waits
                            + tagged.toUtf8() +
                            "\n" // no title: its tag
                            "#EXTINF:1,  \n" +
                            plain.toUtf8() + "\n"; // empty: file name
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()),
              (QStringList{QStringLiteral("Artist - Song"), QStringLiteral("Lost title"),
                           kTaggedName, QStringLiteral("plain")}));

    // With "use ID3-Tag's" on a titled song is named from its tag when it has one.
    lists.available().clear();
    // Now the first song loses "Artist - Song" to its tag, while plain.mp3 keeps "Lost title"
    // because it has no tag to replace it.
    reader.setUseId3Tags(true);
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{kTaggedName, QStringLiteral("Lost title"),
                                                         kTaggedName, QStringLiteral("plain")}));
}

TEST_F(PlaylistReaderTest, HeadersDecideTheMode)
{
    const QString song =
        tree.song(QStringLiteral("s.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QByteArray s = song.toUtf8();
    // "#EXTINF:" before "#EXTM3U" and in plain files is ignored; PLS keys outside PLS mode are
    // only file name candidates; header words are found in any case, blanks around them too.
    ASSERT_EQ(
        read("#EXTINF:1,Early\n" + s + "\nTitle1=T\n  #extm3u  \n#extinf:2,Late\n" + s + "\n"),
        PlaylistReader::Result::Done);
    // The first song line comes before the header, so "Early" is ignored and the file name "s" is
    // used. "Title1=T" is tried as a file name and finds nothing. After the header, written in
    // small letters between blanks, "Late" counts.
    EXPECT_EQ(songNames(lists.available()), (QStringList{"s", "Late"}));
}

TEST_F(PlaylistReaderTest, PlsEntries)
{
    // Songs and playlist share the folder "lists", so the bare names in the File lines are found
    // next to the playlist.
    tree.song(QStringLiteral("lists/a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("lists/b.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QString tagged = tree.song(QStringLiteral("lists/t.mp3"));
    // NumberOfEntries does not decide how many songs there are: it says 9, and the four File lines
    // that lead to a file give four entries. Keys are matched in any case and with blanks around
    // the "=".
    const QByteArray pls = "[Playlist]\r\n"
                           "NumberOfEntries=9\r\n"
                           "File1=a.mp3\r\n"
                           "Title1=A\r\n"
                           "file7 = b.mp3\r\n"
                           "TITLE2=\r\n"           // empty title: the file name
                           "File3=missing.mp3\r\n" // never found: its title adds nothing
                           "Title3=Missing\r\n"
                           "File4==t.mp3\r\n"     // one extra "=" is dropped
                           "Title4== Tagged \r\n" // tags are never read for PLS
                           "Title9=Orphan\r\n"    // no File line of its own: nothing
                           "File5=b.mp3\r\n"      // no Title line: its file name
                           "Version=2\r\n";
    ASSERT_EQ(reader.ReadPlaylist(tree.file(QStringLiteral("lists/l.pls"), pls), false),
              PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{"A", "b", "Tagged", "b"}));
    EXPECT_EQ(fileNames(lists.available()),
              (QStringList{tree.path("lists/a.mp3"), tree.path("lists/b.mp3"), tagged,
                           tree.path("lists/b.mp3")}));
    // Holds for the untitled b.mp3 too, as the tag setting is off here.
    EXPECT_EQ(tags.reads, 0);
}

// A title goes to the entry with its own number, whichever of the two lines comes first, and
// entries stay in the order of their File lines. Only where numbers are of no help does the order
// of the lines decide.
TEST_F(PlaylistReaderTest, PlsLinesPairByTheirNumbers)
{
    tree.song(QStringLiteral("p/a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("p/b.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("p/c.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    struct Case
    {
        const char *what;
        const char *lines; // after "[playlist]"
        QStringList names;
    };
    // Two cases need a closer look. With number 1 used again and again, "Title1=Last" comes when
    // both c.mp3 and the second a.mp3 lack a title; the later one takes it and c.mp3 keeps its
    // file name. With numbers that disagree, File7 is followed by Title2 and still gets "A", as no
    // entry 2 exists; but "Title2=Lost" names nothing, because number 2 belongs to the missing
    // file.
    const Case cases[] = {
        {"no titles at all", "File1=a.mp3\nLength1=61\nFile2=b.mp3\nLength2=-1\n", {"a", "b"}},
        {"one title missing",
         "File1=a.mp3\nTitle1=A\nFile2=b.mp3\nLength2=5\nFile3=c.mp3\nTitle3=C\n",
         {"A", "b", "C"}},
        {"titles before files", "Title1=A\nFile1=a.mp3\nTitle2=B\nFile2=b.mp3\n", {"A", "B"}},
        {"files first, titles later and out of order",
         "File1=a.mp3\nFile2=b.mp3\nFile3=c.mp3\nTitle3=C\nTitle1=A\nTitle2=B\n",
         {"A", "B", "C"}},
        {"entries out of number order keep their places",
         "File2=b.mp3\nTitle1=A\nFile1=a.mp3\nTitle2=B\n",
         {"B", "A"}},
        {"numbers with leading zeros", "File01=a.mp3\nTitle1=A\n", {"A"}},
        {"a missing file's title names no other song",
         "File1=a.mp3\nFile2=missing.mp3\nTitle2=Lost\n",
         {"a"}},
        {"one number used for several entries",
         "File1=a.mp3\nTitle1=A\nFile1=b.mp3\nTitle1=B\nFile1=c.mp3\nFile1=a.mp3\nTitle1=Last\n",
         {"A", "B", "c", "Last"}},
        {"keys without numbers pair in order",
         "File=a.mp3\nTitle=A\nFile=b.mp3\nTitle=B\n",
         {"A", "B"}},
        {"numbers that disagree pair in order",
         "File7=a.mp3\nLength7=1\nTitle2=A\nFile3=b.mp3\nTitle8=B\nFile4=c.mp3\n",
         {"A", "B", "c"}},
        {"each section pairs its own numbers",
         "File1=a.mp3\n[playlist]\nTitle1=B\nFile1=b.mp3\n",
         {"a", "B"}},
        {"a title without its file adds nothing", "Title1=A\nTitle2=B\nFile2=b.mp3\n", {"B"}},
    };
    for (const Case &c : cases) {
        // Each case overwrites l.pls and clears the list, so nothing is carried over from the case
        // before.
        ASSERT_EQ(
            reader.ReadPlaylist(
                tree.file(QStringLiteral("p/l.pls"), QByteArray("[playlist]\n") + c.lines), true),
            PlaylistReader::Result::Done)
            << c.what;
        EXPECT_EQ(songNames(lists.available()), c.names) << c.what;
    }
    EXPECT_EQ(tags.reads, 0);

    // A file without a title is named from its tag as a song line is, with "use ID3-Tag's" on;
    // titled ones never are.
    const QString tagged = tree.song(QStringLiteral("p/t.mp3"));
    // The same file is listed twice, once without and once with a title, to show both ways of
    // naming side by side.
    reader.setUseId3Tags(true);
    ASSERT_EQ(reader.ReadPlaylist(tree.file(QStringLiteral("p/l.pls"),
                                            "[playlist]\nFile1=t.mp3\nFile2=t.mp3\nTitle2=T\n"),
                                  true),
              PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{kTaggedName, "T"}));
    EXPECT_EQ(fileNames(lists.available()), (QStringList{tagged, tagged}));
    // One read for two entries: the titled one does not even look at the tag.
    EXPECT_EQ(tags.reads, 1);
}

// Without Title lines the three entries are still waiting for one when the file ends. Adding them
// then must also give way to the end of the program, not only the reading of lines.
TEST_F(PlaylistReaderTest, UntitledPlsEntriesWaitingAtTheEndStopWithTheProgram)
{
    tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // The program counts as ending from the first pump that finds a song in the list, so the other
    // two must not follow.
    pump.onPump = [this](int) { pump.ending = lists.available().count() >= 1; };
    ASSERT_EQ(
        read("[playlist]\nFile1=a.mp3\nFile2=a.mp3\nFile3=a.mp3\n", false, QStringLiteral("l.pls")),
        PlaylistReader::Result::Stopped);
    EXPECT_EQ(lists.available().count(), 1);
}

TEST_F(PlaylistReaderTest, FileUrisNameLocalFiles)
{
    const QString spaced = tree.song(QString::fromUtf8("sp ace/café.mp3"), "cbr128-stereo-44k.mp3");
    const QByteArray uri = QUrl::fromLocalFile(spaced).toEncoded();
    // The cases below are made by replacing parts of this text. If it were encoded differently,
    // the replacements would change nothing and the cases would test the plain URI again.
    ASSERT_TRUE(uri.startsWith("file:///") && uri.contains("sp%20ace/caf%C3%A9.mp3")) << uri.data();
    const QByteArray path = uri.mid(7); // "/..." percent-encoded
    // The letter é as the single byte E9 instead of its two UTF-8 bytes. The copy is needed
    // because replace changes the array it is called on.
    const QByteArray latin1 = QByteArray(path).replace("%C3%A9", "%E9");
    struct Case
    {
        QByteArray line;
        bool found;
    };
    // Accepted are the scheme in any case, no host or "localhost", and a path that is encoded or
    // not; "/../sp%20ace/./caf" cleans up to the same full name. Refused are another host or
    // scheme, a query, a fragment, and an encoded NUL.
    const Case cases[] = {
        {uri, true},
        {"FILE://" + path, true},
        {"file://localhost" + path, true},
        {"file:" + path, true},
        {"file://" + spaced.toUtf8(), true}, // not encoded at all
        {"file://" + QByteArray(path).replace("/caf", "/../sp%20ace/./caf"), true},
        {"file://elsewhere" + path, false},
        {"http://localhost" + path, false},
        {"file://" + latin1, false}, // percent-encoding is UTF-8
        {uri + "?x=1", false},
        {uri + "#part", false},
        {"file://" + QByteArray(path).replace("caf", "no"), false},
        {"file://" + QByteArray(path).replace("/caf", "%00caf"), false},
    };
    for (const Case &c : cases) {
        // A refused name is skipped like a missing file: the read still ends with Done and only
        // the empty list shows it.
        ASSERT_EQ(read(c.line + "\n", true), PlaylistReader::Result::Done) << c.line.data();
        EXPECT_EQ(fileNames(lists.available()), c.found ? QStringList{spaced} : QStringList())
            << c.line.data();
    }

    // Titles come with them as with any name, in extended M3U and in PLS.
    ASSERT_EQ(read("#EXTM3U\n#EXTINF:61,Given\n" + uri + "\n", true), PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), QStringList{"Given"});
    ASSERT_EQ(read("[playlist]\nFile1=" + uri + "\nTitle1=Listed\n", true),
              PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), QStringList{"Listed"});
    EXPECT_EQ(fileNames(lists.available()), QStringList{spaced});
}

// Wider forms of the length: a decimal number, and key="value" pairs set off from it by a blank.
// If any part before the comma does not fit this form, the whole text stays the title.
TEST_F(PlaylistReaderTest, ExtinfAsOtherPlayersWriteIt)
{
    struct Case
    {
        const char *text; // after "#EXTINF:"
        const char *title;
    };
    // The comma that counts is the first one outside the quotes of the attributes: tvg-name="A, B"
    // does not end at its inner comma, and the title after the closing one is again "A, B". Quotes
    // and commas inside the title are plain text. Without such a comma, as in the last case,
    // nothing is cut off. The 32-bit limit holds for whole numbers with attributes too.
    const Case cases[] = {
        {"2.5,Title", "Title"},
        {"-0.75,Minus", "Minus"},
        {"123.0 ,Blank before the comma", "Blank before the comma"},
        {"2.5, Kept blank", " Kept blank"},
        {"-1 tvg-id=\"x\" group=\"y\",Title", "Title"},
        {"-1 tvg-name=\"A, B\" group-title=\"News\",A, B", "A, B"},
        {"3.5 tvg-logo=\"http://h/l.png?a=1\",Logo", "Logo"},
        {"-1 tvg-id=\"\",Empty value", "Empty value"},
        {"7 a=\"1\",\"Quoted\", with \"commas\"", "\"Quoted\", with \"commas\""},
        {"1.2.3,Two points", "1.2.3,Two points"},
        {".,Point only", ".,Point only"},
        {"-1 tvg-id=x,Unquoted", "-1 tvg-id=x,Unquoted"},
        {"-1 tvg-id=\"open,Unclosed", "-1 tvg-id=\"open,Unclosed"},
        {"-1tvg-id=\"x\",Joined", "-1tvg-id=\"x\",Joined"},
        {"-1 =\"x\",No key", "-1 =\"x\",No key"},
        {"abc x=\"1\",Not a length", "abc x=\"1\",Not a length"},
        {"2147483648 x=\"1\",Over", "2147483648 x=\"1\",Over"},
        {"-1 tvg-id=\"x\"", "-1 tvg-id=\"x\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaylistReader::extinfTitle(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.title))
            << c.text;

    tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    ASSERT_EQ(read("#EXTM3U\n#EXTINF:2.5,Decimal\na.mp3\n"
                   "#EXTINF:-1 tvg-id=\"x\" group-title=\"a,b\",Attributes\na.mp3\n"
                   "#EXTINF:-1 tvg-id=\"x\",\na.mp3\n"),
              PlaylistReader::Result::Done);
    // The third title is empty after its comma, so that song falls back to its file name "a".
    EXPECT_EQ(songNames(lists.available()), (QStringList{"Decimal", "Attributes", "a"}));
}

TEST_F(PlaylistReaderTest, RelativeNamesCurrentFolderFirstThenPlaylistFolder)
{
    tree.song(QStringLiteral("cwd/both.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("pl/both.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("pl/sub/only.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("music/up.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // Must live until the read is over, as its destructor puts the old folder back.
    CurrentFolder cwd(tree.path("cwd"));
    ASSERT_EQ(reader.ReadPlaylist(tree.file(QStringLiteral("pl/l.m3u"),
                                            "both.mp3\nsub/./only.mp3\n../music/up.mp3\n"),
                                  false),
              PlaylistReader::Result::Done);
    // both.mp3 exists in both folders and the current one wins. sub/only.mp3 exists only below the
    // playlist's folder. The names are listed cleaned, without "." and "..".
    EXPECT_EQ(fileNames(lists.available()),
              (QStringList{tree.path("cwd/both.mp3"), tree.path("pl/sub/only.mp3"),
                           tree.path("music/up.mp3")}));
}

TEST_F(PlaylistReaderTest, WindowsPlaylistsLoad)
{
    // Backslashes, CR LF, a byte-order mark before the header, Windows-1252 text.
    tree.song(QStringLiteral("pl/Sub Dir/Caf\u00e9.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    tree.song(QStringLiteral("other/x.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // The mark has to be skipped before the header is compared. Otherwise "#EXTM3U" would not be
    // recognised, both titles would be ignored and the songs would take their file names.
    const QByteArray list = "\xEF\xBB\xBF#EXTM3U\r\n"
                            "#EXTINF:61,Caf\xC3\xA9 Song\r\n"
                            "Sub Dir\\Caf\xC3\xA9.mp3\r\n"
                            "#EXTINF:62,Other\r\n"
                            "..\\other\\x.mp3\r\n";
    ASSERT_EQ(reader.ReadPlaylist(tree.file(QStringLiteral("pl/w.m3u"), list), false),
              PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{"Caf\u00e9 Song", "Other"}));
    EXPECT_EQ(fileNames(lists.available()),
              (QStringList{tree.path("pl/Sub Dir/Caf\u00e9.mp3"), tree.path("other/x.mp3")}));

    // Not valid UTF-8: the whole file is Windows-1252 (0xE9 is é, 0x80 the euro sign).
    lists.available().clear();
    // Lines end in a lone CR here. The byte E9 in the song line has to become é before the lookup,
    // or the file, whose name on disk holds the real letter, would not be found.
    ASSERT_EQ(
        reader.ReadPlaylist(tree.file(QStringLiteral("pl/ansi.m3u"),
                                      "#EXTM3U\r#EXTINF:1,\x80 Caf\xE9\rSub Dir\\Caf\xE9.mp3\r"),
                            false),
        PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{"\u20AC Caf\u00e9"}));
}

TEST_F(PlaylistReaderTest, EncodingIsDecidedPerLineAndUtf16ByItsMark)
{
    // One Latin-1 line among UTF-8 ones costs no UTF-8 name.
    const QString cafe = tree.song(QString::fromUtf8("Café.mp3"), "cbr128-stereo-44k.mp3");
    const QString euro = tree.song(QString::fromUtf8("€ß.mp3"), "cbr128-stereo-44k.mp3");
    // The title line holds E9 followed by a blank, which is not valid UTF-8, so that line is read
    // as a single-byte encoding. The two song lines are valid and stay UTF-8; read like the title
    // line they would name no file.
    ASSERT_EQ(
        read("#EXTM3U\n#EXTINF:1,Caf\xE9 in Latin-1\nCaf\xC3\xA9.mp3\n\xE2\x82\xAC\xC3\x9F.mp3\n"),
        PlaylistReader::Result::Done);
    EXPECT_EQ(fileNames(lists.available()), (QStringList{cafe, euro}));
    EXPECT_EQ(songNames(lists.available()),
              (QStringList{QString::fromUtf8("Café in Latin-1"), QString::fromUtf8("€ß")}));

    const QString text = QString::fromUtf8("#EXTM3U\r\n#EXTINF:1,Ünï\r\nCafé.mp3\r\n");
    for (const auto order : {QSysInfo::LittleEndian, QSysInfo::BigEndian}) {
        // The mark is U+FEFF in the byte order of the text that follows: FF FE for low byte first,
        // FE FF for high byte first.
        QByteArray utf16 = order == QSysInfo::LittleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : text) {
            // Each QChar is one 16-bit unit. For é, 00E9, lo is E9 and hi is 00, so the file gets
            // E9 00 in little-endian and 00 E9 in big-endian order.
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            utf16 += order == QSysInfo::LittleEndian ? lo : hi;
            utf16 += order == QSysInfo::LittleEndian ? hi : lo;
        }
        ASSERT_EQ(read(utf16, true, QStringLiteral("u16.m3u")), PlaylistReader::Result::Done);
        EXPECT_EQ(fileNames(lists.available()), QStringList{cafe});
        EXPECT_EQ(songNames(lists.available()), QStringList{QString::fromUtf8("Ünï")});
    }
}

TEST_F(PlaylistReaderTest, MixedLineEnds)
{
    tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // CR LF, a lone CR and a lone LF each end a line, even mixed in one file, and the last line
    // needs no end. If a lone CR were not an end, "One" and the first a.mp3 would be a single
    // title line and that song would be missing.
    ASSERT_EQ(read("#EXTM3U\r\n#EXTINF:1,One\ra.mp3\n#EXTINF:2,Two\r\na.mp3\r#EXTINF:3,Three\n"
                   "a.mp3"),
              PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), (QStringList{"One", "Two", "Three"}));
}

TEST_F(PlaylistReaderTest, OnlyRegularFilesAreSongs)
{
    const QString fifo = tree.path("pipe.mp3");
    // Opening a FIFO for reading waits until someone writes to it, so a reader that opened it to
    // find out what it is would hang this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    tree.dir(QStringLiteral("folder.mp3"));
    const QString song =
        tree.song(QStringLiteral("real.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QString link = tree.path("link.mp3");
    ASSERT_TRUE(QFile::link(song, link));
    // A link counts as what it points to, so link.mp3 is a song and is listed under its own name,
    // not that of its target. /dev/zero would never come to an end if it were read.
    ASSERT_EQ(read("pipe.mp3\nfolder.mp3\n/dev/null\n/dev/zero\nlink.mp3\n"),
              PlaylistReader::Result::Done);
    EXPECT_EQ(fileNames(lists.available()), (QStringList{link}));

    // A FIFO named as the playlist itself is never opened (that would block).
    EXPECT_EQ(reader.ReadPlaylist(fifo, true), PlaylistReader::Result::NotFound);
    EXPECT_EQ(reader.ReadPlaylist(tree.path("folder.mp3"), true), PlaylistReader::Result::NotFound);
    // Both calls asked to clear first, yet the link from the read before is still listed: the list
    // is left alone until the playlist is known to be a regular file.
    EXPECT_EQ(lists.available().count(), 1);
}

TEST_F(PlaylistReaderTest, ANameIsCheckedAgainWhenCleaningChangesWhatItNames)
{
    // "via/../x.mp3" reaches real/x.mp3 through the link, but its cleaned full name is
    // top/x.mp3, which does not exist: no entry. A clean name is taken as found.
    tree.dir(QStringLiteral("top/real/deep"));
    const QString song =
        tree.song(QStringLiteral("top/real/x.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // The system follows the link before it applies "..", so "via/.." is top/real, while cleaning
    // the text alone gives top.
    ASSERT_TRUE(QFile::link(tree.path("top/real/deep"), tree.path("top/via")));
    ASSERT_EQ(read((tree.path("top/via") + "/../x.mp3\n" + song + "\n").toUtf8()),
              PlaylistReader::Result::Done);
    EXPECT_EQ(fileNames(lists.available()), (QStringList{song}));
}

TEST_F(PlaylistReaderTest, ClearFirstReplacesOtherwiseAppends)
{
    const QString song =
        tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // The second song line has no line end and must count all the same.
    const QString list = tree.file(QStringLiteral("l.m3u"), song.toUtf8() + "\n" + song.toUtf8());
    ASSERT_EQ(reader.ReadPlaylist(list, false), PlaylistReader::Result::Done);
    ASSERT_EQ(reader.ReadPlaylist(list, false), PlaylistReader::Result::Done);
    EXPECT_EQ(lists.available().count(), 4); // the same song twice, twice
    ASSERT_EQ(reader.ReadPlaylist(list, true), PlaylistReader::Result::Done);
    EXPECT_EQ(lists.available().count(), 2);
    EXPECT_EQ(lastPlaylist, list);
}

TEST_F(PlaylistReaderTest, MissingAndUnopenablePlaylistsChangeNothing)
{
    // Root can open a file whatever its permissions are, so the locked playlist below would open
    // after all.
    RUN_AS_UNPRIVILEGED_USER();
    // An entry and a last playlist that must both survive, so that any change made by a failed
    // read shows, although both reads ask to clear first.
    lists.available().append(QStringLiteral("old"), QStringLiteral("/old.mp3"));
    lastPlaylist = QStringLiteral("/earlier.m3u");
    EXPECT_EQ(reader.ReadPlaylist(tree.path("none.m3u"), true), PlaylistReader::Result::NotFound);
    // A missing playlist is reported by the result alone; only one that exists and cannot be
    // opened brings up a message.
    EXPECT_EQ(prompts.count(), 0);

    const QString locked = tree.file(QStringLiteral("locked.m3u"), "x\n");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Makes sure the file really is locked, or the next check would say nothing about a failed
    // open.
    ASSERT_FALSE(QFile(locked).open(QIODevice::ReadOnly));
    prompts.answer(Prompts::Ok);
    EXPECT_EQ(reader.ReadPlaylist(locked, true), PlaylistReader::Result::OpenFailed);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Can't open the chosen Playlistfile..."));
    EXPECT_EQ(prompts.last().buttons, Prompts::Buttons(Prompts::Ok));
    EXPECT_EQ(songNames(lists.available()), QStringList{"old"});
    EXPECT_EQ(lastPlaylist, QStringLiteral("/earlier.m3u"));
    EXPECT_FALSE(gauge.shown);
}

TEST_F(PlaylistReaderTest, ReadErrorIsReportedAndEndsTheRead)
{
    // /proc/self/mem is a regular file whose first page cannot be read.
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        GTEST_SKIP();
    prompts.answer(Prompts::Ok);
    // Opening works and the first read fails, which is why the result is ReadFailed and not
    // OpenFailed.
    EXPECT_EQ(reader.ReadPlaylist(QStringLiteral("/proc/self/mem"), false),
              PlaylistReader::Result::ReadFailed);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Error);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("/proc/self/mem")));
    // The gauge must be gone after a failed read too, not just after a finished one.
    EXPECT_FALSE(gauge.shown);
}

TEST_F(PlaylistReaderTest, GaugeAndPumpFollowTheLines)
{
    const QString song =
        tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    QByteArray list;
    // Eight lines make steps of 12.5 %, which puts every other value exactly on a half and so
    // shows how halves are rounded. With the 0 at the start that gives nine values.
    for (int i = 0; i < 8; ++i)
        list += song.toUtf8() + "\n";
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    // 8 lines: 12.5 % rounds to 12, 37.5 to 38, 62.5 to 62, 87.5 to 88 (halves to even).
    EXPECT_EQ(gauge.percents, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
    EXPECT_EQ(gauge.shows, 1);
    EXPECT_FALSE(gauge.shown);
    EXPECT_GE(pump.calls, 8);
}

TEST_F(PlaylistReaderTest, StopsWhenTheProgramEnds)
{
    const QString song =
        tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // Looks at the list rather than at the number of pumps, so the test does not depend on how
    // often the reader calls the pump.
    pump.onPump = [this](int) { pump.ending = lists.available().count() >= 2; };
    ASSERT_EQ(read((song + "\n" + song + "\n" + song + "\n" + song + "\n").toUtf8()),
              PlaylistReader::Result::Stopped);
    // Songs already added stay in the list when the read is stopped.
    EXPECT_EQ(lists.available().count(), 2);
    EXPECT_FALSE(gauge.shown);
}

// A file that takes long to read (here 32 MiB without a line end, sparse) gives the window its
// turn while it is counted and read, not only between lines, and stops once the program ends.
TEST_F(PlaylistReaderTest, ALongReadRunsThePumpAndStopsWhenTheProgramEnds)
{
    const QString list = tree.file(QStringLiteral("huge.m3u"));
    // Growing a file this way leaves a hole that reads as NUL bytes and takes hardly any disk
    // space. 32 << 20 is 33,554,432 bytes.
    ASSERT_EQ(::truncate(QFile::encodeName(list).constData(), off_t(32) << 20), 0);
    lists.available().append(QStringLiteral("old"), QStringLiteral("/old.mp3"));
    EXPECT_EQ(reader.ReadPlaylist(list, true), PlaylistReader::Result::Done);
    // The file is gone through twice, once to count and once to read. At one pump for every 64
    // KiB, 32 * 1024 KiB make 512 calls each time, 1024 together. Pumping only between lines would
    // give a handful, as the file is a single line.
    EXPECT_GE(pump.calls, 2 * 32 * 1024 / 64);
    EXPECT_TRUE(lists.available().isEmpty());

    // Ending while the file is counted: nothing changes.
    lists.available().append(QStringLiteral("old"), QStringLiteral("/old.mp3"));
    // Counts afresh, since the limit of ten calls below is meant for the second read alone.
    pump.calls = 0;
    pump.onPump = [this](int) { pump.ending = true; };
    EXPECT_EQ(reader.ReadPlaylist(list, true), PlaylistReader::Result::Stopped);
    EXPECT_LT(pump.calls, 10);
    // Clearing was asked for, but the list is emptied only once the count is complete, so a stop
    // before that loses nothing.
    EXPECT_EQ(songNames(lists.available()), QStringList{"old"});
    EXPECT_FALSE(gauge.shown);
}

TEST_F(PlaylistReaderTest, NestedCommandsInsideThePump)
{
    // A command run from the pump empties the list, or reads another playlist into it; the
    // outer read goes on with its own next line and never touches what was removed.
    const QString a = tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QString b = tree.song(QStringLiteral("b.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    const QString inner = tree.file(QStringLiteral("inner.m3u"), b.toUtf8());
    int nested = 0;
    // The first call empties the list under the outer read. The third reads inner.m3u with
    // clearing, which leaves just b; the outer read then adds its last song, hence b, a at the
    // end. The counter nested lets the inner read start only once, so the pump cannot start it
    // again from inside itself.
    pump.onPump = [&](int call) {
        if (call == 1)
            lists.available().clear();
        if (call == 3 && nested++ == 0)
            reader.ReadPlaylist(inner, true);
    };
    ASSERT_EQ(read((a + "\n" + a + "\n" + a + "\n" + a + "\n").toUtf8(), false,
                   QStringLiteral("outer.m3u")),
              PlaylistReader::Result::Done);
    EXPECT_EQ(fileNames(lists.available()), (QStringList{b, a}));
    // Two reads shared this gauge, and it must be hidden once the outer one is done.
    EXPECT_FALSE(gauge.shown);
    EXPECT_EQ(lastPlaylist, inner); // the file opened last
}

TEST_F(PlaylistReaderTest, HugeLinesNulBytesAndBrokenUtf8)
{
    const QString song =
        tree.song(QStringLiteral("a.mp3"), QStringLiteral("cbr128-stereo-44k.mp3"));
    // A title of 4 MiB, and below it a name of 3 MiB made of backslashes alone, each of which has
    // to be treated as a folder separator.
    QByteArray list = "#EXTM3U\n#EXTINF:1," + QByteArray(4 << 20, 'x') + "\n";
    list += QByteArray(3 << 20, '\\') + "\n";
    // The length is given because a plain C string would end at the NUL: 5 bytes of name, the NUL,
    // 4 of "junk" and the line feed make 11. The line must not be cut to "a.mp3", which exists
    // here.
    list += QByteArray("a.mp3\0junk\n", 11);
    // C3 begins a two-byte UTF-8 character, but 28, a "(", cannot continue it. The line is
    // therefore read byte by byte, and C3 becomes Ã.
    list += QByteArray("#EXTINF:2,\xC3\x28 broken\n", 20);
    list += song.toUtf8() + "\n";
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    // The huge title found no song, and the later title line took its place.
    ASSERT_EQ(lists.available().count(), 1);
    EXPECT_EQ(lists.available().at(0).songName, QStringLiteral("\u00C3( broken"));
}

TEST_F(PlaylistReaderTest, FuzzRegressionInputs)
{
    // Inputs the fuzzer keeps (its seeds, and any crasher moved to regressions/): each reads
    // to the end without a crash.
    QStringList inputs;
    // A folder that does not exist lists no files, so either of the two may be absent.
    for (const char *sub : {"/fuzz/playlist/corpus", "/fuzz/playlist/regressions"}) {
        const QDir dir(QLatin1String(VPLINQ_SOURCE_DIR) + QLatin1String(sub));
        for (const QString &name : dir.entryList(QDir::Files))
            inputs << dir.filePath(name);
    }
    // Without any input the loop below would pass and have tested nothing.
    ASSERT_FALSE(inputs.isEmpty());
    prompts.answerMessagesWith(Prompts::Ignore);
    tree.song("a.mp3");
    tree.song("sub/b.mp3");
    // Relative names in the inputs are looked up from here, so the result does not depend on where
    // the tests are started.
    CurrentFolder cwd(tree.path());
    for (const QString &name : inputs) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes are copied to list.m3u in the tree, so that the tree, not the folder of the
        // inputs, is the playlist's folder.
        EXPECT_EQ(read(f.readAll(), true), PlaylistReader::Result::Done) << qPrintable(name);
    }
}

} // namespace

namespace {

TEST_F(PlaylistReaderTest, TagsReadAheadGiveTheSameNamesAndQuestionsInOrder)
{
    // Long enough for worker threads: tagged, untagged and unreadable songs mixed, a title line
    // now and then, a file that vanishes, the same file twice, and absolute names that name
    // nothing as they stand but a song below the playlist's folder.
    // More songs than the read-ahead window, with blank and comment lines between them.
    constexpr int songs = int(TagPrefetcher::window()) * 5 / 2;
    // If the list were too short for workers, the read would take the plain way and the test would
    // pass without testing them.
    ASSERT_GT(TagPrefetcher::workersFor(songs), 0);
    QByteArray list = "#EXTM3U\n";
    QStringList expectedNames, expectedQuestions;
    for (int i = 0; i < songs; ++i) {
        // Adds up to 299 blank lines at a time, so places in the file and places among the songs
        // drift far apart. A read-ahead that confused line numbers with song numbers would hand
        // out wrong tags.
        if (i % 7 == 0)
            list += "\n\n# a comment\n" + QByteArray(i % 300, '\n');
        QString file;
        switch (i % 4) {
        case 0:
            file = tree.song(QStringLiteral("t%1.mp3").arg(i));
            expectedNames << kTaggedName;
            break;
        case 1:
            file = tree.song(QStringLiteral("p%1.mp3").arg(i), "cbr128-stereo-44k.mp3");
            expectedNames << QStringLiteral("p%1").arg(i);
            break;
        case 2:
            // 700 letters are no MPEG audio, so the analyser asks once for each such song. There
            // is no tag to replace the title, so "Given" stays even with tags preferred.
            file = tree.file(QStringLiteral("j%1.mp3").arg(i), QByteArray(700, 'j'));
            expectedNames << QStringLiteral("Given %1").arg(i);
            expectedQuestions << QStringLiteral("Error openning file: ") + file;
            list += "#EXTINF:1,Given " + QByteArray::number(i) + "\n";
            break;
        case 3:
            // For i = 3, 11, 19 and so on this is t0.mp3 again, made in the first round; for i =
            // 7, 15 and so on it is an absolute name that is found only below the playlist's
            // folder. Both kinds carry the tag.
            if (i % 8 == 3) {
                file = tree.path("t0.mp3");
            } else {
                tree.song(QStringLiteral("below/b%1.mp3").arg(i));
                file = QStringLiteral("/below/b%1.mp3").arg(i);
            }
            expectedNames << kTaggedName;
            break;
        }
        list += file.toUtf8() + "\n";
    }
    reader.setUseId3Tags(true);
    prompts.answerMessagesWith(Prompts::Ignore);
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    EXPECT_EQ(songNames(lists.available()), expectedNames);
    QStringList asked;
    for (const auto &q : prompts.asked())
        asked << q.text;
    // Compared in order: workers may finish in any order, but the questions have to come in the
    // order of the song lines.
    EXPECT_EQ(asked, expectedQuestions);
    // The test's own reader must be set again after the read, whatever stood in for it while tags
    // were read ahead.
    EXPECT_EQ(lists.tagReader(), &tags); // put back afterwards
}

TEST_F(PlaylistReaderTest, TagsReadAheadKeepOnlyRegularFiles)
{
    // With workers reading tags, a song a worker opened is taken without a look of its own:
    // every other kind of name must still be refused exactly as without them.
    const QString fifo = tree.path("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = tree.dir(QStringLiteral("folder.mp3"));
    const QString song = tree.song(QStringLiteral("real.mp3"));
    const QString songLink = tree.path("song-link.mp3");
    ASSERT_TRUE(QFile::link(song, songLink));
    const QString fifoLink = tree.path("pipe-link.mp3");
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    // A link whose target does not exist, to be refused like a missing file.
    const QString dangling = tree.path("dangling.mp3");
    ASSERT_TRUE(QFile::link(tree.path("gone.mp3"), dangling));
    // A regular file that is no audio. It is listed all the same: what a file is decides about the
    // entry, not whether the analyser can read it.
    const QString notMpeg = tree.file(QStringLiteral("text.mp3"), QByteArray(300, 't'));

    const QStringList refused{fifo, folder, fifoLink, dangling, tree.path("missing.mp3"),
                              QStringLiteral("/dev/null"), QStringLiteral("/dev/zero")};
    QByteArray list = "#EXTM3U\n";
    QStringList expected;
    // Each good song is followed by one of the seven refused names in turn, so each of them comes
    // up at least 57 times among songs that workers read ahead.
    for (int i = 0; i < 400; ++i) {
        const QString own = tree.song(QStringLiteral("s%1.mp3").arg(i));
        list += own.toUtf8() + "\n" + refused.at(i % refused.size()).toUtf8() + "\n";
        expected << own;
        // Happens for i = 0, 50, up to 350, which is 8 times. With the 400 songs that makes 416
        // expected entries.
        if (i % 50 == 0) {
            list += songLink.toUtf8() + "\n" + notMpeg.toUtf8() + "\n";
            expected << songLink << notMpeg;
        }
    }
    ASSERT_GT(TagPrefetcher::workersFor(expected.size()), 0);
    reader.setUseId3Tags(true);
    // Answers the question that the analyser raises for text.mp3.
    prompts.answerMessagesWith(Prompts::Ignore);
    ASSERT_EQ(read(list), PlaylistReader::Result::Done);
    EXPECT_EQ(fileNames(lists.available()), expected);
}

} // namespace
