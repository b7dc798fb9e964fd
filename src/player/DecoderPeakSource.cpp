#include "player/DecoderPeakSource.h"

bool DecoderPeakSource::open(const QString &libraryFile)
{
    m_getOutputPeak = nullptr;
    m_library.setFileName(libraryFile);
    if (!m_library.load())
        return false;
    m_getOutputPeak = reinterpret_cast<GetOutputPeak>(m_library.resolve("GetOutputPeak"));
    return m_getOutputPeak != nullptr;
}

std::optional<PeakSource::Peaks> DecoderPeakSource::read()
{
    if (!m_getOutputPeak)
        return std::nullopt;
    std::int32_t left = 0, right = 0;
    if (m_getOutputPeak(&left, &right) != 0)
        return std::nullopt;
    // A mono stream reports the same value twice: both bars move, as on a stereo output line.
    return Peaks{int(left), int(right), 2};
}
