/*
 * Checks the messages by which one copy of the program asks another to come forward and hands it
 * file names: what encode() writes, what feed() accepts in pieces, and which parts next() then
 * reports. Names travel behind a byte count, each closed by a zero byte, so a name may hold blanks
 * and line ends. A message object keeps its progress between calls, so the trials start with a new
 * one. The last test covers the receiver's second step, regularFiles(), which picks the names that
 * may be opened.
 */
#include "base/InstanceMessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Part = InstanceMessage::Part;

// Every part the bytes make, fed in pieces of the given size (0: all at once).
std::vector<Part> partsOf(const QByteArray &bytes, qsizetype piece, InstanceMessage &m)
{
    // One slice can complete several parts, so next() is drained after each feed. The drain ends
    // only on None, so Malformed must be reported once and then give way to None.
    std::vector<Part> parts;
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(1, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        m.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        for (Part p = m.next(); p != Part::None; p = m.next())
            parts.push_back(p);
    }
    return parts;
}

TEST(InstanceMessage, NamesArriveWholeInAnyPieces)
{
    // A line end inside a name shows that names are not split at newlines, and the non-ASCII one
    // has characters of several bytes that a piece of 1 cuts in the middle.
    const QStringList names{"/music/with blanks.mp3", "/music/new\nline.mp3",
                            QString::fromUtf8("/m\u00fcsik/\u00e9t\u00e9.m3u"), "/a"};
    const QByteArray bytes = InstanceMessage::encode(names);
    EXPECT_TRUE(bytes.startsWith("restore\nfiles "));
    for (qsizetype piece : {0, 1, 3, 7}) {
        SCOPED_TRACE(piece);
        InstanceMessage m;
        EXPECT_EQ(partsOf(bytes, piece, m), (std::vector{Part::Restore, Part::Files}));
        EXPECT_EQ(m.names(), names);
    }

    // No names: the restore request alone, as a copy without files sends it.
    EXPECT_EQ(InstanceMessage::encode({}), "restore\n");
    // An empty name is dropped, and with no name left the files line is not written at all.
    EXPECT_EQ(InstanceMessage::encode({""}), "restore\n");
    InstanceMessage m;
    EXPECT_EQ(partsOf("restore\n", 0, m), std::vector{Part::Restore});
}

TEST(InstanceMessage, NamesBeyondTheLimitAreNotSent)
{
    // With its slash and closing zero, big takes about half the limit plus 2 bytes: one fits
    // beside "/first", two never fit together.
    const QString big = "/" + QString(InstanceMessage::MaxNamesBytes / 2, QLatin1Char('x'));
    const QByteArray bytes = InstanceMessage::encode({"/first", big, big, "/after"});
    InstanceMessage m;
    EXPECT_EQ(partsOf(bytes, 64 * 1024, m), (std::vector{Part::Restore, Part::Files}));
    // Sending stops at the first name that does not fit: "/after" is short enough for the room
    // left, yet it does not arrive.
    EXPECT_EQ(m.names(), (QStringList{"/first", big}));
    EXPECT_EQ(InstanceMessage::encode({big, big, big}).size(),
              InstanceMessage::encode({big}).size())
        << "a name that does not fit whole is left out, not cut";
}

TEST(InstanceMessage, MalformedOrHugeMessagesAreDropped)
{
    const QByteArray justFits = "files " + QByteArray::number(InstanceMessage::MaxNamesBytes);
    const QByteArray tooMany = "files " + QByteArray::number(InstanceMessage::MaxNamesBytes + 1);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        std::vector<Part> parts;
    };
    // A length given with a literal keeps the zero bytes in it, where the text would otherwise end
    // at the first one. The two lines "restore" and "files 5" with their ends take 16 bytes, and
    // the 5 announced bytes make 21.
    const std::vector<Case> cases{
        {"another first line", "raise\n", {Part::Malformed}},
        {"no end to the first line", QByteArray(1000, 'r'), {Part::Malformed}},
        {"first line without its end, then more",
         "restore" + QByteArray(40, ' ') + "\n",
         {Part::Malformed}},
        {"another second line", "restore\nplay\n", {Part::Restore, Part::Malformed}},
        {"no count", "restore\nfiles \n", {Part::Restore, Part::Malformed}},
        {"a count of nothing", "restore\nfiles 0\n", {Part::Restore, Part::Malformed}},
        {"a negative count", "restore\nfiles -4\n", {Part::Restore, Part::Malformed}},
        {"a count with blanks", "restore\nfiles  4\n", {Part::Restore, Part::Malformed}},
        {"a count with a leading zero",
         "restore\nfiles 04\n/a\0\n",
         {Part::Restore, Part::Malformed}},
        {"a count too big for any number",
         "restore\nfiles 99999999999999999999999\n",
         {Part::Restore, Part::Malformed}},
        {"a count beyond the limit",
         "restore\n" + tooMany + "\n",
         {Part::Restore, Part::Malformed}},
        {"names without their last end",
         QByteArray("restore\nfiles 5\n/a\0/b", 21),
         {Part::Restore, Part::Malformed}},
        {"an empty name",
         QByteArray("restore\nfiles 5\n/a\0\0\0", 21),
         {Part::Restore, Part::Malformed}},
        {"bytes after a whole message",
         QByteArray("restore\nfiles 3\n/a\0more", 23),
         {Part::Restore, Part::Files, Part::Malformed}},
        {"a second message", "restore\nrestore\n", {Part::Restore, Part::Malformed}},
        {"fewer names than announced (still waiting)",
         "restore\n" + justFits + "\n/a",
         {Part::Restore}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Whole and byte by byte must give the same parts, so the verdict cannot depend on how the
        // bytes happen to be split.
        for (qsizetype piece : {0, 1}) {
            InstanceMessage m;
            EXPECT_EQ(partsOf(c.bytes, piece, m), c.parts);
            if (c.parts.back() == Part::Malformed) {
                // Nothing more is heard.
                m.feed(InstanceMessage::encode({"/x"}));
                EXPECT_EQ(m.next(), Part::None);
            }
        }
    }

    // The most a message may carry is taken; a byte more ends it.
    QByteArray name = "/" + QByteArray(1022, 'x');
    // The zero brings the name to 1024 bytes.
    name += '\0';
    QByteArray full = "restore\n" + justFits + "\n";
    for (int i = 0; i < InstanceMessage::MaxNamesBytes / name.size(); ++i)
        full += name;
    // Counts the bytes from the first name's slash to the end. This holds only while the limit is
    // a multiple of 1024; otherwise the message would stay incomplete.
    ASSERT_EQ(full.size() - full.indexOf("\n/") - 1, InstanceMessage::MaxNamesBytes);
    InstanceMessage m;
    EXPECT_EQ(partsOf(full, 60000, m), (std::vector{Part::Restore, Part::Files}));
    EXPECT_EQ(m.names().size(), InstanceMessage::MaxNamesBytes / name.size());
    m.feed("/");
    EXPECT_EQ(m.next(), Part::Malformed);
}

TEST(InstanceMessage, OnlyAbsoluteNamesOfRegularFilesAreTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath("song.mp3");
    {
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(song, dir.filePath("link.mp3")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    ASSERT_TRUE(QFile::link(dir.filePath("folder.mp3"), dir.filePath("folderlink.mp3")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.mp3"), dir.filePath("dangling.mp3")));
    // Opening a pipe with no writer for reading blocks, so a check that opened the file instead of
    // asking for its type could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.mp3")).constData(), 0600), 0);

    // A relative name is refused even where it would name a file from the running copy's folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QStringList taken = InstanceMessage::regularFiles({
        song,
        dir.filePath("link.mp3"),
        dir.path() + "/folder.mp3/../song.mp3", // cleaned
        dir.filePath("folder.mp3"),
        dir.filePath("folderlink.mp3"),
        dir.filePath("dangling.mp3"),
        dir.filePath("fifo.mp3"),
        dir.filePath("gone.mp3"),
        "song.mp3", // relative: the sender's folder is not ours
        "",
        "/dev/null",
    });
    ASSERT_TRUE(QDir::setCurrent(before));
    // A link to a file stays under its own name, the path through the folder is cleaned to the
    // song's, and the duplicate this makes is kept.
    EXPECT_EQ(taken, (QStringList{song, dir.filePath("link.mp3"), song}));
}

} // namespace
