/*
 * Decides whether an MP3 file's Xing/Info header agrees with the file's size. lengthTrustworthy()
 * skips an ID3v2 tag, reads the start of the first frame and lets headerBytes() extract the byte
 * count, then compares that with what the file holds from there on. An unreadable file or a
 * missing header counts as a failed check.
 */
#include "decoder/XingProbe.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace mpegdll {

namespace {

// What may follow the audio bytes without breaking the header's length: an ID3v1 tag.
constexpr int64_t kTrailerSlack = 128;

uint32_t be32(const unsigned char *p)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would
    // shift into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct FileCloser
{
    void operator()(FILE *f) const { std::fclose(f); }
};

} // namespace

std::optional<uint32_t> XingProbe::headerBytes(const unsigned char *frame, size_t size)
{
    if (size < 4 || frame[0] != 0xff || (frame[1] & 0xe0) != 0xe0)
        return std::nullopt;
    const int version = (frame[1] >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const int layer = (frame[1] >> 1) & 3;   // 1: Layer III
    if (version == 1 || layer != 1)
        return std::nullopt;
    const bool mono = ((frame[3] >> 6) & 3) == 3;
    const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    // The tag follows the 4-byte frame header and the side information. In MPEG 1 stereo it starts
    // at 4 + 32 = 36, and its 16 bytes are name, flags, frame count and byte count, so the byte
    // count is at 48.
    const size_t at = 4 + sideInfo;
    if (size < at + 16)
        return std::nullopt;
    const unsigned char *tag = frame + at;
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0)
        return std::nullopt;
    const uint32_t flags = be32(tag + 4);
    if (!(flags & 1) || !(flags & 2)) // needs both the frame count and the byte count
        return std::nullopt;
    return be32(tag + 12);
}

bool XingProbe::lengthTrustworthy(const char *path)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    struct stat st
    {
    };
    if (fstat(fileno(file.get()), &st) != 0)
        return false;
    unsigned char head[10];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head)
        return false;
    int64_t audioStart = 0;
    if (std::memcmp(head, "ID3", 3) == 0) {
        // ID3v2: syncsafe size after a 10-byte header, plus a 10-byte footer when flagged.
        audioStart = 10 + (int64_t(head[6] & 0x7f) << 21 | int64_t(head[7] & 0x7f) << 14 |
                           int64_t(head[8] & 0x7f) << 7 | int64_t(head[9] & 0x7f));
        if (head[5] & 0x10)
            audioStart += 10;
    }
    std::vector<unsigned char> frame(256);
    // Seeking past the end can succeed; the read then gets nothing and headerBytes() rejects the
    // empty frame.
    if (std::fseek(file.get(), long(audioStart), SEEK_SET) != 0)
        return false;
    const size_t got = std::fread(frame.data(), 1, frame.size(), file.get());
    const auto bytes = headerBytes(frame.data(), got);
    if (!bytes)
        return false;
    // With audio from 267 and a count of 500000, a file of 500395 bytes leaves 128 and passes. One
    // byte more fails, and so does a truncated file, whose remainder is negative.
    const int64_t extra = int64_t(st.st_size) - audioStart - int64_t(*bytes);
    return extra >= 0 && extra <= kTrailerSlack;
}

} // namespace mpegdll
