#pragma once

#include "player/PeakSource.h"

#include <QLibrary>

#include <cstdint>

// Peaks of the samples the decoder library last handed to its output, through its optional
// export "GetOutputPeak". Used when no sound server can be reached.
class DecoderPeakSource : public PeakSource
{
public:
    // Binds the export of the library file (the same file the player loaded; the loader shares
    // the one mapping). False when the file cannot be loaded or lacks the export.
    bool open(const QString &libraryFile);
    std::optional<Peaks> read() override;

private:
    using GetOutputPeak = std::int32_t (*)(std::int32_t *, std::int32_t *);
    QLibrary m_library;
    GetOutputPeak m_getOutputPeak = nullptr;
};
