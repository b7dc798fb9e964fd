#pragma once

#include <cstdint>
#include <optional>

namespace mpegdll {

// Tells whether a file's Xing/Info header can be trusted for its length, so that opening it
// needs no scan of every frame: the header must give the stream's byte count and the file must
// hold exactly that many bytes of audio (plus room for an ID3v1 tag). A truncated file, or one
// with more frames stitched on, fails the check and is scanned instead.
class XingProbe
{
public:
    static bool lengthTrustworthy(const char *path);

    // The byte count of the Xing/Info header in the frame at the start of data, if it has one.
    static std::optional<uint32_t> headerBytes(const unsigned char *frame, size_t size);
};

} // namespace mpegdll
