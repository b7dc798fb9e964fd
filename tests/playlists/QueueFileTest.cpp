/*
 * Checks that QueueFile saves a song list with its playing row and position and restores them
 * later, adjusted to the files that still exist. Each test fills a SongListModel, writes it,
 * changes the surroundings (a song removed, a link, a file size limit) and then looks at what
 * read() returns or at the file's bytes.
 */
#include "songs/QueueFile.h"

#include "FileSizeLimit.h"
#include "PlaylistFixtures.h"

#include <QFile>

TEST(QueueFile, KeepsEntriesAndThePlayingPointAndDropsWhatIsGone)
{
    TempTree tree;
    SongListModel list;
    const QString gone = tree.file("gone.mp3");
    list.append("Band - One", tree.file("a.mp3"));
    list.append("Gone", gone);
    // The file name ends in a blank, which must survive; trimming the line would lead to another
    // file.
    list.append("Three, with a comma", tree.file("c d.mp3 "));
    list.append("Line\nbreak", tree.file("e.mp3"));
    const QString queue = QueueFile::besideSettings(tree.path("VPlinq.ini"));
    EXPECT_EQ(queue, tree.path("VPlinq-queue.m3u"));
    // Row 2 is "Three, with a comma". Once "Gone" at row 1 is dropped, that entry moves up and the
    // saved row has to become 1.
    ASSERT_TRUE(QueueFile::write(queue, list, 2, 61'500));
    ASSERT_TRUE(QFile::remove(gone));

    const QueueFile::Saved saved = QueueFile::read(queue);
    ASSERT_EQ(saved.entries.size(), 3u);
    EXPECT_EQ(saved.entries[0].songName, "Band - One");
    EXPECT_EQ(saved.entries[1].songName, "Three, with a comma");
    EXPECT_EQ(saved.entries[1].fileName, tree.path("c d.mp3 ")) << "trailing blanks kept";
    EXPECT_EQ(saved.entries[2].songName, "Line break");
    EXPECT_EQ(saved.row, 1) << "the row follows its entry past the one that is gone";
    EXPECT_EQ(saved.positionMs, 61'500);

    // The playing entry gone: nothing is selected again.
    ASSERT_TRUE(QueueFile::write(queue, list, 1, 5'000));
    EXPECT_EQ(QueueFile::read(queue).row, -1);
    EXPECT_TRUE(QueueFile::read(tree.path("none.m3u")).entries.empty());
}

// Links count as the files they point at, the queue file itself included; anything else that is
// no regular file is dropped, and a song without a name is named after its file.
TEST(QueueFile, FollowsLinksAndNamesNamelessSongsAfterTheirFile)
{
    TempTree tree;
    const QString target = tree.file("real.mp3");
    const QString link = tree.path("link.mp3");
    ASSERT_TRUE(QFile::link(target, link));
    const QString broken = tree.path("broken.mp3");
    ASSERT_TRUE(QFile::link(tree.path("missing.mp3"), broken));
    SongListModel list;
    list.append("Linked", link);
    list.append("Broken", broken);
    list.append("Folder", tree.dir("folder.mp3"));
    // Only the last extension is taken off, so this song is called "two.dots".
    list.append("", tree.file("two.dots.mp3"));
    const QString queue = tree.path("queue.m3u");
    ASSERT_TRUE(QueueFile::write(queue, list, 0, 0));
    const QString queueLink = tree.path("queue-link.m3u");
    ASSERT_TRUE(QFile::link(queue, queueLink));

    const QueueFile::Saved saved = QueueFile::read(queueLink);
    ASSERT_EQ(saved.entries.size(), 2u);
    // The entry keeps the link's own path and is not rewritten to the target.
    EXPECT_EQ(saved.entries[0].fileName, link);
    EXPECT_EQ(saved.entries[1].songName, "two.dots");
    EXPECT_EQ(saved.row, 0);
    EXPECT_TRUE(QueueFile::read(tree.path()).entries.empty()) << "a folder is no queue file";
}

TEST(QueueFile, AFullDiskKeepsThePreviousQueue)
{
    TempTree tree;
    SongListModel list;
    list.append("One", tree.file("a.mp3"));
    const QString queue = tree.path("VPlinq-queue.m3u");
    ASSERT_TRUE(QueueFile::write(queue, list, 0, 1'000));
    QFile before(queue);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray previous = before.readAll();
    // Together with the first entry this makes 101, naming the same existing file.
    for (int i = 0; i < 100; ++i)
        list.append(QStringLiteral("Song %1").arg(i), tree.path("a.mp3"));
    bool written = true;
    {
        // Leaves room for the old queue and 16 bytes more, far less than 101 entries need, so the
        // write cannot be completed.
        const FileSizeLimit full(previous.size() + 16);
        written = QueueFile::write(queue, list, 5, 2'000);
    }
    EXPECT_FALSE(written);
    QFile after(queue);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old bytes must be unchanged, not just readable as a queue.
    EXPECT_EQ(after.readAll(), previous);
}
