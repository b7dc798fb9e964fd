// The real decoder library through its C interface, writing PCM files.
#include "Pcm.h"
#include "decoder/mpegdll.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kFixtures = QStringLiteral(VPLINQ_FIXTURES "/decoder/");

QString fixture(const char *name)
{
    // Plain concatenation, so a name may climb out of the folder: "../mpeg/mpeg2-cbr-22k.mp3"
    // reaches the mpeg folder beside decoder.
    return kFixtures + QLatin1String(name);
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<char> bytesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<char>(b.begin(), b.end());
}

// Returns a temporary: the pointer a test takes from it with constData() lives only until the end
// of that statement. SetOutputDevice() gets its name this way and Play() comes a statement later,
// so the tests count on the library not needing the caller's pointer by then.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Waits until the playback thread has decoded something.
bool waitPlaying()
{
    // The position is in whole milliseconds, so it leaves 0 only once some audio has gone through.
    // False means that ten seconds passed without that.
    return QTest::qWaitFor([] { return GetCurrentPos() > 0; }, 10000);
}

// Waits until the playback thread has parked in a pause: it then stops offering peaks.
bool waitParked()
{
    return QTest::qWaitFor(
        [] {
            // Starting at -1 keeps a call that writes nothing from passing as silence; both values
            // must really come back as 0.
            int32_t left = -1, right = -1;
            return GetOutputPeak(&left, &right) == 0 && left == 0 && right == 0;
        },
        10000);
}

// The output of a seek from sample `from` of ref (frames) to the frame `to`: what played
// before it, exactly, then ref from there on, each sample within one step of a plain decode.
void expectSeekOutput(const std::vector<int16_t> &pcm, const Pcm &ref, size_t to)
{
    // Counted in single samples, not frames. For two seconds of 44100 Hz stereo (176400 samples)
    // and a seek to frame 66150, the tail is 176400 - 132300 = 44100 samples.
    const size_t tail = ref.samples.size() - to * size_t(ref.channels);
    ASSERT_GE(pcm.size(), tail);
    ASSERT_EQ(pcm.size() % size_t(ref.channels), 0u);
    // The moment at which the seek took hold is not known, so the length played before it is
    // worked out backwards from the size of the output.
    const size_t before = pcm.size() - tail;
    ASSERT_LE(before, ref.samples.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + std::ptrdiff_t(before), ref.samples.begin()))
        << "what played before the seek differs";
    int worst = 0;
    for (size_t i = 0; i < tail; ++i)
        worst = std::max(worst, std::abs(int(pcm[before + i]) - int(ref.samples[to * 2 + i])));
    EXPECT_LE(worst, 1) << "the output after the seek is not the song from there";
}

// The library is driven through free functions without a handle, so the tests share its state and
// each one brackets its work with init() and deinit(). TearDown() runs before the members are
// destroyed, so the folder and the ended byte still exist during deinit(). A MemoryStream local to
// a test is gone by then, which is why such a test must call Close() itself.
class DecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(init(), 0);
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
    }
    void TearDown() override { deinit(); }

    QString out(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Plays the open stream into a PCM file to its end.
    void playToFile(const QString &file)
    {
        // The tests read a name ending in .wav back as a WAV file and .pcm or .raw names as bare
        // samples, so the ending chosen by the caller matters. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        SetOutputDevice(MPD_OUTPUT_PCMFILE, native(file).constData());
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        // An end position of 0 stands for the end of the song, not for an empty range.
        ASSERT_EQ(Play(0, 0, &ended), 0);
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        ASSERT_TRUE(waitEnded(ended, 20000));
        EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    }

    QTemporaryDir dir;
    // Play() receives the address of this byte and the playback thread sets it at the end of the
    // song, so it has to outlive the playing and is read with atomic loads.
    uint8_t ended = 0;
};

TEST_F(DecoderTest, FilesDecodeToExactlyTheSamplesOfLibmpg123)
{
    struct Case
    {
        const char *file;
        int layer;
        long rate;
        int channels;
        int bitrate; // 0: variable
    };
    const Case cases[] = {
        {"tone-1k-2s.mp3", 3, 44100, 2, 128000},
        {"sweep-vbr-3s.mp3", 3, 44100, 2, 0},
        {"mono-22k-layer2.mp2", 2, 22050, 1, 64000},
        // MPEG-2 and MPEG-2.5 Layer III, where libmpg123 decodes differently after a seek.
        {"../mpeg/mpeg2-cbr-22k.mp3", 3, 22050, 2, 64000},
        {"../mpeg/mpeg2-vbr-16k-mono.mp3", 3, 16000, 1, 0},
        {"../mpeg/mpeg25-cbr-8k-mono.mp3", 3, 8000, 1, 16000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The reference gives the expected rate, length and samples, so the table needs only what
        // the decoded samples cannot tell, such as layer and bit rate.
        const Pcm ref = decodeDirectly(fixture(c.file));
        ASSERT_TRUE(ref.ok);
        ASSERT_EQ(ref.rate, c.rate);

        Open(native(fixture(c.file)).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr);
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        EXPECT_EQ(GetPlayerMode(), MPD_MODE_OPENED);
        EXPECT_EQ(GetFrequency(), c.rate);
        EXPECT_EQ(GetLayer(), c.layer);
        // The product is taken in 64 bits because in 32 bits it would overflow beyond 2147483
        // frames, about 48 seconds at 44100 Hz. For example, 88200 frames * 1000 / 44100 gives
        // 2000 ms.
        EXPECT_EQ(GetLength(), int32_t(int64_t(ref.frames()) * 1000 / ref.rate));
        if (c.bitrate)
            EXPECT_EQ(GetBitrate(), c.bitrate);
        else
            EXPECT_GT(GetBitrate(), 8000);

        playToFile(out("out.wav"));
        const Pcm wav = readWav(out("out.wav"));
        ASSERT_TRUE(wav.ok) << "incomplete WAV file";
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_TRUE(wav.samples == ref.samples)
            << wav.samples.size() << " samples, expected " << ref.samples.size();
        EXPECT_NEAR(GetCurrentPos(), GetLength(), 30);

        // The same stream again, raw this time: a second start decodes as the first did.
        SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("again.pcm")).constData());
        // The restart has to open the output set just before it and to clear the ended byte. The
        // byte is still set from the first run, and the wait below would otherwise return at once
        // with the file unfinished.
        Restart();
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        ASSERT_TRUE(waitEnded(ended, 20000));
        EXPECT_TRUE(readRaw(out("again.pcm")) == ref.samples);
        Close();
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        EXPECT_EQ(GetPlayerMode(), MPD_MODE_NONE);

        // A fresh Open() after Close() must decode the same samples as well, with nothing carried
        // over from the two runs before.
        Open(native(fixture(c.file)).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr);
        playToFile(out("out.pcm"));
        Close();
        EXPECT_TRUE(readRaw(out("out.pcm")) == ref.samples);
    }
}

TEST_F(DecoderTest, LengthFollowsTheAudioWhenTheInfoHeaderDoesNot)
{
    // Two copies stitched together: the first copy's header tells only half.
    const QString twice = out("twice.mp3");
    {
        const std::vector<char> b = bytesOf(fixture("tone-1k-2s.mp3"));
        // The inner block destroys the QFile, which flushes and closes it, before the library
        // opens the same path.
        QFile f(twice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.data(), qint64(b.size()));
        f.write(b.data(), qint64(b.size()));
    }
    const Pcm ref = decodeDirectly(twice);
    ASSERT_TRUE(ref.ok);
    Open(native(twice).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetLength(), int32_t(int64_t(ref.frames()) * 1000 / ref.rate));
    // Rules out the 2000 ms that the first copy's header would give for the four seconds of audio.
    EXPECT_GT(GetLength(), 3900);
    Close();
}

TEST_F(DecoderTest, StreamsThroughTheCallbacksGiveTheSameSamplesAsTheFile)
{
    const Pcm ref = decodeDirectly(fixture("sweep-vbr-3s.mp3"));
    ASSERT_TRUE(ref.ok);
    for (bool nonseekable : {false, true}) {
        SCOPED_TRACE(nonseekable ? "non-seekable" : "seekable");
        MemoryStream stream(bytesOf(fixture("sweep-vbr-3s.mp3")), nonseekable);
        stream.open();
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        EXPECT_EQ(stream.opens, 1);
        EXPECT_EQ(GetFrequency(), 44100);
        // Exact for a seekable stream; the Xing header's frame count otherwise.
        EXPECT_NEAR(GetLength(), int(int64_t(ref.frames()) * 1000 / ref.rate),
                    nonseekable ? 60 : 0);
        playToFile(out("stream.wav"));
        const Pcm wav = readWav(out("stream.wav"));
        ASSERT_TRUE(wav.ok);
        EXPECT_TRUE(wav.samples == ref.samples);

        // The song has already ended here. A seekable stream accepts the seek even so, and a
        // non-seekable one must refuse it with its own error code.
        Seek(500);
        EXPECT_EQ(LastError(), nonseekable ? MPD_ERR_NONSEEKABLE : MPD_ERR_NONE);
        // Restart rewinds a non-seekable stream through its restart callback.
        Restart();
        ASSERT_EQ(LastError(), MPD_ERR_NONE);
        // A seekable stream is rewound without the restart callback, so its count stays at 0.
        EXPECT_EQ(stream.restarts, nonseekable ? 1 : 0);
        ASSERT_TRUE(waitEnded(ended, 20000));
        // The restart writes the same output file anew. It must hold the whole song from the first
        // sample, although the seek to 500 ms came just before.
        EXPECT_TRUE(readWav(out("stream.wav")).samples == ref.samples);
        Close();
        EXPECT_EQ(stream.closes, 1);
    }
}

TEST_F(DecoderTest, PauseKeepsThePlaceAndLosesNoSamples)
{
    const Pcm ref = decodeDirectly(fixture("tone-1k-2s.mp3"));
    // 128 kbit/s arriving at 32 kB/s: the two seconds play in about half a second.
    MemoryStream stream(bytesOf(fixture("tone-1k-2s.mp3")), false, 32000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("paused.wav")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(waitPlaying());
    Pause(0);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PAUSED);
    // Pause() may return while the thread is still finishing a block. Position and file size are
    // therefore taken only after it has parked, or they could still grow.
    ASSERT_TRUE(waitParked());
    const int32_t held = GetCurrentPos();
    int32_t left = -1, right = -1;
    const size_t written = readRaw(out("paused.wav")).size();
    EXPECT_EQ(GetCurrentPos(), held);
    EXPECT_GT(held, 0);
    // Well short of the 2000 ms of the song, so the pause really fell in the middle and there is
    // something left to resume.
    EXPECT_LT(held, 1900);
    EXPECT_EQ(__atomic_load_n(&ended, __ATOMIC_ACQUIRE), 0);
    Pause(0); // pausing again changes nothing
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    ASSERT_TRUE(waitParked());
    EXPECT_EQ(GetCurrentPos(), held);
    EXPECT_EQ(readRaw(out("paused.wav")).size(), written); // nothing went out while paused
    Pause(1);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_PLAYING);
    // A loaded machine may take a while to decode the next frames.
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetCurrentPos() > held; }, 3000));
    // Read only after the position has moved on, because a parked thread offers no peaks and the
    // result would be 0.
    EXPECT_EQ(GetOutputPeak(&left, &right), 0);
    EXPECT_GT(left, 16384); // full-scale tone
    EXPECT_GT(right, 16384);
    ASSERT_TRUE(waitEnded(ended, 10000));
    const Pcm wav = readWav(out("paused.wav"));
    ASSERT_TRUE(wav.ok);
    EXPECT_TRUE(wav.samples == ref.samples);
    // After the end the call still succeeds, but there is no sound left to report.
    EXPECT_EQ(GetOutputPeak(&left, &right), 0);
    EXPECT_EQ(left, 0);
    Close(); // before the stream goes
}

// A channel's output peak is its largest magnitude, whichever half-wave holds it: the fixture's
// left channel swings twice as far below zero as above it, its right channel the other way.
TEST_F(DecoderTest, OutputPeakIsTheLargerMagnitudeOfBothHalfWaves)
{
    const Pcm ref = decodeDirectly(fixture("asymmetric-1s.mp3"));
    ASSERT_EQ(ref.channels, 2);
    int above[2] = {0, 0};
    int below[2] = {0, 0};
    for (size_t i = 0; i < ref.samples.size(); ++i) {
        // The samples are interleaved, left at even and right at odd indexes, so the lowest bit of
        // the index picks the channel. This holds only for two channels, hence the check above.
        above[i & 1] = std::max(above[i & 1], int(ref.samples[i]));
        // Widened to int before the sign changes: -(-32768) is 32768, which does not fit into 16
        // bits.
        below[i & 1] = std::max(below[i & 1], -int(ref.samples[i]));
    }
    // The factor 3/2 leaves room for the 5/4 threshold used below. If the smaller half-wave peaks
    // at 10000, the larger passes 15000, and a reading above 12500 can come only from the larger
    // one.
    ASSERT_GT(below[0], above[0] * 3 / 2);
    ASSERT_GT(above[1], below[1] * 3 / 2);

    // Arriving at half its bit rate, so the song is still playing when the peaks are read.
    MemoryStream stream(bytesOf(fixture("asymmetric-1s.mp3")), false, 8000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("peak.wav")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    int32_t left = 0, right = 0;
    // Only the larger half-wave reaches past the smaller one's peak.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return GetOutputPeak(&left, &right) == 0 && left > above[0] * 5 / 4 &&
                   right > below[1] * 5 / 4;
        },
        10000))
        << left << " " << right;
    // The reading may fall short of the song's true peak, since it covers only what has played so
    // far, but it can never exceed it.
    EXPECT_LE(left, below[0]);
    EXPECT_LE(right, above[1]);
    Close(); // before the stream goes
}

// Largest distance of pcm[i] * 100 / percent from ref[i], over [from, to) of the samples.
int worstScaledStep(const std::vector<int16_t> &pcm, const std::vector<int16_t> &ref, int percent,
                    size_t from, size_t to)
{
    int worst = 0;
    // Stops at the end of the shorter vector and gives 0 for an empty range, so callers compare
    // the sizes first. The integer division drops the fraction: 20001 at 50 percent gives 10000,
    // and an output of 10001 counts as one step, which is why the tests allow 1.
    for (size_t i = from; i < to && i < pcm.size() && i < ref.size(); ++i)
        worst = std::max(worst, std::abs(int(ref[i]) * percent / 100 - int(pcm[i])));
    return worst;
}

TEST_F(DecoderTest, OutputVolumeScalesTheSamplesOfEverySongAfterIt)
{
    const Pcm ref = decodeDirectly(fixture("tone-1k-2s.mp3"));
    ASSERT_TRUE(ref.ok);
    // The song has to be loud for the comparison to mean anything: a sample above 16384 changes by
    // more than 8000 at half volume, far beyond the allowed step.
    ASSERT_GT(*std::max_element(ref.samples.begin(), ref.samples.end()), 16384);
    EXPECT_EQ(GetOutputVolume(), 100);

    // Plays one whole song from Open() to Close() without touching the volume, so what comes out
    // shows the volume that the library kept by itself. It checks with EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    const auto playSong = [&](const char *name) {
        Open(native(fixture("tone-1k-2s.mp3")).constData(), 0, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr);
        EXPECT_EQ(LastError(), MPD_ERR_NONE);
        playToFile(out(name));
        Close();
        return readRaw(out(name));
    };
    EXPECT_EQ(SetOutputVolume(50), 0);
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetOutputVolume(), 50);
    // Two songs one after the other: the second keeps the volume the first had.
    for (const char *name : {"half-1.raw", "half-2.raw"}) {
        SCOPED_TRACE(name);
        const std::vector<int16_t> pcm = playSong(name);
        ASSERT_EQ(pcm.size(), ref.samples.size());
        EXPECT_LE(worstScaledStep(pcm, ref.samples, 50, 0, pcm.size()), 1);
    }

    // Values outside 0 to 100 are accepted and pulled to the nearer end, so -20 reads back as 0
    // and 150 as 100.
    const struct
    {
        int32_t asked, kept;
    } ends[] = {{0, 0}, {-20, 0}, {150, 100}, {100, 100}};
    for (const auto &e : ends) {
        SCOPED_TRACE(e.asked);
        EXPECT_EQ(SetOutputVolume(e.asked), 0);
        EXPECT_EQ(GetOutputVolume(), e.kept);
        const std::vector<int16_t> pcm = playSong("end.raw");
        if (e.kept == 0)
            EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](int16_t v) { return v == 0; }));
        else
            EXPECT_TRUE(pcm == ref.samples) << "full volume is the samples as decoded";
    }

    // Without init() both volume calls fail with the mode error, and the getter returns 0 rather
    // than the last volume.
    deinit();
    EXPECT_NE(SetOutputVolume(30), 0);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    EXPECT_EQ(GetOutputVolume(), 0);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    // Initialised again so that deinit() in TearDown() has something to undo. The volume reads
    // 100, so the refused 30 has left no trace.
    ASSERT_NE(init(), 0);
    EXPECT_EQ(GetOutputVolume(), 100);
}

TEST_F(DecoderTest, AVolumeChangedWhilePlayingScalesWhatIsDecodedAfterIt)
{
    const Pcm ref = decodeDirectly(fixture("tone-1k-2s.mp3"));
    MemoryStream stream(bytesOf(fixture("tone-1k-2s.mp3")), false, 32000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("changed.raw")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(waitPlaying());
    // Held in a pause, the change falls at a known sample.
    Pause(0);
    ASSERT_TRUE(waitParked());
    // Turns milliseconds into an index of interleaved samples: 300 ms give 300 * 44100 / 1000 =
    // 13230 frames, which is index 26460 in stereo.
    const size_t at = size_t(GetCurrentPos()) * size_t(ref.rate) / 1000 * size_t(ref.channels);
    // The change must fall in the first half of the song, so that a good stretch of scaled samples
    // is left to check.
    ASSERT_LT(at, ref.samples.size() / 2);
    EXPECT_EQ(SetOutputVolume(25), 0);
    Pause(1);
    ASSERT_TRUE(waitEnded(ended, 10000));
    Close();
    const std::vector<int16_t> pcm = readRaw(out("changed.raw"));
    ASSERT_EQ(pcm.size(), ref.samples.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + std::ptrdiff_t(at), ref.samples.begin()))
        << "what played before the change is as decoded";
    // libmpg123 may still hold the rest of the frame it decoded last.
    const size_t frame = 1152 * size_t(ref.channels);
    // The one frame after the change may hold either volume and is left out. With a change at
    // index 26460, the scaled part is checked from 26460 + 2304 = 28764 on.
    EXPECT_LE(worstScaledStep(pcm, ref.samples, 25, at + frame, pcm.size()), 1);
}

TEST_F(DecoderTest, SeekMovesThePositionAndTheOutput)
{
    const Pcm ref = decodeDirectly(fixture("tone-1k-2s.mp3"));
    MemoryStream stream(bytesOf(fixture("tone-1k-2s.mp3")), false, 32000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("seek.raw")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(waitPlaying());
    // The thread is running and the moment of the seek is not fixed, so the output check accepts
    // any length of song before the jump.
    Seek(1500);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    // From now on the position is never before the target, however fast the output runs.
    EXPECT_GE(GetCurrentPos(), 1500);
    ASSERT_TRUE(waitEnded(ended, 10000));
    EXPECT_GE(GetCurrentPos(), 1500);
    // Whatever played before the seek, then exactly the rest from 1.5 s.
    expectSeekOutput(readRaw(out("seek.raw")), ref, 1500 * 44100 / 1000);

    // Seeking while paused: the position is the target at once, and playing goes on there.
    Restart();
    ASSERT_TRUE(waitPlaying());
    Pause(0);
    // Seeks only once the thread is parked, so that the position can be compared with exactly 1000
    // and no running block can move it on.
    ASSERT_TRUE(waitParked());
    Seek(1000);
    EXPECT_EQ(GetCurrentPos(), 1000);
    ASSERT_TRUE(QTest::qWaitFor([] { return GetCurrentPos() == 1000; }, 10000));
    Pause(1);
    ASSERT_TRUE(waitEnded(ended, 10000));
    expectSeekOutput(readRaw(out("seek.raw")), ref, 1000 * 44100 / 1000);

    // Past the end.
    Restart();
    // Sent straight after the restart, without waiting for playback to get going. A target beyond
    // the song must still lead to a normal end, with the ended byte set.
    Seek(999999);
    ASSERT_TRUE(waitEnded(ended, 10000));
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_ENDED);
    Close();
}

TEST_F(DecoderTest, StopEndsPlayingWithoutTheEndedByteAndLeavesACompleteFile)
{
    MemoryStream stream(bytesOf(fixture("tone-1k-2s.mp3")), false, 32000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("stopped.wav")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(waitPlaying());
    Stop();
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_STOPPED);
    EXPECT_EQ(__atomic_load_n(&ended, __ATOMIC_ACQUIRE), 0);
    // Read before Close(): the WAV file has to be complete as soon as Stop() returns.
    const Pcm wav = readWav(out("stopped.wav"));
    ASSERT_TRUE(wav.ok);
    EXPECT_GT(wav.frames(), 0u);
    // 88200 frames are the full two seconds at 44100 Hz, so fewer of them show that the song was
    // cut short.
    EXPECT_LT(wav.frames(), 88200u);
    Stop(); // stopping a stopped stream does nothing
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    // Takes a stopped stream back to the opened mode without closing it.
    ResetPlayerMode();
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_OPENED);
    Close();
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_NONE);
    // With nothing open Stop() is a mode error, unlike the second Stop() above on a stream that
    // was merely stopped.
    Stop();
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
}

TEST_F(DecoderTest, StartAndEndPositionsCutThePlayedRange)
{
    Open(native(fixture("tone-1k-2s.mp3")).constData(), 0, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr);
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("range.raw")).constData());
    ASSERT_EQ(Play(500, 1500, &ended), 0);
    ASSERT_TRUE(waitEnded(ended, 10000));
    // From 500 to 1500 ms is one second: 44100 frames of two samples each. The cut has to be exact
    // to the sample.
    EXPECT_EQ(readRaw(out("range.raw")).size(), size_t(44100) * 2);
}

TEST_F(DecoderTest, BadInputGivesErrorCodesNeverACrash)
{
    const QString truncated = out("truncated.mp3");
    const QString tiny = out("tiny.mp3");
    {
        const std::vector<char> b = bytesOf(fixture("tone-1k-2s.mp3"));
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(b.data(), qint64(b.size() / 3) + 77); // ends in the middle of a frame
        QFile s(tiny);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // Sixty bytes cannot hold a frame: at 128 kbit/s and 44100 Hz a Layer III frame takes
        // about 417 bytes.
        s.write(b.data() + 2000, 60);
    }
    struct Case
    {
        const char *what;
        QString file;
    };
    const Case unopenable[] = {
        {"not MPEG", fixture("not-mpeg.mp3")},
        {"missing", out("missing.mp3")},
        {"shorter than a frame", tiny},
        {"empty name", QString()},
    };
    for (const Case &c : unopenable) {
        SCOPED_TRACE(c.what);
        Open(native(c.file).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr);
        EXPECT_EQ(LastError(), MPD_ERR_INPUT);
        EXPECT_EQ(GetPlayerMode(), MPD_MODE_NONE);
        // The failed Open() leaves nothing to play. The error code then changes from input to mode
        // because LastError() speaks for the latest call, so each call needs its check directly
        // after it.
        EXPECT_NE(Play(0, 0, &ended), 0);
        EXPECT_EQ(LastError(), MPD_ERR_MODE);
        EXPECT_EQ(GetLength(), 0);
        EXPECT_EQ(LastError(), MPD_ERR_MODE);
    }

    // A truncated file plays what it holds and ends.
    Open(native(truncated).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    // A third of the file is a third of the time, 2000 / 3 = 666 ms. The 60 ms allow for about two
    // frames of 26 ms, since the cut does not fall on a frame boundary.
    EXPECT_NEAR(GetLength(), 2000 / 3, 60);
    playToFile(out("truncated.wav"));
    const Pcm wav = readWav(out("truncated.wav"));
    ASSERT_TRUE(wav.ok);
    // 44100 * 2 / 3 is 29400 frames, and two MPEG frames of 1152 either way cover the cut.
    EXPECT_NEAR(double(wav.frames()), 44100.0 * 2 / 3, 2 * 1152);

    // A stream whose reads fail midway ends too.
    MemoryStream failing(bytesOf(fixture("tone-1k-2s.mp3")), false, 32000);
    failing.open();
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("failing.wav")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    ASSERT_TRUE(waitPlaying());
    // Switched on only after playback has begun, so that opening succeeds and the failure meets
    // the running thread. The ended byte must be set then too, or a caller waiting for it would
    // wait in vain.
    failing.failReads = true;
    EXPECT_TRUE(waitEnded(ended, 5000));
    Close();
}

TEST_F(DecoderTest, AFileDeletedWhilePlayingEndsAndThenFailsToOpen)
{
    // A long file so that it is still playing when it goes.
    const QString song = out("long.mp3");
    {
        const std::vector<char> b = bytesOf(fixture("sweep-vbr-3s.mp3"));
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Forty copies of three seconds make about two minutes of audio.
        for (int i = 0; i < 40; ++i)
            f.write(b.data(), qint64(b.size()));
    }
    Open(native(song).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("long.raw")).constData());
    ASSERT_EQ(Play(0, 0, &ended), 0);
    // On Linux this removes only the name, and a descriptor that is already open can still read
    // the data. The test therefore asks only that playback ends, not how much of the song was
    // played.
    ASSERT_TRUE(QFile::remove(song));
    EXPECT_TRUE(waitEnded(ended, 20000));
    // Called for its effect on LastError(): a query after the end must still succeed.
    GetCurrentPos();
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    Close();
    Open(native(song).constData(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr);
    EXPECT_EQ(LastError(), MPD_ERR_INPUT);
}

TEST_F(DecoderTest, OutputsThatCannotOpenFailAtPlay)
{
    Open(native(fixture("tone-1k-2s.mp3")).constData(), 0, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr);
    ASSERT_EQ(LastError(), MPD_ERR_NONE);

    // An unknown device number is refused here at once, while a bad path or driver is noticed only
    // when Play() opens the output.
    SetOutputDevice(7, "x");
    EXPECT_EQ(LastError(), MPD_ERR_OUTPUT);

    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("no/such/folder/x.wav")).constData());
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_NE(Play(0, 0, &ended), 0);
    EXPECT_EQ(LastError(), MPD_ERR_OUTPUT);
    // A failed Play() leaves the stream open, so the tries below go on without another Open().
    EXPECT_EQ(GetPlayerMode(), MPD_MODE_OPENED);

    SetOutputDevice(MPD_OUTPUT_PCMFILE, "");
    EXPECT_NE(Play(0, 0, &ended), 0);
    EXPECT_EQ(LastError(), MPD_ERR_OUTPUT);

    qputenv("VPLINQ_AUDIO_DRIVER", "no-such-driver");
    SetOutputDevice(MPD_OUTPUT_DEFAULT, "");
    EXPECT_NE(Play(0, 0, &ended), 0);
    EXPECT_EQ(LastError(), MPD_ERR_OUTPUT);

    // The dummy driver takes everything: the song plays to its end.
    qputenv("VPLINQ_AUDIO_DRIVER", "dummy");
    EXPECT_EQ(Play(0, 0, &ended), 0);
    EXPECT_TRUE(waitEnded(ended, 10000));
    // The environment belongs to the whole process, and tests that run later would inherit the
    // driver.
    qunsetenv("VPLINQ_AUDIO_DRIVER");
}

TEST_F(DecoderTest, CallsInTheWrongModeFailWithCode2AndSuccessClearsIt)
{
    Pause(0);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    Restart();
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    Seek(10);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    // The failing getter returns 0, which is also a valid position; only LastError() tells the two
    // apart.
    EXPECT_EQ(GetCurrentPos(), 0);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    SetPriority(MPD_PRIORITY_HIGHEST); // a refused raise is no error
    EXPECT_EQ(LastError(), MPD_ERR_NONE);

    Open(native(fixture("tone-1k-2s.mp3")).constData(), 0, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr);
    Restart(); // before Play
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    Pause(0);
    EXPECT_EQ(LastError(), MPD_ERR_MODE);
    Seek(1000); // opened, not playing: moves the reported position
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_NEAR(GetCurrentPos(), 1000, 30);

    qputenv("VPLINQ_AUDIO_DRIVER", "dummy");
    // A null name is accepted for the default output just as the empty one is.
    SetOutputDevice(MPD_OUTPUT_DEFAULT, nullptr);
    for (int32_t level : {MPD_PRIORITY_IDLE, MPD_PRIORITY_TIME_CRITICAL, MPD_PRIORITY_NORMAL}) {
        SetPriority(level);
        EXPECT_EQ(LastError(), MPD_ERR_NONE);
    }
    ASSERT_EQ(Play(0, 0, &ended), 0);
    SetPriority(MPD_PRIORITY_LOWEST); // while playing
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    // The driver is needed only while Play() opens the output, so the variable can go while the
    // song is still playing.
    qunsetenv("VPLINQ_AUDIO_DRIVER");
    Close();
}

// nice value and scheduling policy of every thread of this process, from /proc.
std::vector<std::pair<int, int>> threadScheduling()
{
    std::vector<std::pair<int, int>> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + "/stat"));
        // A thread may end between the listing and this open; its entry is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The command name may itself contain spaces and parentheses, so the line is split only
        // after the last closing one.
        const QByteArray line = stat.readAll();
        // Fields after the command name in parentheses: state is field 3, nice 19, policy 41.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The split begins at field 3, so field n is found at index n - 3: nice 19 at 16 and
        // policy 41 at 38. The size check makes sure that index 38 exists.
        if (f.size() > 38)
            out.emplace_back(f[16].toInt(), f[38].toInt());
    }
    return out;
}

TEST_F(DecoderTest, PriorityReachesThePlaybackThread)
{
    constexpr int kSchedIdle = 5;
    // Lies outside the range of nice values, -20 to 19, so it cannot be mistaken for a real one.
    constexpr int kAnyNice = 100;
    // Taken before Play() and used as the base for the expected values, since the tests may
    // themselves run at a raised nice value.
    const int baseNice = threadScheduling().front().first;
    const auto hasThread = [kAnyNice](int nice, int policy) {
        for (const auto &[n, p] : threadScheduling()) {
            if ((nice == kAnyNice || n == nice) && p == policy)
                return true;
        }
        return false;
    };
    // At 16000 bytes a second the 128 kbit/s song arrives just as fast as it would sound, which
    // keeps the thread alive for about two seconds while its priority is changed.
    MemoryStream stream(bytesOf(fixture("tone-1k-2s.mp3")), false, 16000);
    stream.open();
    SetOutputDevice(MPD_OUTPUT_PCMFILE, native(out("priority.raw")).constData());
    SetPriority(MPD_PRIORITY_LOWEST);
    ASSERT_EQ(Play(0, 0, &ended), 0);
    // Nice values stop at 19, so a process already at 15 expects 19 and not 25. Policy 0 is the
    // normal one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasThread(std::min(baseNice + 10, 19), 0); }, 10000))
        << "no thread at nice +10";
    SetPriority(MPD_PRIORITY_IDLE);
    EXPECT_EQ(LastError(), MPD_ERR_NONE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasThread(kAnyNice, kSchedIdle); }, 1000));
    SetPriority(MPD_PRIORITY_BELOW_NORMAL);
    // Checked without waiting: once SetPriority() has returned, no thread may be left under the
    // idle policy.
    EXPECT_FALSE(hasThread(kAnyNice, kSchedIdle));
    EXPECT_TRUE(hasThread(std::min(baseNice + 5, 19), 0));
    Close();
}

} // namespace
