// The analyser on frame streams built byte by byte.
#include "mpeg/MPEGAudio.h"
#include "Unprivileged.h"
#include "base/CodePage.h"
#include "base/Windows1252.h"
#include "mpeg/Genres.h"
#include "mpeg/TagEditor.h"
#include "select/GroupTagReader.h"
#include "songs/AnalyserTagReader.h"
#include "songs/TagPrefetcher.h"

#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, joint stereo, no CRC: 417 bytes, 418 padded.
constexpr quint32 kMp3 = 0xFFFB9064;
constexpr int kMp3Length = 417;

QByteArray be32(quint32 w)
{
    QByteArray b(4, '\0');
    b[0] = char(w >> 24);
    b[1] = char(w >> 16);
    b[2] = char(w >> 8);
    b[3] = char(w);
    return b;
}

// One frame: the header followed by zero bytes up to its length.
QByteArray frame(quint32 header, int length)
{
    QByteArray f = be32(header);
    f.append(QByteArray(length - 4, '\0'));
    return f;
}

QByteArray frames(int count, quint32 header = kMp3, int length = kMp3Length)
{
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += frame(header, length);
    return all;
}

// An ID3v1 tag from its fields, each given as raw bytes.
QByteArray tag(QByteArray title, QByteArray artist = {}, QByteArray album = {},
               QByteArray year = {}, QByteArray comment = {}, int track = 0, int genre = 255)
{
    QByteArray t(128, '\0');
    t.replace(0, 3, "TAG");
    const auto put = [&t](int at, const QByteArray &v, int cap) {
        t.replace(at, qMin<int>(v.size(), cap), v.left(cap));
    };
    put(3, title, 30);
    put(33, artist, 30);
    put(63, album, 30);
    put(93, year, 4);
    put(97, comment, 30);
    if (track >= 0)
        t[126] = char(track);
    t[127] = char(genre);
    return t;
}

// An ID3v2 header declaring a body of the given size.
QByteArray id3v2(quint32 bodySize, quint8 flags = 0)
{
    QByteArray h("ID3\x04\x00", 5);
    h.append(char(flags));
    h.append(char((bodySize >> 21) & 0x7F));
    h.append(char((bodySize >> 14) & 0x7F));
    h.append(char((bodySize >> 7) & 0x7F));
    h.append(char(bodySize & 0x7F));
    return h;
}

class MPEGAudioTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Loads with every read error answered Ignore, and counts the questions.
    void load(TMPEGAudio &mpeg, const QString &path)
    {
        prompts.answerMessagesWith(Prompts::Ignore);
        mpeg.SetPrompts(&prompts);
        mpeg.SetFileName(path);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(MPEGAudioTest, DecodesHeaderFields)
{
    struct Case
    {
        quint32 word;
        bool syncAndTables; // everything decodable
        int version, layer, sampleRate, bitRate, mode, frameLength;
        bool padding, errorProt, copyright, original;
    };
    const Case cases[] = {
        {0xFFFB9064, true, 1, 3, 44100, 128, 1, 417, false, false, false, true},
        {0xFFFB9264, true, 1, 3, 44100, 128, 1, 418, true, false, false, true},
        // MPEG 2 Layer III: 576 samples a frame, so 72000 x rate / frequency.
        {0xFFF3A8C4, true, 2, 3, 16000, 96, 3, 432, false, false, false, true},
        // MPEG 1 Layer I 384 kbit/s with CRC and the copyright bit: (12000 x 384 / 44100) x 4.
        {0xFFFEC008, true, 1, 1, 44100, 384, 0, 416, false, true, true, false},
        // MPEG 1 Layer II 192 kbit/s dual channel.
        {0xFFFDA080, true, 1, 2, 44100, 192, 2, 626, false, false, false, false},
        // MPEG 2.5 Layer III 16 kbit/s at 8000 Hz, mono.
        {0xFFE328C0, true, 3, 3, 8000, 16, 3, 144, false, false, false, false},
        // MPEG 2 Layer II keeps 1152 samples: 144000 x 64 / 24000.
        {0xFFF584C0, true, 2, 2, 24000, 64, 3, 384, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.word, 16).toStdString());
        TMPEGAudio mpeg;
        mpeg.DecodeHeader(c.word);
        EXPECT_EQ(mpeg.Version(), c.version);
        EXPECT_EQ(mpeg.Layer(), c.layer);
        EXPECT_EQ(mpeg.SampleRate(), c.sampleRate);
        EXPECT_EQ(mpeg.BitRate(), c.bitRate);
        EXPECT_EQ(mpeg.Mode(), c.mode);
        EXPECT_EQ(mpeg.FrameLength(), quint32(c.frameLength));
        EXPECT_EQ(mpeg.Padding(), c.padding);
        EXPECT_EQ(mpeg.ErrorProt(), c.errorProt);
        EXPECT_EQ(mpeg.Copyright(), c.copyright);
        EXPECT_EQ(mpeg.Original(), c.original);
    }
}

TEST_F(MPEGAudioTest, RejectsReservedAndFreeFormatHeaders)
{
    struct Case
    {
        quint32 word;
        const char *why;
    };
    const Case cases[] = {
        {0xFF7B9064, "sync pattern broken"},
        {0xFFEB9064, "reserved version"},
        {0xFFF99064, "reserved layer"},
        {0xFFFB0064, "free format bit rate"},
        {0xFFFBF064, "bit-rate index 15"},
        {0xFFFB9C64, "sample-rate index 3"},
        {0xFFFFFFFF, "all ones"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = write("bad.mp3", frame(c.word, 500) + frame(c.word, 500));
        TMPEGAudio mpeg;
        load(mpeg, path);
        EXPECT_FALSE(mpeg.IsValid());
        EXPECT_EQ(mpeg.FirstFramePos(), 1001);
    }
}

TEST_F(MPEGAudioTest, FreshAndResetValues)
{
    TMPEGAudio mpeg;
    EXPECT_EQ(mpeg.Header(), "");
    EXPECT_EQ(mpeg.Title(), "");
    EXPECT_EQ(mpeg.Genre(), 0);
    EXPECT_EQ(mpeg.UnknownArtist(), "Unknown Artist");
    EXPECT_EQ(mpeg.UnknownTitle(), "Unknown Title");
    EXPECT_FALSE(mpeg.IsValid());

    mpeg.ResetData();
    EXPECT_EQ(mpeg.Header(), "BAD");
    for (const QString &text : {mpeg.Title(), mpeg.Artist(), mpeg.Album(), mpeg.Comment()})
        EXPECT_EQ(text, "[notag]");
    EXPECT_EQ(mpeg.Year(), "    ");
    EXPECT_EQ(mpeg.Genre(), 255);
    EXPECT_EQ(mpeg.GenreText(), "Unknown");
    EXPECT_EQ(mpeg.VersionText(), "Unknown");
    EXPECT_EQ(mpeg.LayerText(), "Unknown");
    EXPECT_EQ(mpeg.ModeText(), "Stereo");
    EXPECT_FALSE(mpeg.HasTag());
}

TEST_F(MPEGAudioTest, FramePairAtStart)
{
    const QByteArray bytes = frames(3) + tag("Song", "Band", "", "2001", "", 5, 17);
    const QString path = write("pair.mp3", bytes);
    TMPEGAudio mpeg;
    load(mpeg, path);
    EXPECT_TRUE(mpeg.IsValid());
    EXPECT_EQ(prompts.count(), 0);
    EXPECT_EQ(mpeg.LastResult(), 0);
    EXPECT_EQ(mpeg.FirstFramePos(), 0);
    EXPECT_EQ(mpeg.FileLength(), bytes.size());
    EXPECT_EQ(mpeg.FileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(mpeg.VersionText(), "1.0");
    EXPECT_EQ(mpeg.LayerText(), "III");
    EXPECT_EQ(mpeg.ModeText(), "Joint-Stereo");
    EXPECT_EQ(mpeg.ValidText("yes", "no"), "yes");
    EXPECT_EQ(mpeg.OriginalText("o", "-"), "o");
    EXPECT_EQ(mpeg.CopyrightText("c", "-"), "-");
    EXPECT_EQ(mpeg.ErrorProtText("p", "-"), "-");
    EXPECT_TRUE(mpeg.HasTag());
    EXPECT_EQ(mpeg.GetArtist(), "Band");
    EXPECT_EQ(mpeg.GetTitle(), "Song");
    EXPECT_EQ(mpeg.GenreText(), "Rock");
    EXPECT_EQ(mpeg.Track(), 5);
}

TEST_F(MPEGAudioTest, SearchSkipsLeadingBytesAndLoneHeaders)
{
    // A candidate FF FB 90 FF at 0 whose successor at 417 lies inside the real first frame;
    // the search resumes at byte 1, so the pair starting at byte 3 (sharing the FF) is found.
    const QByteArray bytes = QByteArray("\xFF\xFB\x90") + frames(3);
    const QString path = write("lone.mp3", bytes);
    TMPEGAudio mpeg;
    load(mpeg, path);
    EXPECT_TRUE(mpeg.IsValid());
    EXPECT_EQ(mpeg.FirstFramePos(), 3);

    // Zero bytes and a candidate 10 bytes in whose successor is garbage.
    QByteArray noisy(7, '\0');
    noisy += be32(kMp3) + QByteArray(kMp3Length + 20, '\x11');
    const int pairAt = noisy.size();
    noisy += frames(2);
    TMPEGAudio second;
    load(second, write("noisy.mp3", noisy));
    EXPECT_TRUE(second.IsValid());
    EXPECT_EQ(second.FirstFramePos(), pairAt);
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MPEGAudioTest, NoPairAsksAndKeepsFileFacts)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Every candidate is rejected: a header without successor, a header too near the end
    // (R <= 0), and no header at all.
    const Case cases[] = {
        {"lone", be32(kMp3) + QByteArray(1000, '\x22')},
        {"near-end", QByteArray(100, '\0') + frame(kMp3, 300)},
        {"nothing", QByteArray(5000, '\x55')},
        {"all-ff", QByteArray(2000, '\xFF')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const QString path = write(QString::fromLatin1(c.name) + ".mp3", c.bytes);
        TMPEGAudio mpeg;
        load(mpeg, path);
        EXPECT_FALSE(mpeg.IsValid());
        EXPECT_EQ(mpeg.AttemptResult(), -1);
        EXPECT_EQ(mpeg.LastResult(), TMPEGAudio::ResultIgnore);
        ASSERT_EQ(prompts.count(), 1);
        EXPECT_EQ(mpeg.FirstFramePos(), c.bytes.size() + 1);
        EXPECT_EQ(mpeg.FileLength(), c.bytes.size());
        EXPECT_EQ(mpeg.FileDate(), QFileInfo(path).lastModified().toMSecsSinceEpoch());
        EXPECT_EQ(mpeg.FileName(), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(mpeg.Version(), 0);
        EXPECT_EQ(mpeg.Title(), "[notag]");
    }
}

TEST_F(MPEGAudioTest, SecondHeaderCutOffByTheEnd)
{
    // R = rest after the frame + 2 without a CRC, + 0 with one. R > 0 with the successor's 4
    // bytes running past the end: -1, the first header's fields stay. R <= 0: not accepted.
    struct Case
    {
        quint32 header;
        int rest; // bytes of the successor header present
        bool accepted;
    };
    constexpr quint32 kWithCrc = kMp3 & ~0x00010000u;
    const Case cases[] = {
        {kMp3, 0, true},      {kMp3, 1, true},     {kMp3, 2, true},     {kMp3, 3, true},
        {kWithCrc, 0, false}, {kWithCrc, 1, true}, {kWithCrc, 2, true}, {kWithCrc, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.header << " rest " << c.rest);
        const QByteArray bytes = frame(c.header, kMp3Length) + be32(kMp3).left(c.rest);
        prompts.clear();
        TMPEGAudio mpeg;
        load(mpeg, write("cut.mp3", bytes));
        EXPECT_EQ(mpeg.AttemptResult(), -1);
        EXPECT_EQ(prompts.count(), 1);
        EXPECT_EQ(mpeg.IsValid(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(mpeg.Header(), "BAD");
            EXPECT_EQ(mpeg.FirstFramePos(), 0);
        } else {
            EXPECT_EQ(mpeg.FirstFramePos(), bytes.size() + 1);
        }
        EXPECT_EQ(mpeg.Title(), "[notag]");
    }
}

TEST_F(MPEGAudioTest, ConstantBitRateDurationCountsAudioBytes)
{
    // 4,000,000 bytes at 128 kbit/s from byte 0 with no tag: 250 s.
    QByteArray plain = frames(2);
    plain.append(QByteArray(4000000 - plain.size(), '\0'));
    TMPEGAudio mpeg;
    load(mpeg, write("plain.mp3", plain));
    EXPECT_EQ(mpeg.Duration(), 250u);
    EXPECT_EQ(mpeg.DurationTime().toString(), "00:04:10");

    // A 1,000,000-byte ID3v2 tag before and an ID3v1 tag after add no playing time.
    const QByteArray tagged =
        id3v2(1000000 - 10) + QByteArray(1000000 - 10, '\0') + plain + tag("T");
    TMPEGAudio withTags;
    load(withTags, write("tagged.mp3", tagged));
    EXPECT_EQ(withTags.FirstFramePos(), 1000000);
    EXPECT_TRUE(withTags.HasTag());
    EXPECT_EQ(withTags.Duration(), 250u);
}

TEST_F(MPEGAudioTest, LongFilesDoNotWrap)
{
    // Sparse files: a frame pair, then a hole up to the length.
    struct Case
    {
        qint64 length;
        quint32 header;
        int frameLength;
        quint32 duration;
    };
    const Case cases[] = {
        // 8 kbit/s MPEG 2.5: more than 65,535 seconds.
        {100000000, 0xFFE318C0, 72, 100000},
        // Beyond 2 GiB and 4 GiB.
        {3000000000LL, kMp3, kMp3Length, 187500},
        {5000000000LL, kMp3, kMp3Length, 312500},
    };
    for (const Case &c : cases) {
        const QString path = write("long.mp3", frames(2, c.header, c.frameLength));
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.length), 0);
        TMPEGAudio mpeg;
        load(mpeg, path);
        EXPECT_TRUE(mpeg.IsValid());
        EXPECT_EQ(mpeg.FileLength(), c.length);
        EXPECT_EQ(mpeg.Duration(), c.duration);
        EXPECT_EQ(mpeg.DurationTime().hours, c.duration / 3600);
    }
}

// A first frame carrying a "Xing" header at the offset for its version and mode.
QByteArray xingFile(quint32 header, int frameLength, int offset, quint32 flags, quint32 count,
                    int frameCount = 3)
{
    QByteArray first = frame(header, frameLength);
    QByteArray info = QByteArray("Xing") + be32(flags);
    if (flags & 1)
        info += be32(count);
    info += be32(123456); // byte count
    first.replace(offset, info.size(), info);
    return first + frames(frameCount - 1, header, frameLength);
}

TEST_F(MPEGAudioTest, XingDurationUsesSamplesPerFrameOfTheFile)
{
    struct Case
    {
        const char *name;
        quint32 header;
        int frameLength, offset;
        quint32 count;
        quint32 duration;
    };
    const Case cases[] = {
        // 10,000 frames x 1152 / 44100 = 261.2
        {"mpeg1-l3-joint", kMp3, kMp3Length, 36, 10000, 261},
        // mono MPEG 1: offset 21
        {"mpeg1-l3-mono", 0xFFFB90C4, kMp3Length, 21, 10000, 261},
        // MPEG 2 Layer III mono at 16000 Hz, offset 13: 10,000 x 576 / 16000 = 360
        {"mpeg2-l3-mono", 0xFFF3A8C4, 432, 13, 10000, 360},
        // MPEG 2.5 Layer III stereo at 8000 Hz, offset 21: 1,000 x 576 / 8000 = 72
        {"mpeg25-l3", 0xFFE32800, 144, 21, 1000, 72},
        // Layer I: 384 samples; 1,000 x 384 / 44100 = 8.7
        {"mpeg1-l1", 0xFFFFC000, 416, 36, 1000, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = xingFile(c.header, c.frameLength, c.offset, 0xF, c.count);
        TMPEGAudio mpeg;
        load(mpeg, write("xing.mp3", bytes));
        EXPECT_TRUE(mpeg.IsValid());
        EXPECT_EQ(mpeg.BitRate(), -1);
        EXPECT_EQ(mpeg.Duration(), c.duration);
        EXPECT_EQ(mpeg.FrameLength(), quint32(bytes.size() / c.count));
        EXPECT_EQ(prompts.count(), 0);
    }
}

TEST_F(MPEGAudioTest, XingWithoutFramesFails)
{
    for (quint32 flags : {0x1u, 0xEu}) { // a zero count, and no count at all
        SCOPED_TRACE(flags);
        prompts.clear();
        TMPEGAudio mpeg;
        load(mpeg, write("xing0.mp3", xingFile(kMp3, kMp3Length, 36, flags, 0)));
        EXPECT_EQ(mpeg.AttemptResult(), -1);
        EXPECT_EQ(prompts.count(), 1);
        EXPECT_EQ(mpeg.BitRate(), -1);
    }
}

TEST_F(MPEGAudioTest, XingAfterCrcAndVbriHeaders)
{
    // With a CRC (FF FA) encoders put the header 2 bytes later.
    TMPEGAudio crc;
    load(crc, write("crc.mp3", xingFile(0xFFFA9064, kMp3Length, 38, 1, 10000)));
    EXPECT_EQ(crc.BitRate(), -1);
    EXPECT_EQ(crc.Duration(), 261u);

    // "VBRI" 32 bytes after the frame header, frame count at 14 (big-endian).
    QByteArray first = frame(kMp3, kMp3Length);
    QByteArray vbri = QByteArray("VBRI") + QByteArray(10, '\x01') + be32(20000);
    first.replace(36, vbri.size(), vbri);
    const QByteArray bytes = first + frames(2);
    TMPEGAudio fraunhofer;
    load(fraunhofer, write("vbri.mp3", bytes));
    EXPECT_TRUE(fraunhofer.IsValid());
    EXPECT_EQ(fraunhofer.BitRate(), -1);
    EXPECT_EQ(fraunhofer.Duration(), 522u); // 20,000 x 1152 / 44100 = 522.4
    EXPECT_EQ(fraunhofer.FrameLength(), quint32(bytes.size() / 20000));

    // "xing" in lower case is no header.
    QByteArray lower = xingFile(kMp3, kMp3Length, 36, 1, 10000);
    lower.replace(36, 4, "xing");
    TMPEGAudio cbr;
    load(cbr, write("lower.mp3", lower));
    EXPECT_EQ(cbr.BitRate(), 128);
}

TEST_F(MPEGAudioTest, ID3v2TagIsSkippedByItsSize)
{
    // A false frame pair inside a 300 KB body; the audio after the tag has another rate.
    QByteArray body(300 * 1024, '\x33');
    body.replace(1000, kMp3Length + 4, frame(kMp3, kMp3Length) + be32(kMp3));
    const QByteArray audio = frames(3, 0xFFF3A8C4, 432);
    TMPEGAudio mpeg;
    load(mpeg, write("v2.mp3", id3v2(body.size()) + body + audio));
    EXPECT_EQ(mpeg.FirstFramePos(), 10 + body.size());
    EXPECT_EQ(mpeg.Version(), 2);

    // The footer flag adds 10 bytes.
    TMPEGAudio footer;
    load(footer, write("footer.mp3", id3v2(100, 0x10) + QByteArray(110, '\x33') + audio));
    EXPECT_EQ(footer.FirstFramePos(), 120);

    // A second tag right behind the first, the false pair in its picture, is skipped too.
    TMPEGAudio twice;
    const QByteArray first = id3v2(20) + QByteArray(20, '\0');
    load(twice, write("twice.mp3", first + id3v2(body.size()) + body + audio));
    EXPECT_EQ(twice.FirstFramePos(), first.size() + 10 + body.size());
    EXPECT_EQ(twice.Version(), 2);

    // A second tag whose size runs past the end is searched: audio right after the first.
    TMPEGAudio secondHuge;
    load(secondHuge, write("second-huge.mp3", first + id3v2(0x0FFFFFFF) + frames(3)));
    EXPECT_TRUE(secondHuge.IsValid());
    EXPECT_EQ(secondHuge.FirstFramePos(), first.size() + 10);

    // A declared size past the end: searched from the start, so the pair at 10 is found.
    TMPEGAudio huge;
    load(huge, write("huge.mp3", id3v2(0x0FFFFFFF) + frames(3)));
    EXPECT_TRUE(huge.IsValid());
    EXPECT_EQ(huge.FirstFramePos(), 10);
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MPEGAudioTest, ReadErrorQuestion)
{
    const QString missing = dir.filePath("gone/a-rather-long-file-name-for-a-song.mp3");
    TMPEGAudio mpeg(&prompts);
    prompts.answer(Prompts::Retry).answer(Prompts::Cancel);
    mpeg.SetFileName(missing);
    ASSERT_EQ(prompts.count(), 2); // Retry repeats the attempt
    const auto &q = prompts.last();
    EXPECT_EQ(q.icon, Prompts::Icon::Error);
    EXPECT_EQ(q.text, "Error openning file: " + missing);
    EXPECT_EQ(q.buttons, Prompts::Cancel | Prompts::Retry | Prompts::Ignore);
    EXPECT_EQ(mpeg.LastResult(), TMPEGAudio::ResultCancel);
    EXPECT_EQ(mpeg.AttemptResult(), -1);
    EXPECT_EQ(mpeg.Title(), "[not found: a-rather-long-file"); // cut to 30
    EXPECT_FALSE(mpeg.IsValid());

    // Without prompts nothing is asked and the answer is Ignore.
    TMPEGAudio quiet;
    quiet.SetFileName(missing);
    EXPECT_EQ(quiet.LastResult(), TMPEGAudio::ResultIgnore);

    // Retry after the file appeared: the second attempt succeeds and starts clean.
    const QString later = dir.filePath("later.mp3");
    TMPEGAudio retry;
    int asked = 0;
    retry.SetOnReadError([&](const TMPEGAudio &a) {
        ++asked;
        EXPECT_EQ(a.Title(), "[not found: later.mp3]");
        write("later.mp3", frames(3));
        return TMPEGAudio::ReadErrorAnswer::Retry;
    });
    retry.SetFileName(later);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(retry.LastResult(), 0);
    EXPECT_TRUE(retry.IsValid());
    EXPECT_EQ(retry.Title(), "later.mp3");
}

TEST_F(MPEGAudioTest, TinyAndSpecialFiles)
{
    for (int size : {0, 5}) {
        SCOPED_TRACE(size);
        TMPEGAudio mpeg(&prompts); // an unscripted question would fail the test
        mpeg.SetFileName(write("tiny.mp3", QByteArray(size, '\xFF')));
        EXPECT_EQ(mpeg.LastResult(), 0);
        EXPECT_FALSE(mpeg.IsValid());
        EXPECT_EQ(mpeg.FileLength(), 0);
        EXPECT_EQ(mpeg.Title(), "[notag]");
    }
    EXPECT_EQ(prompts.count(), 0);

    // A directory, a FIFO without writer and a device count as missing files: no read, no hang.
    const QString fifo = dir.filePath("fifo.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {dir.path(), fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        TMPEGAudio mpeg;
        mpeg.SetFileName(path);
        EXPECT_EQ(mpeg.AttemptResult(), -1);
        EXPECT_FALSE(mpeg.IsValid());
        EXPECT_TRUE(mpeg.Title().startsWith("[not found: "));
    }
}

TEST_F(MPEGAudioTest, PumpRunsEvery300BytesAndRefusesNestedLoads)
{
    QByteArray bytes(3000, '\0');
    bytes += frames(3);
    const QString path = write("slow.mp3", bytes);
    const QString other = write("other.mp3", frames(3, 0xFFF3A8C4, 432));

    CountingEventPump pump;
    TMPEGAudio mpeg(&prompts, &pump);
    pump.onPump = [&](int) {
        EXPECT_TRUE(mpeg.IsLoading());
        mpeg.SetFileName(other);
        EXPECT_EQ(mpeg.LoadData(), -1);
        EXPECT_EQ(mpeg.WriteTag(), -1);
        EXPECT_FALSE(mpeg.DecodeHeader(kMp3));
    };
    mpeg.SetFileName(path);
    // Single-byte reads bring the position from 4 to 3004: 300, 600, ..., 3000.
    EXPECT_EQ(pump.calls, 10);
    EXPECT_TRUE(mpeg.IsValid());
    EXPECT_EQ(mpeg.FileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(mpeg.FirstFramePos(), 3000);
    EXPECT_EQ(mpeg.Version(), 1);
    EXPECT_EQ(QFileInfo(other).size(), 3 * 432); // the refused write touched nothing
    EXPECT_FALSE(mpeg.IsLoading());

    // The pump reports that the program is ending: the load stops and asks nothing.
    CountingEventPump ending;
    ending.ending = true;
    TMPEGAudio stopped(&prompts, &ending);
    stopped.SetFileName(path);
    EXPECT_EQ(ending.calls, 1);
    EXPECT_EQ(stopped.LastResult(), -1);
    EXPECT_FALSE(stopped.IsValid());
    EXPECT_EQ(prompts.count(), 0);
}

TEST_F(MPEGAudioTest, LongRunsAndHolesBeforeTheAudioGiveTheByteWiseResult)
{
    // A 3 MiB hole (a sparse file where the file system has them), then stray 0xFF bytes, a
    // lone header and the frames: found where the byte-wise search finds them, with the pump
    // run for every multiple of 300 passed on the way.
    const qint64 hole = 3 * 1024 * 1024;
    const QByteArray tail = QByteArray("\xFF\x12\xFF", 3) + be32(kMp3) + QByteArray(100, 'x');
    const QString path = dir.filePath("sparse.mp3");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(hole));
        ASSERT_TRUE(f.seek(hole));
        ASSERT_EQ(f.write(tail + frames(3)), tail.size() + 3 * kMp3Length);
    }
    CountingEventPump pump;
    TMPEGAudio mpeg(&prompts, &pump);
    mpeg.SetFileName(path);
    EXPECT_TRUE(mpeg.IsValid());
    const qint64 first = hole + tail.size();
    EXPECT_EQ(mpeg.FirstFramePos(), first);
    // The last byte read is the header's fourth.
    EXPECT_EQ(pump.calls, (first + 4) / 300);
    EXPECT_EQ(prompts.count(), 0);

    // Nothing but a hole: no pair, the question once.
    const QString empty = dir.filePath("hole.mp3");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(hole));
    }
    CountingEventPump quiet;
    TMPEGAudio none(&prompts, &quiet);
    prompts.answer(Prompts::Ignore);
    none.SetFileName(empty);
    EXPECT_EQ(prompts.count(), 1);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.FirstFramePos(), hole + 1);
    EXPECT_EQ(none.FileLength(), hole);
    EXPECT_EQ(quiet.calls, hole / 300);
}

TEST_F(MPEGAudioTest, FileDateAndTime)
{
    const QString path = write("dated.mp3", frames(3));
    TMPEGAudio mpeg;
    mpeg.SetFileName(path);
    EXPECT_EQ(mpeg.FileDateTime(), QFileInfo(path).lastModified());

    // A file last changed at the epoch still has a date.
    const struct timeval epoch[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), epoch), 0);
    mpeg.SetFileName(path);
    EXPECT_NE(mpeg.FileDate(), 0);
    EXPECT_TRUE(mpeg.IsValid());

    TMPEGAudio fresh;
    EXPECT_FALSE(fresh.FileDateTime().isValid());
}

TEST_F(MPEGAudioTest, ReadsTagFields)
{
    struct Case
    {
        const char *name;
        QByteArray tagBytes;
        QString title, comment, year;
        int track;
    };
    QByteArray comment28(28, 'c');
    QByteArray comment30 = QByteArray(29, 'd') + 'E';
    const Case cases[] = {
        {"comment 28 + zero + track", tag("T", "", "", "", comment28, 7), "T", QString(28, 'c'),
         QString(4, QChar(0)), 7},
        {"comment 30, no zero", tag("T", "", "", "1999", comment30, -1), "T",
         QString(29, 'd') + 'E', "1999", 'E'},
        {"leading blanks stay", tag("  Hello  \0\0 ", "", "", "12", ""), "  Hello", "",
         QString("12") + QChar(0) + QChar(0), 0},
        {"zero ends the field", tag(QByteArray("Hel\0lo", 6)), "Hel", "", QString(4, QChar(0)), 0},
        {"Windows-1252", tag("\x80 caf\xe9 \x93q\x94"), QString::fromUtf8("€ café “q”"), "",
         QString(4, QChar(0)), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMPEGAudio mpeg;
        load(mpeg, write("tag.mp3", frames(3) + c.tagBytes));
        ASSERT_TRUE(mpeg.HasTag());
        EXPECT_EQ(mpeg.Header(), "TAG");
        EXPECT_EQ(mpeg.Title(), c.title);
        EXPECT_EQ(mpeg.Comment(), c.comment);
        EXPECT_EQ(mpeg.Year(), c.year);
        EXPECT_EQ(mpeg.Track(), c.track);
    }
}

TEST_F(MPEGAudioTest, NoTagNamesTheTitleAfterTheFile)
{
    QByteArray lower = tag("Song", "Band");
    lower.replace(0, 3, "tag");
    const QString path = write("a-file-name-longer-than-thirty-characters.mp3", frames(3) + lower);
    TMPEGAudio mpeg;
    load(mpeg, path);
    EXPECT_TRUE(mpeg.IsValid());
    EXPECT_FALSE(mpeg.HasTag());
    EXPECT_EQ(mpeg.Header(), "BAD");
    EXPECT_EQ(mpeg.Title(), "a-file-name-longer-than-thirty");
    EXPECT_EQ(mpeg.Artist(), "[notag]");
    EXPECT_EQ(mpeg.GetArtist(), "Unknown Artist");
    EXPECT_EQ(mpeg.GetTitle(), "Unknown Title");
    mpeg.SetUnknownArtist("");
    mpeg.SetUnknownTitle("");
    EXPECT_EQ(mpeg.GetArtist(), "[notag]");
    EXPECT_EQ(mpeg.GetTitle(), "a-file-name-longer-than-thirty");

    // 128 bytes or less: no tag read, Title keeps its reset value.
    TMPEGAudio small;
    load(small, write("small.mp3", frames(2, 0xFFE31400, 48)));
    EXPECT_TRUE(small.IsValid());
    EXPECT_EQ(small.Title(), "[notag]");
}

TEST_F(MPEGAudioTest, GenreTable)
{
    // The whole table, typos and all: a name lost, moved or "corrected" shows here.
    const char *const table[] = {
        "Blues",
        "Classic Rock",
        "Country",
        "Dance",
        "Disco",
        "Funk",
        "Grunge",
        "Hip-Hop",
        "Jazz",
        "Metal",
        "New Age",
        "Oldies",
        "Other",
        "Pop",
        "R&B",
        "Rap",
        "Reggae",
        "Rock",
        "Techno",
        "Industrial",
        "Alternative",
        "Ska",
        "Death Metal",
        "Pranks",
        "Soundtrack",
        "Euro-Techno",
        "Ambient",
        "Trip-Hop",
        "Vocal",
        "Jazz+Funk",
        "Fusion",
        "Trance",
        "Classical",
        "Instrumental",
        "Acid",
        "House",
        "Game",
        "Sound Clip",
        "Gospel",
        "Noise",
        "AlternRock",
        "Bass",
        "Soul",
        "Punk",
        "Space",
        "Meditative",
        "Instrumental Pop",
        "Instrumental Rock",
        "Ethnic",
        "Gothic",
        "Darkwave",
        "Techno-Industrial",
        "Electronic",
        "Pop-Folk",
        "Eurodance",
        "Dream",
        "Southern Rock",
        "Comedy",
        "Cult",
        "Gangsta",
        "Top 40",
        "Christian Rap",
        "Pop/Funk",
        "Jungle",
        "Native American",
        "Cabaret",
        "New Wave",
        "Psychadelic",
        "Rave",
        "Showtunes",
        "Trailer",
        "Lo-Fi",
        "Tribal",
        "Acid Punk",
        "Acid Jazz",
        "Polka",
        "Retro",
        "Musical",
        "Rock & Roll",
        "Hard Rock",
        "Folk",
        "Folk-Rock",
        "National Folk",
        "Swing",
        "Fast Fusion",
        "Bebob",
        "Latin",
        "Revival",
        "Celtic",
        "Bluegrass",
        "Avantgarde",
        "Gothic Rock",
        "Progessive Rock",
        "Psychedelic Rock",
        "Symphonic Rock",
        "Slow Rock",
        "Big Band",
        "Chorus",
        "Easy Listening",
        "Acoustic",
        "Humour",
        "Speech",
        "Chanson",
        "Opera",
        "Chamber Music",
        "Sonata",
        "Symphony",
        "Booty Bass",
        "Primus",
        "Porn Groove",
        "Satire",
        "Slow Jam",
        "Club",
        "Tango",
        "Samba",
        "Folklore",
        "Ballad",
        "Power Ballad",
        "Rhythmic Soul",
        "Freestyle",
        "Duet",
        "Punk Rock",
        "Drum Solo",
        "A capella",
        "Euro-House",
        "Dance Hall",
    };
    ASSERT_EQ(Genres::names().size(), std::size(table));
    ASSERT_EQ(Genres::Count, int(std::size(table)));
    for (int genre = 0; genre < int(std::size(table)); ++genre) {
        EXPECT_EQ(Genres::name(genre), table[genre]) << genre;
        EXPECT_EQ(Genres::names().at(genre), table[genre]) << genre;
    }
    for (const int genre : {126, 255, -1})
        EXPECT_EQ(Genres::name(genre), "Unknown") << genre;
    TMPEGAudio mpeg;
    mpeg.SetGenre(125);
    EXPECT_EQ(mpeg.GenreText(), "Dance Hall");
}

TEST_F(MPEGAudioTest, WritesTags)
{
    const QByteArray audio = frames(3);
    const QString path = write("w.mp3", audio);
    TMPEGAudio mpeg;
    load(mpeg, path);
    mpeg.SetTitle(QString::fromUtf8("Tïtle € 一 and more than thirty characters"));
    mpeg.SetArtist("Band");
    mpeg.SetAlbum("Album");
    mpeg.SetYear("20245");
    mpeg.SetComment(QString(30, 'x'));
    mpeg.SetTrack('Z');
    mpeg.SetGenre(200);
    EXPECT_EQ(mpeg.Title().size(), 30);
    ASSERT_EQ(mpeg.WriteTag(), 0);

    QByteArray bytes = read(path);
    ASSERT_EQ(bytes.size(), audio.size() + 128); // appended
    const QByteArray t = bytes.right(128);
    EXPECT_EQ(t.mid(3, 30), QByteArray("T\xeftle \x80 ? and more than thirty"));
    EXPECT_EQ(t.mid(93, 4), "2024");
    EXPECT_EQ(t.mid(97, 29), QByteArray(29, 'x'));
    EXPECT_EQ(t[126], 'Z'); // the track overwrites the comment's last character
    EXPECT_EQ(uchar(t[127]), 200);
    // The reload shows what the file holds.
    EXPECT_TRUE(mpeg.HasTag());
    EXPECT_EQ(mpeg.Comment(), QString(29, 'x') + 'Z');
    EXPECT_EQ(mpeg.Title(), QString::fromUtf8("Tïtle € ? and more than thirty"));
    EXPECT_EQ(mpeg.GenreText(), "Unknown");

    // Replacing keeps the length; a zero-byte year goes back unchanged.
    write("w.mp3", audio + tag("Old", "", "", QByteArray(4, '\0'), "c", 1));
    load(mpeg, path);
    mpeg.SetTitle("New");
    ASSERT_EQ(mpeg.WriteTag(), 0);
    bytes = read(path);
    EXPECT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(bytes.mid(bytes.size() - 128 + 93, 4), QByteArray(4, '\0'));
    EXPECT_EQ(mpeg.Title(), "New");
    EXPECT_EQ(mpeg.Track(), 1);
}

TEST_F(MPEGAudioTest, RemovesTags)
{
    const QByteArray audio = frames(3);
    const QString path = write("r.mp3", audio + tag("T"));
    TMPEGAudio mpeg;
    load(mpeg, path);
    ASSERT_TRUE(mpeg.HasTag());
    EXPECT_EQ(mpeg.RemoveTag(), 0);
    EXPECT_EQ(read(path), audio);
    EXPECT_FALSE(mpeg.HasTag());
    EXPECT_EQ(mpeg.RemoveTag(), 0); // nothing to remove
    EXPECT_EQ(read(path), audio);

    // A file that is nothing but a tag is left alone (and holds no audio).
    const QString only = write("only.mp3", tag("T"));
    TMPEGAudio bare;
    load(bare, only);
    EXPECT_EQ(bare.RemoveTag(), 0);
    EXPECT_EQ(read(only).size(), 128);
}

TEST_F(MPEGAudioTest, TagOperationsOnMissingFiles)
{
    const QString path = write("x.mp3", frames(3));
    TMPEGAudio mpeg;
    load(mpeg, path);
    ASSERT_TRUE(QFile::remove(path));
    prompts.clear();
    EXPECT_EQ(mpeg.WriteTag(), -1);
    EXPECT_EQ(mpeg.RemoveTag(), -1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(prompts.count(), 0); // nothing reloaded
    EXPECT_TRUE(mpeg.IsValid());
}

TEST_F(MPEGAudioTest, TagOperationsOnReadOnlyFiles)
{
    RUN_AS_UNPRIVILEGED_USER();
    const QByteArray before = frames(3) + tag("T");
    const QString path = write("x.mp3", before);
    TMPEGAudio mpeg;
    load(mpeg, path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    mpeg.SetTitle("Changed");
    EXPECT_EQ(mpeg.WriteTag(), EACCES);
    EXPECT_EQ(mpeg.RemoveTag(), EACCES);
    EXPECT_EQ(read(path), before);
    EXPECT_EQ(mpeg.Title(), "T"); // reloaded
}

TEST(Windows1252Test, RoundTripsEveryByte)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = Windows1252::decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(Windows1252::encode(text), all);
    EXPECT_EQ(Windows1252::encode(QString::fromUtf8("a\u0080\U0001F600b")), "a??b");
}

CodePage page(const char *setting)
{
    const std::optional<CodePage> p = CodePage::fromSetting(QString::fromLatin1(setting));
    EXPECT_TRUE(p) << setting;
    return p.value_or(CodePage());
}

TEST(CodePageTest, EveryPageRoundTripsEveryByteAndHasItsLetters)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QList<CodePage> choices = CodePage::choices();
    ASSERT_EQ(choices.size(), 10); // this Qt converts every page offered
    EXPECT_EQ(choices.first(), CodePage());
    EXPECT_TRUE(choices.last().isDetect());
    for (const CodePage &p : choices) {
        EXPECT_EQ(CodePage::fromSetting(p.setting().toUpper()), p) << p.setting().toStdString();
        const QString text = p.decode(all);
        ASSERT_EQ(text.size(), 256);
        EXPECT_EQ(p.encode(text), all) << p.setting().toStdString();
        EXPECT_EQ(p.encodeExact(text), all);
    }
    const struct
    {
        const char *page;
        char byte;
        char16_t c;
    } letters[] = {
        {"1252", '\x80', u'\u20AC'},        {"1250", '\xB3', u'\u0142'}, // l with stroke
        {"1250", '\x9F', u'\u017A'},        {"1251", '\xE0', u'\u0430'}, // Cyrillic a
        {"1251", '\xA8', u'\u0401'},        {"iso-8859-1", '\x80', u'\u0080'},
        {"iso-8859-2", '\xB3', u'\u0142'},  {"iso-8859-5", '\xD0', u'\u0430'},
        {"iso-8859-7", '\xE1', u'\u03B1'},  {"iso-8859-9", '\xFD', u'\u0131'}, // dotless i
        {"iso-8859-15", '\xA4', u'\u20AC'}, {"detect", '\x80', u'\u20AC'},
    };
    for (const auto &l : letters) {
        const CodePage p = page(l.page);
        EXPECT_EQ(p.decode(QByteArrayView(&l.byte, 1)), QString(QChar(l.c))) << l.page;
        EXPECT_EQ(p.encode(QString(QChar(l.c))), QByteArray(1, l.byte)) << l.page;
    }
    // A character the page has no byte for: "?" in encode, nothing in encodeExact.
    EXPECT_EQ(page("1251").encode(u"a\u00E9\u0431"), "a?\xE1");
    EXPECT_FALSE(page("1251").encodeExact(u"\u00E9"));
    EXPECT_EQ(page("iso-8859-1").encode(u"\u20AC\U0001F600"), "??");
    EXPECT_EQ(page("1250").encode(u"\u0152"), "?"); // OE ligature: 1252 only

    for (const char *bad : {"", "1253", "utf-8", "cp1251", "iso-8859-3"})
        EXPECT_FALSE(CodePage::fromSetting(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(CodePage::fromSetting(u" Detect "), CodePage::detecting());
}

TEST(CodePageTest, DetectTellsCyrillicAndCentralEuropeanTagsAndElseKeeps1252)
{
    const CodePage detect = CodePage::detecting();
    const struct
    {
        const char *bytes;
        const char *page;
    } cases[] = {
        {"", "1252"},
        {"Hello World 1999", "1252"},
        {"Caf\xE9 del Mar", "1252"},
        {"Die \xC4rzte - Schrei nach Liebe", "1252"},
        {"Mot\xF6rhead \xA3"
         "5 \xBFQu\xE9?",
         "1252"},                      // pound sign, inverted question mark
        {"c\x9Cur de pirate", "1252"}, // oe ligature: a letter in both
        {"\xC7\xE5\xEC\xF4\xE8\xF0\xE0 \xC8\xF1\xEA\xE0\xEB\xE8", "1251"}, // Cyrillic
        {"\xCA\xC8\xCD\xCE 1988", "1251"},                                 // capitals and digits
        {"\xC0\xC1", "1252"},                                              // too few to tell
        {"Ma\xB3gorzata", "1250"}, // l with stroke inside a word
        {"\xA3\xF3"
         "d\x9F",
         "1250"}, // Lodz
    };
    for (const auto &c : cases)
        EXPECT_EQ(detect.pageFor(QByteArray(c.bytes)), page(c.page)) << c.bytes;
    EXPECT_EQ(page("1251").pageFor("Caf\xE9"), page("1251")) << "a fixed page stays";
}

TEST_F(MPEGAudioTest, TagsAreReadAndWrittenInTheSetCodePage)
{
    const QByteArray cyrillic("\xCA\xE8\xED\xEE"); // "Kino" in Windows-1251
    const QString kino = QStringLiteral(u"\u041A\u0438\u043D\u043E");
    const QString path = write("c.mp3", frames(3) + tag(cyrillic, "Art", {}, "1990"));

    TMPEGAudio plain; // today's reading: Windows-1252
    load(plain, path);
    EXPECT_EQ(plain.Title(), QStringLiteral(u"\u00CA\u00E8\u00ED\u00EE"));
    EXPECT_EQ(plain.TagCodePage(), CodePage());
    // The same bytes loaded again under another page are read in that page.
    plain.SetCodePage(page("1251"));
    load(plain, path);
    EXPECT_EQ(plain.Title(), kino);
    EXPECT_EQ(plain.Artist(), "Art");

    for (const char *setting : {"1251", "detect"}) {
        TMPEGAudio mpeg;
        mpeg.SetCodePage(page(setting));
        load(mpeg, path);
        EXPECT_EQ(mpeg.Title(), kino) << setting;
        EXPECT_EQ(mpeg.TagCodePage(), page("1251")) << setting;
        EXPECT_EQ(mpeg.Year(), "1990");
        // Written back with the page it was read with; what the page lacks becomes "?".
        mpeg.SetArtist(QStringLiteral(u"\u0426\u043E\u0439 \u00E9"));
        ASSERT_EQ(mpeg.WriteTag(), 0);
        const QByteArray file = read(path);
        EXPECT_EQ(file.mid(file.size() - 128 + 3, 4), cyrillic) << setting;
        EXPECT_EQ(file.mid(file.size() - 128 + 33, 6), QByteArray("\xD6\xEE\xE9 ?\0", 6))
            << setting;
        EXPECT_EQ(mpeg.Title(), kino); // reloaded
        EXPECT_TRUE(TagEditor::fits(kino, 4, mpeg.TagCodePage()));
        EXPECT_FALSE(TagEditor::fits(QStringLiteral(u"\u00E9"), 4, mpeg.TagCodePage()));
        write("c.mp3", frames(3) + tag(cyrillic, "Art", {}, "1990"));
    }

    // Detect on a Western tag, and on a file with no tag, stays with Windows-1252.
    TMPEGAudio western;
    western.SetCodePage(CodePage::detecting());
    load(western, write("w.mp3", frames(3) + tag("Caf\xE9")));
    EXPECT_EQ(western.Title(), QStringLiteral(u"Caf\u00E9"));
    EXPECT_EQ(western.TagCodePage(), CodePage());
    load(western, write("n.mp3", frames(3)));
    EXPECT_FALSE(western.HasTag());
    EXPECT_EQ(western.TagCodePage(), CodePage());
    // A fixed page holds also for a file without a tag, so a new tag is written in it.
    TMPEGAudio fresh;
    fresh.SetCodePage(page("iso-8859-7"));
    const QString greek = write("g.mp3", frames(3));
    load(fresh, greek);
    fresh.SetTitle(QStringLiteral(u"\u03B1\u03B2"));
    ASSERT_EQ(fresh.WriteTag(), 0);
    EXPECT_EQ(read(greek).right(125).left(2), "\xE1\xE2");
    EXPECT_EQ(fresh.Title(), QStringLiteral(u"\u03B1\u03B2"));
}

TEST_F(MPEGAudioTest, WorkerThreadsReadWithTheirOwnersCodePage)
{
    // Long runs, so both readers start workers; every file's tag is Windows-1251.
    const QString kino = QStringLiteral(u"\u041A\u0438\u043D\u043E");
    std::vector<QString> files;
    for (int i = 0; i < 64; ++i)
        files.push_back(
            write(QStringLiteral("k%1.mp3").arg(i), frames(3) + tag("\xCA\xE8\xED\xEE")));
    const CodePage cyrillic = page("1251");

    ASSERT_GT(GroupTagReader::workersFor(files.size()), 0);
    GroupTagReader group(files, nullptr, nullptr, 3, cyrillic);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(group.read(i).title, kino) << i;

    // The prefetcher takes the page of the analyser whose reader it stands in for.
    ASSERT_GT(TagPrefetcher::workersFor(qsizetype(files.size())), 0);
    TMPEGAudio shared;
    shared.SetCodePage(cyrillic);
    AnalyserTagReader sharedReader(shared);
    SongLists lists;
    lists.setTagReader(&sharedReader);
    TagPrefetcher prefetch(lists, qsizetype(files.size()), [](const QString &f) { return f; });
    ASSERT_TRUE(prefetch.active());
    std::size_t pushed = 0;
    for (qsizetype i = 0; i < qsizetype(files.size()); ++i) {
        while (pushed < files.size() && prefetch.wantsMore())
            prefetch.push(files[pushed++]);
        prefetch.setCurrent(i);
        const std::optional<SongTag> t = prefetch.readTag(files[std::size_t(i)]);
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->title, kino) << i;
    }
}

} // namespace

namespace {

// Every field a load gives, for comparing two analysers.
QStringList fieldsOf(const TMPEGAudio &m)
{
    return {m.Header(),
            m.Title(),
            m.Artist(),
            m.FileName(),
            QString::number(m.FileLength()),
            QString::number(m.FileDate()),
            QString::number(m.FirstFramePos()),
            QString::number(m.Duration()),
            QString::number(m.BitRate()),
            QString::number(m.IsValid()),
            QString::number(m.LastResult()),
            QString::number(m.AttemptResult())};
}

} // namespace

TEST_F(MPEGAudioTest, FilesOfAListedFolderLoadAsAFreshAnalyserLoadsThem)
{
    // One analyser reads a folder file after file, so it opens them through the folder's
    // listing; the files then change under the listing. Each load must give what an analyser
    // that never saw the folder gives, and never open a FIFO.
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << write(QStringLiteral("s%1.mp3").arg(i),
                       frames(3) + tag("Song " + QByteArray::number(i)));
    TMPEGAudio warm;
    for (const QString &n : names)
        load(warm, n);

    const auto same = [&](const QString &path) {
        load(warm, path);
        TMPEGAudio fresh;
        load(fresh, path);
        EXPECT_EQ(fieldsOf(warm), fieldsOf(fresh)) << qPrintable(path);
    };
    // Rewritten in place, grown, and its tag gone.
    write(QStringLiteral("s0.mp3"), frames(5));
    same(names[0]);
    // Removed.
    ASSERT_TRUE(QFile::remove(names[1]));
    same(names[1]);
    // Replaced by a FIFO, a folder, and a link to another song.
    ASSERT_TRUE(QFile::remove(names[2]));
    ASSERT_EQ(::mkfifo(QFile::encodeName(names[2]).constData(), 0600), 0);
    same(names[2]);
    ASSERT_TRUE(QFile::remove(names[3]));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("s3.mp3")));
    same(names[3]);
    ASSERT_TRUE(QFile::remove(names[4]));
    ASSERT_TRUE(QFile::link(names[5], names[4]));
    same(names[4]);
    // A file new since the listing.
    same(write(QStringLiteral("new.mp3"), frames(4) + tag("New")));
    same(names[5]);
}
