#pragma once

#include <optional>

// Where the level meter's peaks come from. Peaks are absolute sample values in the signed 16-bit
// range (0 to 32768), one per channel.
class PeakSource
{
public:
    struct Peaks
    {
        int left = 0;
        int right = 0;
        int channels = 2; // 1: only left is meaningful
    };

    virtual ~PeakSource() = default;
    // The current peaks, or nullopt when the source cannot answer.
    virtual std::optional<Peaks> read() = 0;
};
