/*
 * Checks mask matching and the walking of folders against real files in a temporary tree. The
 * fixture binds a walker to the song lists it fills; a test creates files, calls AddDirectory and
 * compares the returned count, the order of the available list or the messages asked. Tests that
 * walk twice into that list clear it in between. Tag reader, event pump and prompts are plugged in
 * before the walk, and just by the tests that need them.
 */
#include "songs/DirectoryWalker.h"
#include "Unprivileged.h"

#include "PlaylistFixtures.h"
#include "ScriptedPrompts.h"

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class DirectoryWalkerTest : public ::testing::Test
{
protected:
    // Cuts the tree's root off by its length, so that expectations read "m/a.mp3". This needs
    // entries that lie inside the tree and a root path that ends in a slash.
    QStringList relative() const
    {
        QStringList out;
        for (const QString &f : fileNames(lists.available()))
            out << f.mid(tree.path().size());
        return out;
    }

    TempTree tree;
    SongLists lists;
    CountingEventPump pump;
    // Has to stay below lists: members are built in the order of their declaration, and the walker
    // is built from the lists.
    DirectoryWalker walker{lists};
};

TEST_F(DirectoryWalkerTest, MaskRules)
{
    struct Case
    {
        const char *mask;
        const char *name;
        bool match;
    };
    // Only the star and the question mark are wild; brackets stand for themselves. "*.*" also
    // takes names without a dot, as with "readme". A star may match nothing, so "*.mp*" takes
    // "song.mp", yet "song.m3u" fails at the "p". Case is ignored beyond ASCII too, and an empty
    // mask does not match "a".
    const Case cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*.mp*", "Song.MP3", true},
        {"*.mp*", "song.mpeg", true},
        {"*.mp*", "song.mp", true},
        {"*.mp*", "song.m3u", false},
        {"*.mp3", "a.mp3.txt", false},
        {"*.mp3", "x.Mp3", true},
        {"?.mp3", "a.mp3", true},
        {"?.mp3", "ab.mp3", false},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"[ab].mp3", "[ab].mp3", true},
        {"[ab].mp3", "a.mp3", false},
        {"*\u00c9*", "caf\u00e9", true},
        {"", "a", false},
        {"**?", "x", true},
    };
    // The streamed mask and name tell which row failed, as EXPECT_EQ lets the loop go on to the
    // next row.
    for (const Case &c : cases)
        EXPECT_EQ(
            DirectoryWalker::maskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)),
            c.match)
            << c.mask << " / " << c.name;
    // Stars never backtrack exponentially (that would not end within the test's time limit).
    EXPECT_FALSE(DirectoryWalker::maskMatches(QString(200, QLatin1Char('*')) + "b",
                                              QString(5000, QLatin1Char('a'))));
}

TEST_F(DirectoryWalkerTest, MasksJoinedBySemicolons)
{
    struct Case
    {
        const char *mask;
        const char *name;
        bool match;
    };
    // The mask is split at semicolons first, then each part is trimmed and empty parts are
    // dropped. So " ; " leaves no part and matches nothing, and "a;b" takes "a" but not a file
    // really called "a;b". Spaces inside a part count, as in "a b.mp3".
    const Case cases[] = {
        {"*.mp3;*.mp2", "a.mp3", true},
        {"*.mp3;*.mp2", "B.MP2", true},
        {"*.mp3;*.mp2", "c.txt", false},
        {" *.mp3 ; *.mp2 ", "x.mp2", true},
        {"*.mp3 ;", "x.mp3", true},
        {";;*.mp2", "x.mp2", true},
        {"*.txt;*.*", "readme", true},
        {"a;b", "a", true},
        {"a;b", "a;b", false},
        {";", "x", false},
        {" ; ", ";", false},
        {"a b.mp3;x", "a b.mp3", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            DirectoryWalker::maskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)),
            c.match)
            << c.mask << " / " << c.name;

    // The same splitting seen through a walk: three of the four files fit one of the two parts,
    // and c.txt fits neither.
    tree.file("m/a.mp3");
    tree.file("m/b.MP2");
    tree.file("m/c.txt");
    tree.file("m/sub/d.mp2");
    EXPECT_EQ(walker.AddDirectory(tree.path("m"), "*.mp3; *.mp2", false, true), 3);
    EXPECT_EQ(relative(), (QStringList{"m/a.mp3", "m/b.MP2", "m/sub/d.mp2"}));
}

TEST_F(DirectoryWalkerTest, OwnFilesFirstThenSubfoldersDepthFirst)
{
    // z.mp3 sorts behind the subfolders' names, yet has to come before their songs. "deeper" has
    // to be finished before "sub2" begins.
    tree.file("top/a.mp3");
    tree.file("top/b.txt");
    tree.file("top/sub/c.mp3");
    tree.file("top/sub/deeper/d.mp3");
    tree.file("top/z.mp3");
    tree.file("top/sub2/e.mp3");
    EXPECT_EQ(walker.AddDirectory(tree.path("top"), "*.mp3", false, false), 2);
    EXPECT_EQ(relative(), (QStringList{"top/a.mp3", "top/z.mp3"}));
    lists.available().clear();
    // The slash at the end of the folder must not show up doubled in the stored paths.
    EXPECT_EQ(walker.AddDirectory(tree.path("top/"), "*.mp3", false, true), 5);
    EXPECT_EQ(relative(), (QStringList{"top/a.mp3", "top/z.mp3", "top/sub/c.mp3",
                                       "top/sub/deeper/d.mp3", "top/sub2/e.mp3"}));
    EXPECT_EQ(songNames(lists.available()), (QStringList{"a", "z", "c", "d", "e"}));
}

TEST_F(DirectoryWalkerTest, NameOrderAndHiddenEntries)
{
    // Created out of order, so the expected order can only come from the walker. Digits compare as
    // numbers, which puts a2 before a10. A hidden file is added under "*.*", while a hidden folder
    // is not entered.
    for (const char *name : {"b.mp3", "a10.mp3", "A.mp3", "a2.mp3", ".hidden.mp3", "_x.mp3"})
        tree.file(QStringLiteral("f/") + QLatin1String(name));
    tree.file("f/.git/in-dot-folder.mp3");
    tree.file("f/Sub/s.mp3");
    tree.file("f/sub1/t.mp3");
    walker.AddDirectory(tree.path("f"), "*.*", false, true);
    EXPECT_EQ(relative(), (QStringList{"f/_x.mp3", "f/.hidden.mp3", "f/A.mp3", "f/a2.mp3",
                                       "f/a10.mp3", "f/b.mp3", "f/Sub/s.mp3", "f/sub1/t.mp3"}));
}

TEST_F(DirectoryWalkerTest, LoopsFifosSocketsAndUnreadableFoldersFinish)
{
    // Root may read a folder whatever its permission bits say, so "locked" would not be locked for
    // a test run as root.
    RUN_AS_UNPRIVILEGED_USER();
    tree.file("t/a.mp3");
    tree.file("t/sub/b.mp3");
    ASSERT_TRUE(QFile::link(tree.path("t"), tree.path("t/sub/loop")));        // back to the top
    ASSERT_TRUE(QFile::link(tree.path("t/sub"), tree.path("t/again")));       // a second way in
    ASSERT_TRUE(QFile::link(tree.path("t/a.mp3"), tree.path("t/link.mp3")));  // a link to a song
    ASSERT_TRUE(QFile::link(tree.path("t/gone"), tree.path("t/broken.mp3"))); // a dead link
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("t/pipe.mp3")).constData(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(tree.path("t/sock.mp3"));
    // sun_path is a small fixed array. The length has to be strictly below its size, so that the
    // copy fits and a zero from the initialisation still ends the path.
    ASSERT_LT(std::size_t(sockPath.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.constData(), std::size_t(sockPath.size()));
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    tree.file("t/locked/c.mp3");
    ASSERT_TRUE(QFile::setPermissions(tree.path("t/locked"), QFileDevice::Permissions()));
    // Makes sure that the folder really cannot be listed before the walk relies on it.
    ASSERT_TRUE(QDir(tree.path("t/locked")).entryList(QDir::Files).isEmpty());

    // Opening the FIFO or walking the loop would never end (the test's time limit tells).
    walker.AddDirectory(tree.path("t"), "*.*", false, true);
    ::close(sock);
    // Gives the owner access again; without it the folder could be neither listed nor emptied
    // afterwards.
    QFile::setPermissions(tree.path("t/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // "again" is the same folder as "sub": entered once, under the first name in order.
    EXPECT_EQ(relative(), (QStringList{"t/a.mp3", "t/link.mp3", "t/again/b.mp3"}));
}

// Links carry no type of their own in the listing: the mask and the folder rules apply to
// what they point to.
TEST_F(DirectoryWalkerTest, LinksAreJudgedByWhatTheyPointTo)
{
    // Each folder link gets a target of its own, because a folder reached twice in one walk is
    // entered just once and the later link would then add nothing.
    tree.file("out/b.mp3");
    tree.file("out2/c.mp3");
    tree.file("out3/d.mp3");
    tree.file("t/real.txt");
    // A failed ASSERT_TRUE returns from this lambda only, not from the test.
    const auto link = [this](const char *to, const char *name) {
        ASSERT_TRUE(QFile::link(tree.path(to), tree.path(QStringLiteral("t/") + name)));
    };
    link("out", "dirlink");        // a folder under a name the mask leaves out
    link("out2", "x.mp3");         // a folder under a name the mask takes
    link("out3", ".hid");          // a hidden folder
    link("out/b.mp3", "song.mp3"); // a song
    link("out/b.mp3", "note.txt"); // a song under a name the mask leaves out
    // Without subfolders only the linked song counts, and x.mp3 is not taken for a song. With them
    // both folder links are entered whatever the mask says of their names, but ".hid" is not.
    // note.txt stays out either way, as the mask reads the link's own name.
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        lists.available().clear();
        walker.AddDirectory(tree.path("t"), "*.mp3", false, recursive);
        const QStringList expected =
            recursive ? QStringList{"t/song.mp3", "t/dirlink/b.mp3", "t/x.mp3/c.mp3"}
                      : QStringList{"t/song.mp3"};
        EXPECT_EQ(relative(), expected);
    }
}

TEST_F(DirectoryWalkerTest, TagsAndPumping)
{
    tree.song("s/x.mp3");
    tree.song("s/y.mp3", "cbr128-stereo-44k.mp3");
    tree.song("s/in/z.mp3");
    AnalyserTags tags;
    lists.setTagReader(&tags);
    walker.setEventPump(&pump);
    walker.AddDirectory(tree.path("s"), "*.mp3", true, true);
    // y.mp3 is made from another sample and shows its file name although tags are read.
    EXPECT_EQ(songNames(lists.available()), (QStringList{kTaggedName, "y", kTaggedName}));
    EXPECT_GE(pump.calls, 4); // each entry and the subfolder

    lists.available().clear();
    // The tag reader is still set; the third argument alone decides whether it is used.
    walker.AddDirectory(tree.path("s"), "*.mp3", false, true);
    EXPECT_EQ(songNames(lists.available()), (QStringList{"x", "y", "z"}));
}

TEST_F(DirectoryWalkerTest, StopsWhenTheProgramEnds)
{
    for (int i = 0; i < 5; ++i)
        tree.file(QStringLiteral("e/%1.mp3").arg(i));
    tree.file("e/sub/x.mp3");
    walker.setEventPump(&pump);
    // Reports the program as ending once two songs are in. The walk has to look at this between
    // entries, or more of the six files would follow.
    pump.onPump = [this](int) { pump.ending = lists.available().count() >= 2; };
    walker.AddDirectory(tree.path("e"), "*.*", false, true);
    EXPECT_EQ(lists.available().count(), 2);
}

TEST_F(DirectoryWalkerTest, NamesThatAreNotUtf8AreLeftOutWithOneMessage)
{
    tree.file("bad/ok.mp3");
    tree.file("bad/sub/x.mp3");
    // The names are put together as raw bytes, since a QString could not carry the invalid
    // sequences to the file system.
    const QByteArray folder = QFile::encodeName(tree.path("bad/"));
    // A failed open returns -1, and closing -1 fails as well, so the one assertion covers both
    // calls.
    for (const QByteArray &name : {QByteArray("Caf\xE9.mp3"), QByteArray("\xFF\xFE.mp3"),
                                   QByteArray("Caf\xE9.txt")}) // the mask leaves this one out
        ASSERT_EQ(::close(::open((folder + name).constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // A folder counts too: with the two .mp3 names this makes the 3 in the message.
    ASSERT_EQ(::mkdir((folder + "sub\xE9").constData(), 0755), 0);
    ScriptedPrompts prompts;
    prompts.answer(Prompts::Ok);
    walker.setPrompts(&prompts);
    EXPECT_EQ(walker.AddDirectory(tree.path("bad"), "*.mp3", false, true), 2);
    EXPECT_EQ(relative(), (QStringList{"bad/ok.mp3", "bad/sub/x.mp3"}));
    // One message for the whole walk, with the first bad name as its example and the unreadable
    // byte shown as U+FFFD.
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.last().icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("3 file or folder names are not valid UTF-8 and were left out, for "
                             "example:\n") +
                  tree.path("bad/Caf\uFFFD.mp3"));

    // Names that are all valid say nothing.
    lists.available().clear();
    EXPECT_EQ(walker.AddDirectory(tree.path("bad/sub"), "*.mp3", false, true), 1);
    EXPECT_EQ(prompts.count(), 1);
}

TEST_F(DirectoryWalkerTest, EventsRunWhileAFolderIsListed)
{
    for (int i = 0; i < 50; ++i)
        tree.file(QStringLiteral("many/%1.mp3").arg(i));
    walker.setEventPump(&pump);
    // Starts at -1 so that a pump which never ran is not mistaken for one that ran before the
    // first song.
    int entriesAtFirstRound = -1;
    pump.onPump = [&](int call) {
        if (call == 1)
            entriesAtFirstRound = int(lists.available().count());
    };
    EXPECT_EQ(walker.AddDirectory(tree.path("many"), "*.mp3", false, false), 50);
    // Zero means that events already ran before any of the 50 songs was added.
    EXPECT_EQ(entriesAtFirstRound, 0);
}

TEST_F(DirectoryWalkerTest, MissingFolderAddsNothing)
{
    // A missing folder is no error for the caller: the count is 0, and no prompts need to be set.
    EXPECT_EQ(walker.AddDirectory(tree.path("nope"), "*.*", false, true), 0);
    EXPECT_TRUE(lists.available().isEmpty());
}

} // namespace

namespace {

TEST_F(DirectoryWalkerTest, TagsReadAheadInBigFolders)
{
    ScriptedPrompts prompts;
    // Every unreadable file asks a question, so one standing answer serves them all.
    prompts.answerMessagesWith(Prompts::Ignore);
    AnalyserTags tags(&prompts);
    lists.setTagReader(&tags);
    QStringList expected, questions;
    // More files than the read-ahead window holds.
    for (int i = 0; i < 600; ++i) {
        // Padding to three digits, 7 giving "big/007.mp3", makes the name order the order of
        // creation.
        const QString name = QStringLiteral("big/%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
        // The three kinds take turns, 200 files each: a tagged song, a sample that shows its file
        // name, and junk that raises a question but is still listed under its file name.
        if (i % 3 == 0) {
            tree.song(name);
            expected << kTaggedName;
        } else if (i % 3 == 1) {
            tree.song(name, "cbr128-stereo-44k.mp3");
            expected << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        } else {
            questions << QStringLiteral("Error openning file: ") + tree.file(name, "junk junk");
            expected << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        }
    }
    walker.AddDirectory(tree.path("big"), "*.mp3", true, false);
    EXPECT_EQ(songNames(lists.available()), expected);
    QStringList asked;
    for (const auto &q : prompts.asked())
        asked << q.text;
    // Reading ahead must not show: each junk file is asked about once, in the order of the list.
    EXPECT_EQ(asked, questions);
}

} // namespace
