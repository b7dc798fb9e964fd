// The analyser on files made by real encoders, compared with what libmpg123 finds in them.
#include "mpeg/MPEGAudio.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <memory>

namespace {

const QString kDir = QStringLiteral(VPLINQ_FIXTURES "/mpeg/");

// What the decoder library says about a file. The zero defaults fit no real stream, so a decode
// that gives up early makes the comparisons fail as well.
struct Reference
{
    int version = 0; // as the analyser counts: 1, 2, 3 = MPEG 2.5
    int layer = 0;
    long rate = 0;
    int mode = 0;
    double seconds = 0; // frames x samples per frame / rate
};

Reference decode(const QString &path)
{
    Reference ref;
    // The deleter frees the handle on each way out, the early return included; unique_ptr does not
    // call it for a null handle.
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> h(mpg123_new(nullptr, nullptr),
                                                               &mpg123_delete);
    EXPECT_TRUE(h);
    if (!h)
        return ref;
    EXPECT_EQ(mpg123_open(h.get(), QFile::encodeName(path).constData()), MPG123_OK);
    // The scan walks through the whole file, so the frame count asked for below is counted and not
    // estimated from the bit rate. It has to come before mpg123_framelength.
    EXPECT_EQ(mpg123_scan(h.get()), MPG123_OK);
    mpg123_frameinfo2 info{};
    EXPECT_EQ(mpg123_info2(h.get(), &info), MPG123_OK);
    ref.version = info.version == MPG123_1_0 ? 1 : info.version == MPG123_2_0 ? 2 : 3;
    ref.layer = info.layer;
    ref.rate = info.rate;
    ref.mode = info.mode; // same numbering: stereo, joint, dual, mono
    const off_t frames = mpg123_framelength(h.get());
    // For example, 100 frames of 1152 samples at 44100 Hz last 100 x 1152 / 44100 = 2.61 s.
    ref.seconds = double(frames) * mpg123_spf(h.get()) / double(info.rate);
    mpg123_close(h.get());
    return ref;
}

class RealFilesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the library is ready before a handle is
    // made.
    static void SetUpTestSuite() { ASSERT_EQ(mpg123_init(), MPG123_OK); }
};

TEST_F(RealFilesTest, MatchesTheDecoder)
{
    struct Case
    {
        const char *file;
        int bitRate; // -1 = variable
        // Byte offset of the first audio frame; a negative value leaves the offset out of the
        // comparison.
        qint64 firstFrame;
    };
    // The picture file's offset adds up to 307239: the analyser has to get past more than 300 KB
    // of tag before it reports a frame. For both-tags.mp3 the next test checks that the offset is
    // above 0.
    const Case cases[] = {
        {"cbr128-stereo-44k.mp3", 128, 0},
        {"vbr-xing-44k.mp3", -1, 0},
        {"mpeg2-cbr-22k.mp3", 64, 0},
        {"mpeg2-vbr-16k-mono.mp3", -1, 0},
        {"mpeg25-cbr-8k-mono.mp3", 16, 0},
        {"layer2-192k.mp2", 192, 0},
        {"id3v2-picture.mp3", 128, 10 + 10 + 307219},
        {"id3v1-only.mp3", 128, 0},
        {"both-tags.mp3", 96, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kDir + QLatin1String(c.file);
        ASSERT_TRUE(QFile::exists(path));
        const Reference ref = decode(path);
        TMPEGAudio mpeg;
        mpeg.SetFileName(path);
        ASSERT_TRUE(mpeg.IsValid());
        EXPECT_EQ(mpeg.LastResult(), 0);
        EXPECT_EQ(mpeg.Version(), ref.version);
        EXPECT_EQ(mpeg.Layer(), ref.layer);
        EXPECT_EQ(mpeg.SampleRate(), ref.rate);
        EXPECT_EQ(mpeg.Mode(), ref.mode);
        EXPECT_EQ(mpeg.BitRate(), c.bitRate);
        // Up to one second of difference passes, so for 2.6 s of audio both 2 and 3 are accepted.
        EXPECT_LE(std::fabs(double(mpeg.Duration()) - ref.seconds), 1.0)
            << mpeg.Duration() << " vs " << ref.seconds;
        if (c.firstFrame >= 0) {
            EXPECT_EQ(mpeg.FirstFramePos(), c.firstFrame);
        }
    }
}

TEST_F(RealFilesTest, ReadsTheTagsEncodersWrote)
{
    // One object loads three files in turn, so each SetFileName must replace what the file before
    // left behind, the tag included.
    TMPEGAudio mpeg;
    mpeg.SetFileName(kDir + "id3v1-only.mp3");
    ASSERT_TRUE(mpeg.HasTag());
    EXPECT_EQ(mpeg.Title(), "Only Version One");
    // The two leading blanks come from the tag and are kept by Artist().
    EXPECT_EQ(mpeg.Artist(), "  Band");
    EXPECT_EQ(mpeg.Album(), "Fixtures");
    EXPECT_EQ(mpeg.Year(), "2024");
    EXPECT_EQ(mpeg.Comment(), "short comment");
    EXPECT_EQ(mpeg.Track(), 7);
    EXPECT_EQ(mpeg.GenreText(), "Jazz");

    mpeg.SetFileName(kDir + "both-tags.mp3");
    ASSERT_TRUE(mpeg.HasTag());
    EXPECT_GT(mpeg.FirstFramePos(), 0); // after the ID3v2 tag
    EXPECT_EQ(mpeg.GetArtist() + " - " + mpeg.GetTitle(), "Band - Both Tags");
    EXPECT_EQ(mpeg.Track(), 3);
    EXPECT_EQ(mpeg.GenreText(), "Rock");

    // The picture's false frame pair is never taken for audio, and no tag is at the end.
    mpeg.SetFileName(kDir + "id3v2-picture.mp3");
    EXPECT_FALSE(mpeg.HasTag());
    // With no tag to read, the title falls back to the file name without its folder.
    EXPECT_EQ(mpeg.Title(), "id3v2-picture.mp3");
}

} // namespace
