// Replays the fuzzer's seeds and every input it ever crashed on.
#include "mpeg/MPEGAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MPEGAudioRegressionTest, FuzzInputsLoadAndTakeATag)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    int replayed = 0;
    for (const char *sub : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(VPLINQ_FUZZ_INPUTS "/") + QLatin1String(sub));
        for (const QFileInfo &input : dir.entryInfoList(QDir::Files)) {
            SCOPED_TRACE(input.filePath().toStdString());
            const QString copy = tmp.filePath(input.fileName());
            // Both folders copy into the same temporary folder, and QFile::copy refuses to
            // overwrite. A name found in both would fail the assertion below if the earlier copy
            // were still there.
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(input.filePath(), copy));
            // The copy takes over the permissions of its source. A read-only input would make
            // WriteTag fail for a reason that has nothing to do with its content.
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            TMPEGAudio mpeg;
            mpeg.SetFileName(copy);
            const qint32 result = mpeg.LastResult();
            EXPECT_TRUE(result == 0 || result == TMPEGAudio::ResultIgnore) << result;
            // The two results must agree: both zero or both nonzero.
            EXPECT_EQ(result == 0, mpeg.AttemptResult() == 0);
            if (mpeg.IsValid()) {
                EXPECT_GT(mpeg.SampleRate(), 0);
                EXPECT_TRUE(mpeg.BitRate() == -1 || mpeg.BitRate() > 0);
                mpeg.SetTitle(QStringLiteral("replayed"));
                EXPECT_EQ(mpeg.WriteTag(), 0);
                EXPECT_EQ(mpeg.RemoveTag(), 0);
            }
            ++replayed;
        }
    }
    // An empty or wrong input folder would run the loop zero times and pass unnoticed.
    EXPECT_GT(replayed, 0);
}

} // namespace
