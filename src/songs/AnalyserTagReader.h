#pragma once

#include "songs/SongLists.h"

class TMPEGAudio;

// Names songs from their tags through the main window's shared analyser: the ID3v1 tag, or the
// ID3v2 tag as the analyser's ID3v2 rule ("[Linux] id3v2", TMPEGAudio::SetReadID3v2) says.
class AnalyserTagReader : public SongTagReader
{
public:
    explicit AnalyserTagReader(TMPEGAudio &analyser) : m_analyser(analyser) {}
    std::optional<SongTag> readTag(const QString &fileName) override;
    CodePage codePage() const override;
    ID3v2Use id3v2Use() const override;

    // The name parts of the file an analyser has loaded, by the rule; nothing when no tag
    // names it.
    static std::optional<SongTag> tagOf(const TMPEGAudio &analyser, ID3v2Use use);

private:
    TMPEGAudio &m_analyser;
};
