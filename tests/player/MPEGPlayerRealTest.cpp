// TMPEGPlayer with the real libmpegdll.so from the program folder, writing PCM files.
#include "Pcm.h"
#include "player/MPEGPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Two seconds of tone, which the player reports as a length of 2000.
const QString kTone = QStringLiteral(VPLINQ_FIXTURES "/decoder/tone-1k-2s.mp3");

// Gives each test a fresh player that writes to a file in its own temporary folder, so the output
// can be compared sample by sample with a direct decode. The folder is declared before the player
// and so outlives it.
class MPEGPlayerRealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        player.SetPathToDLL(QStringLiteral(VPLINQ_BIN_DIR));
        player.SetUseTimer(true);
        player.SetTimerFreq(20);
        player.LoadDecoder();
        player.OnPlayEnd = [this](TMPEGPlayer *) { ++ends; };
        player.OnPosUpdate = [this](qint32 pos, qint32 len) {
            EXPECT_LE(pos, len);
            lastPos = pos;
        };
        // The name has to come before the device: choosing pcmfile while the name is empty is
        // ignored and the output stays at wavemapper.
        player.SetOutFilename(dir.filePath("out.wav"));
        player.SetOutputDevice(TOutputDevice::pcmfile);
    }
    void TearDown() override
    {
        // TearDown also runs when the ASSERT in SetUp fails. The decoder isn't loaded then, and
        // Close would raise.
        if (player.IsLoaded())
            player.Close();
    }

    QTemporaryDir dir;
    TMPEGPlayer player;
    int ends = 0;
    // -1 means that no position has been reported yet, which a report of 0 could not be confused
    // with.
    qint32 lastPos = -1;
};

TEST_F(MPEGPlayerRealTest, PlaysAFileToItsEndAndAgain)
{
    const Pcm ref = decodeDirectly(kTone);
    player.SetStreamName(kTone);
    player.Open();
    EXPECT_EQ(player.StreamLength(), 2000);
    EXPECT_EQ(player.GetFrequency(), 44100);
    EXPECT_EQ(player.GetBitrate(), 128000);
    player.Play();
    // qWaitFor runs the event loop, so the poll timer can notice the end and call OnPlayEnd.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 10000));
    EXPECT_EQ(player.GetPlayerMode(), MPD_MODE_ENDED);
    EXPECT_GE(lastPos, 0);
    // Compared with == inside EXPECT_TRUE so that a mismatch doesn't print the whole sample list.
    EXPECT_TRUE(readWav(dir.filePath("out.wav")).samples == ref.samples);

    player.Play(); // after the end: Restart
    // Opening counts 1, the first start makes it 2 and this restart makes it 3.
    EXPECT_EQ(player.PlayedXTimes(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, 10000));
    // Equality also shows that the restart wrote the file anew: samples appended to the first run
    // would make it twice as long.
    EXPECT_TRUE(readWav(dir.filePath("out.wav")).samples == ref.samples);
}

TEST_F(MPEGPlayerRealTest, ErrorsOfTheLibraryArriveAsTMPEGError)
{
    player.SetStreamName(QStringLiteral(VPLINQ_FIXTURES "/decoder/not-mpeg.mp3"));
    try {
        player.Open();
        // FAIL returns from the test, so the catch block is the only way on to the rest.
        FAIL() << "opened a text file";
    } catch (const TMPEGError &e) {
        EXPECT_EQ(e.Message(), "Input stream error");
        EXPECT_EQ(e.ErrorCode(), 3);
    }
    player.SetStreamName(kTone);
    player.SetOutFilename(dir.filePath("missing/out.wav"));
    // Opening succeeds although the output folder is missing, because the output file is first
    // needed by Play.
    player.Open();
    try {
        player.Play();
        FAIL() << "played into a missing folder";
    } catch (const TMPEGError &e) {
        EXPECT_EQ(e.Message(), "Output device failure");
        EXPECT_EQ(e.ErrorCode(), 5);
    }
    // The open counted once; the failed start added nothing.
    EXPECT_EQ(player.PlayedXTimes(), 1);
}

TEST_F(MPEGPlayerRealTest, AStreamReadThroughTheEventsGivesTheFileSamples)
{
    const Pcm ref = decodeDirectly(kTone);
    QFile file(kTone);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::mutex guard; // the read and seek events run on the decoder's thread
    int closes = 0;
    player.OnOpenStream = [&](bool &nonseekable, void *&context) {
        nonseekable = false;
        // The pointer stored here comes back as the context argument of the later events, which is
        // how they find the file.
        context = &file;
    };
    // Adds 1 only when the context is the one handed out at opening, so a close with a wrong
    // pointer isn't counted.
    player.OnCloseStream = [&](void *context) { closes += context == &file; };
    player.OnReadStream = [&](void *context, void *buffer, quint32 want, quint32 &read, bool &res) {
        std::lock_guard lock(guard);
        auto *f = static_cast<QFile *>(context);
        const qint64 n = f->read(static_cast<char *>(buffer), want);
        // End of file is a success with 0 bytes read; only a negative result from QFile is passed
        // on as a failure.
        res = n >= 0;
        read = n > 0 ? quint32(n) : 0;
    };
    player.OnSeekStream = [&](void *context, qint32 numbytes, qint32 method, qint32 &res) {
        std::lock_guard lock(guard);
        auto *f = static_cast<QFile *>(context);
        // Method 1 counts from the current position, 2 from the end and any other value from the
        // start. With a size of 32000, method 2 and numbytes -128 lead to position 31872. The
        // answer is the new position, or -1 if the seek failed.
        const qint64 base = method == 1 ? f->pos() : method == 2 ? f->size() : 0;
        res = f->seek(base + numbytes) ? qint32(f->pos()) : -1;
    };
    player.OnGetStreamSize = [&](void *context, qint32 &res) {
        res = qint32(static_cast<QFile *>(context)->size());
    };
    // No stream name is set in this test; with this switch on, Open takes its data from the events
    // instead.
    player.SetFromStream(true);
    player.Open();
    EXPECT_EQ(player.StreamLength(), 2000);
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 10000));
    // Closing here, rather than leaving it to TearDown, matters because the events refer to local
    // variables of this test, which are gone by then.
    player.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(readWav(dir.filePath("out.wav")).samples == ref.samples);
}

} // namespace

namespace {

// An installed program finds the library in the library folder installed beside it. The
// Install test runs this against a real DESTDIR install (VPLINQ_INSTALLED_PROGRAM_DIR); on its
// own it builds the same layout from the built library.
TEST(MPEGPlayerInstalled, TheProgramFolderOfAnInstallFindsTheLibraryAndPlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An unset and an empty variable are treated alike: both make the test build the layout
    // itself.
    QString programDir = qEnvironmentVariable("VPLINQ_INSTALLED_PROGRAM_DIR");
    if (programDir.isEmpty()) {
        programDir = dir.filePath("prefix/bin");
        // cleanPath resolves any ".." in the configured relative folder, so mkpath and copy get a
        // direct path.
        const QString libDir =
            QDir::cleanPath(programDir + QStringLiteral("/" VPLINQ_INSTALLED_DECODER_DIR));
        ASSERT_TRUE(QDir().mkpath(programDir));
        ASSERT_TRUE(QDir().mkpath(libDir));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VPLINQ_BIN_DIR "/libmpegdll.so"),
                                libDir + QStringLiteral("/libmpegdll.so")));
    }
    // With a copy in the program folder itself, the player could load that one and the search
    // beside it would go untested.
    ASSERT_FALSE(QFileInfo::exists(programDir + QStringLiteral("/libmpegdll.so")));
    TMPEGPlayer player;
    player.SetPathToDLL(programDir);
    player.SetUseTimer(true);
    player.SetTimerFreq(20);
    player.LoadDecoder();
    ASSERT_TRUE(player.IsLoaded());
    // The level meter opens the file the player names, so it must be the installed one.
    EXPECT_TRUE(QFileInfo(player.LibraryFile()).isFile()) << player.LibraryFile().toStdString();
    // Confirms that the reported path is that of the library found beside the program folder, not
    // merely the first place one would look.
    EXPECT_NE(player.LibraryFile(), programDir + QStringLiteral("/libmpegdll.so"));
    int ends = 0;
    player.OnPlayEnd = [&ends](TMPEGPlayer *) { ++ends; };
    player.SetOutFilename(dir.filePath("out.wav"));
    player.SetOutputDevice(TOutputDevice::pcmfile);
    player.SetStreamName(kTone);
    player.Open();
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 10000));
    EXPECT_TRUE(readWav(dir.filePath("out.wav")).samples == decodeDirectly(kTone).samples);
    player.Close();
}

} // namespace
