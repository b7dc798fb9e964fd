/*
 * Saves a play list beside a settings file, restores it into other lists and checks which entry
 * comes back as the one to go on with. The playing song is kept with its position, which save()
 * gets by calling back; without one the selected entry is kept from its start. restore() appends
 * behind the entries already there and reports the row, id and position of the kept entry, or row
 * -1. Each test works in a temporary folder with three empty song files.
 */
#include "songs/KeptQueue.h"
#include "songs/QueueFile.h"
#include "songs/SongLists.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KeptQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"a", "b", "c"}) {
            QFile f(root.filePath(QString::fromLatin1(name) + ".mp3"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QString song(const char *name) const
    {
        return root.filePath(QString::fromLatin1(name) + ".mp3");
    }
    // The settings file of an installed program's first run: its folder is not there yet.
    QString settingsFile() const { return root.filePath("config/VPlinq/VPlinq.ini"); }
    void fill(SongLists &lists) const
    {
        for (const char *name : {"a", "b", "c"})
            lists.playList().append(QString::fromLatin1(name), song(name));
        lists.flush();
    }

    QTemporaryDir root;
};

TEST_F(KeptQueueTest, ThePlayingSongAndItsPositionComeBackSelectedAfterTheListsEntries)
{
    SongLists before;
    fill(before);
    // The playing entry (row 1) and the selected one (row 2) differ on purpose, so the result
    // shows that the playing one wins.
    before.setCurrentSong(before.playList().at(1).id);
    before.selectInPlayList(2);
    int asked = 0;
    KeptQueue::save(before, settingsFile(), true, [&] {
        ++asked;
        return qint32(61000);
    });
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFileInfo::exists(QueueFile::besideSettings(settingsFile())));

    SongLists after;
    after.playList().append("x", song("a"));
    after.flush();
    const KeptQueue::Restored kept = KeptQueue::restore(after, settingsFile());
    ASSERT_EQ(after.playList().count(), 4);
    // "b" was row 1 of the saved list and one entry was there before it, so it is now row 1 + 1 =
    // 2, with an id from the new lists.
    EXPECT_EQ(kept.row, 2);
    EXPECT_EQ(kept.id, after.playList().at(2).id);
    EXPECT_EQ(kept.positionMs, 61000);
    EXPECT_EQ(after.playList().at(2).songName, "b");
    EXPECT_EQ(after.selectedPlayListRow(), 2);
}

TEST_F(KeptQueueTest, WithoutAPlayingSongTheSelectedEntryIsKeptFromItsStart)
{
    // In the first round row 2 is current but stopped, in the second nothing is current. Either
    // way row 0, the selected one, is kept, and the position is never asked for.
    for (const bool playing : {false, true}) {
        SongLists before;
        fill(before);
        before.selectInPlayList(0);
        // A current song that is not playing (stopped), or none at all while "playing" is set.
        if (!playing)
            before.setCurrentSong(before.playList().at(2).id);
        int asked = 0;
        KeptQueue::save(before, settingsFile(), playing, [&] {
            ++asked;
            return qint32(5);
        });
        EXPECT_EQ(asked, 0) << playing;
        SongLists after;
        const KeptQueue::Restored kept = KeptQueue::restore(after, settingsFile());
        EXPECT_EQ(kept.row, 0) << playing;
        EXPECT_EQ(kept.positionMs, 0) << playing;
    }
}

TEST_F(KeptQueueTest, NoFileOrNoKeptEntryGivesNoRow)
{
    SongLists lists;
    EXPECT_EQ(KeptQueue::restore(lists, settingsFile()).row, -1);
    // Nothing is selected or playing here, so the three entries come back but none of them is
    // marked.
    fill(lists);
    KeptQueue::save(lists, settingsFile(), false, [] { return qint32(0); });
    SongLists after;
    const KeptQueue::Restored kept = KeptQueue::restore(after, settingsFile());
    EXPECT_EQ(after.playList().count(), 3);
    EXPECT_EQ(kept.row, -1);
    EXPECT_EQ(kept.id, NoSong);
}

} // namespace
