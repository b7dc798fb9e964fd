// libmpegdll.so as an outside client sees it: loaded with dlopen, every fixture played into PCM
// files and compared with what libmpg123 itself decodes.
#include "ContractClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The trailing slash lets the tests append a relative name such as "mpeg/both-tags.mp3" directly.
const std::string kFixtures = VPLINQ_FIXTURES "/";

// What a played file is compared with. A failed decode leaves the defaults, so samples stays
// empty, and a caller must check that before comparing.
struct Reference
{
    // long, because mpg123_getformat writes the rate through a pointer to long.
    long rate = 0;
    int channels = 0;
    int layer = 0;
    int32_t lengthMs = 0;
    std::vector<int16_t> samples;
};

// A plain libmpg123 decode: 16-bit at the stream's own rate and channel count, from a fresh
// handle that neither scans nor seeks (both change what libmpg123 decodes afterwards in the
// lowest bit). The length comes from a second handle that scans.
Reference decodeWithLibmpg123(const std::string &file)
{
    Reference ref;
    mpg123_handle *scanner = mpg123_new(nullptr, nullptr);
    if (scanner && mpg123_open(scanner, file.c_str()) == MPG123_OK) {
        // The scan walks through the file's frames, so that mpg123_length counts them and does not
        // estimate.
        mpg123_scan(scanner);
        long rate = 0;
        int channels = 0, encoding = 0;
        // The rate test keeps the division below from a zero divisor. The product is taken in 64
        // bits, since samples * 1000 passes the 32-bit range after about 48 s at 44100 Hz. The
        // result is cut to whole milliseconds.
        if (mpg123_getformat(scanner, &rate, &channels, &encoding) == MPG123_OK && rate > 0)
            ref.lengthMs = int32_t(int64_t(mpg123_length(scanner)) * 1000 / rate);
    }
    mpg123_delete(scanner);

    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    if (!mh)
        return ref;
    // Clearing the accepted formats and then allowing 16-bit mono and stereo at rate 0, which
    // stands for every rate, keeps libmpg123 from resampling or choosing another sample width.
    mpg123_format_none(mh);
    mpg123_format2(mh, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, file.c_str()) != MPG123_OK) {
        mpg123_delete(mh);
        return ref;
    }
    int encoding = 0;
    mpg123_getformat(mh, &ref.rate, &ref.channels, &encoding);
    mpg123_frameinfo2 info{};
    mpg123_info2(mh, &info);
    ref.layer = info.layer;
    std::vector<unsigned char> buffer(32768);
    for (;;) {
        size_t done = 0;
        // done counts bytes, so 32768 of them are 16384 samples.
        const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const auto *s = reinterpret_cast<const int16_t *>(buffer.data());
        // Appended before rc is looked at, so that samples delivered together with the final
        // status are kept.
        ref.samples.insert(ref.samples.end(), s, s + done / 2);
        // A new-format status is a notice and reading goes on; the end of the stream or an error
        // leaves the loop with what was decoded so far.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(mh);
    return ref;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> bytesOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> rawSamples(const std::string &file)
{
    const std::vector<char> b = bytesOf(file);
    // An odd last byte is dropped. The bytes are taken in the machine's own order, which matches
    // the files on a little-endian host.
    std::vector<int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

// Reads a little-endian number by starting at its last byte. For the bytes 44 AC 00 00 (hex) v
// goes 0, 0, AC, AC44, which is 44100. The cast to uint8_t keeps bytes from 80 (hex) up from being
// sign-extended.
uint32_t le(const char *p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(p[i]);
    return v;
}

// The samples of a 16-bit PCM WAV file; fails the test on a header that does not fit ref.
std::vector<int16_t> wavSamples(const std::string &file, const Reference &ref)
{
    const std::vector<char> b = bytesOf(file);
    std::vector<int16_t> samples;
    // The length is tested first, so that the two comparisons stay inside the buffer.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << file << " is no WAV file";
        return samples;
    }
    // The RIFF size leaves out its own eight-byte header.
    EXPECT_EQ(le(b.data() + 4, 4), b.size() - 8) << "RIFF size";
    bool format = false;
    for (size_t p = 12; p + 8 <= b.size();) {
        const char *chunk = b.data() + p;
        const uint32_t size = le(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            format = true;
            EXPECT_EQ(le(chunk + 8, 2), 1u) << "PCM";
            EXPECT_EQ(le(chunk + 10, 2), uint32_t(ref.channels));
            EXPECT_EQ(le(chunk + 12, 4), uint32_t(ref.rate));
            // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
            EXPECT_EQ(le(chunk + 16, 4), uint32_t(ref.rate * ref.channels * 2));
            EXPECT_EQ(le(chunk + 20, 2), uint32_t(ref.channels * 2));
            EXPECT_EQ(le(chunk + 22, 2), 16u);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The data chunk has to reach exactly to the end of the file, so nothing may follow
            // it.
            EXPECT_EQ(p + 8 + size, b.size()) << "data size";
            // EXPECT_EQ records a failure and goes on, so the copy is limited to the bytes really
            // there.
            samples.resize(std::min<size_t>(size, b.size() - p - 8) / 2);
            std::memcpy(samples.data(), chunk + 8, samples.size() * 2);
        }
        // Chunks start at even offsets: one of 5 bytes at offset 12 is followed by the next at 12
        // + 8 + 5 + 1 = 26.
        p += 8 + size + (size & 1);
    }
    // Without a fmt chunk none of the format checks above would have run.
    EXPECT_TRUE(format) << "no fmt chunk";
    return samples;
}

// A byte stream in memory, handed over through the six callbacks.
struct MemoryStream
{
    std::vector<char> bytes;
    bool nonseekable = false;
    size_t pos = 0;

    // Works for both pointers the callbacks get, because open hands the context back as the stream
    // context.
    static MemoryStream &of(void *context) { return *static_cast<MemoryStream *>(context); }
    static void open(void *context, ContractClient::Boolean *nonseekable, void **streamContext)
    {
        *nonseekable = of(context).nonseekable;
        *streamContext = context;
        of(context).pos = 0;
    }
    // There is nothing to release: the test owns the bytes.
    static void close(void *, void *) {}
    static void restart(void *, void *stream, ContractClient::Boolean *res)
    {
        of(stream).pos = 0;
        *res = 1;
    }
    static void read(void *, void *stream, void *buffer, uint32_t toRead, uint32_t *read,
                     ContractClient::Boolean *res)
    {
        MemoryStream &m = of(stream);
        // At the end n is 0 and the read still reports success, so zero bytes mean the end of the
        // stream. The subtraction cannot wrap, because pos stays within the size.
        const size_t n = std::min<size_t>(toRead, m.bytes.size() - m.pos);
        std::memcpy(buffer, m.bytes.data() + m.pos, n);
        m.pos += n;
        *read = uint32_t(n);
        *res = 1;
    }
    static void seek(void *, void *stream, int32_t numbytes, int32_t moveMethod, int32_t *res)
    {
        MemoryStream &m = of(stream);
        const int64_t base = moveMethod == 0   ? 0
                             : moveMethod == 1 ? int64_t(m.pos)
                                               : int64_t(m.bytes.size());
        // Summed in 64 bits, so that a large offset cannot wrap. With pos 200, numbytes -50 and
        // method 1 the target is 150.
        const int64_t to = base + numbytes;
        // The position just past the last byte is allowed. A refused seek leaves pos where it was.
        if (to < 0 || to > int64_t(m.bytes.size())) {
            *res = -1;
            return;
        }
        m.pos = size_t(to);
        *res = int32_t(to);
    }
    static void size(void *, void *stream, int32_t *res)
    {
        *res = int32_t(of(stream).bytes.size());
    }
};

// Loads the library and brackets each test with init and deinit. Loading it again in the same
// process gives the same library, so its state is shared between tests.
class ContractClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(lib.load(VPLINQ_BIN_DIR "/libmpegdll.so")) << lib.problem;
        ASSERT_NE(lib.init() & 0xff, 0);
        ASSERT_EQ(lib.LastError(), 0);
    }
    void TearDown() override { lib.deinit(); }

    std::string out(const char *name) const
    {
        return dir.filePath(QLatin1String(name)).toStdString();
    }

    // Chooses a PCM file and starts (Play the first time, Restart after); waits for the end.
    void playInto(const std::string &file, bool restart)
    {
        lib.SetOutputDevice(2, file.c_str());
        ASSERT_EQ(lib.LastError(), 0);
        if (restart) {
            // Restart takes no address: the library goes on using the ended byte given to Play. It
            // must clear that byte, or waitEnded would return at once on the value left by the
            // first run.
            lib.Restart();
        } else {
            lib.SetPriority(1);
            ASSERT_EQ(lib.LastError(), 0);
            ASSERT_EQ(lib.Play(0, 0, &lib.endedByte), 0);
        }
        ASSERT_EQ(lib.LastError(), 0);
        ASSERT_TRUE(lib.waitEnded(20000));
        EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPlaying);
        EXPECT_NE(lib.GetPlayerMode(), ContractClient::kPaused);
    }

    QTemporaryDir dir;
    ContractClient lib;
};

// All thirteen files go through one initialised library, so state left over from one file would
// show up in the next.
TEST_F(ContractClientTest, EveryStartOfEveryFileGivesTheReferenceSamples)
{
    const char *files[] = {
        "decoder/tone-1k-2s.mp3",      "decoder/sweep-vbr-3s.mp3",    "decoder/mono-22k-layer2.mp2",
        "mpeg/cbr128-stereo-44k.mp3",  "mpeg/both-tags.mp3",          "mpeg/id3v1-only.mp3",
        "mpeg/id3v2-picture.mp3",      "mpeg/layer2-192k.mp2",        "mpeg/mpeg2-cbr-22k.mp3",
        "mpeg/mpeg2-vbr-16k-mono.mp3", "mpeg/mpeg25-cbr-8k-mono.mp3", "mpeg/vbr-xing-44k.mp3",
        "playback/tone-full-3s.mp3",
    };
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const Reference ref = decodeWithLibmpg123(kFixtures + name);
        // Two empty results would compare as equal, so an empty reference has to stop the test.
        ASSERT_FALSE(ref.samples.empty());

        lib.openFile(kFixtures + name);
        ASSERT_EQ(lib.LastError(), 0);
        const int32_t length = lib.GetLength();
        EXPECT_NEAR(length, ref.lengthMs, 1);
        EXPECT_EQ(lib.GetFrequency(), ref.rate);
        EXPECT_EQ(lib.GetLayer(), ref.layer);
        const int32_t bitrate = lib.GetBitrate(); // bits, not kilobits, per second
        // A rate reported in kilobits, such as 128, would fall below this bound.
        EXPECT_GE(bitrate, 8000);
        EXPECT_LE(bitrate, 448000);
        EXPECT_EQ(bitrate % 1000, 0);
        EXPECT_EQ(lib.LastError(), 0);

        playInto(out("first.raw"), false);
        const int32_t pos = lib.GetCurrentPos();
        EXPECT_LE(pos, length); // a position past the length would show as 0
        EXPECT_GE(pos, length - 50);
        // EXPECT_TRUE on the comparison keeps a mismatch from printing the sample vectors.
        EXPECT_TRUE(rawSamples(out("first.raw")) == ref.samples);

        // Upper-case extension: still a WAV file.
        playInto(out("again.WAV"), true);
        EXPECT_TRUE(wavSamples(out("again.WAV"), ref) == ref.samples);

        lib.Close();
        EXPECT_EQ(lib.LastError(), 0);
        EXPECT_EQ(lib.GetPlayerMode(), 0);
    }
}

TEST_F(ContractClientTest, StreamsThroughTheCallbacksRestartToTheSameSamples)
{
    for (const char *name : {"decoder/mono-22k-layer2.mp2", "mpeg/mpeg25-cbr-8k-mono.mp3"}) {
        for (bool nonseekable : {false, true}) {
            SCOPED_TRACE(std::string(name) + (nonseekable ? " non-seekable" : " seekable"));
            const Reference ref = decodeWithLibmpg123(kFixtures + name);
            // The library holds a pointer to this object through the callbacks, so Close comes
            // before the end of the loop body.
            MemoryStream stream{bytesOf(kFixtures + name), nonseekable};
            lib.Open(nullptr, 1, &MemoryStream::open, &MemoryStream::close, &MemoryStream::restart,
                     &MemoryStream::read, &MemoryStream::seek, &MemoryStream::size, &stream);
            ASSERT_EQ(lib.LastError(), 0);
            playInto(out("first.raw"), false);
            EXPECT_TRUE(rawSamples(out("first.raw")) == ref.samples);
            // The second start must go back to the first byte, by whichever callback suits the
            // stream, to give the same samples.
            playInto(out("again.raw"), true);
            EXPECT_TRUE(rawSamples(out("again.raw")) == ref.samples);
            lib.Close();
        }
    }
}

} // namespace
