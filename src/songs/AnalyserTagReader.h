#pragma once

#include "songs/SongLists.h"

class TMPEGAudio;

// Names songs from their ID3v1 tags through the main window's shared analyser.
class AnalyserTagReader : public SongTagReader
{
public:
    explicit AnalyserTagReader(TMPEGAudio &analyser) : m_analyser(analyser) {}
    std::optional<SongTag> readTag(const QString &fileName) override;
    CodePage codePage() const override;

private:
    TMPEGAudio &m_analyser;
};
