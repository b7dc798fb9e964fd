#pragma once

#include "songs/SongLists.h"

class TMPEGAudio;

// Names songs from their tags through the main window's shared analyser: the ID3v1 tag, or the
// ID3v2 tag as the "[Linux] id3v2" rule says.
class AnalyserTagReader : public SongTagReader
{
public:
    explicit AnalyserTagReader(TMPEGAudio &analyser,
                               ID3v2Use use = ID3v2Use::WithoutID3v1)
        : m_analyser(analyser), m_use(use)
    {
    }
    std::optional<SongTag> readTag(const QString &fileName) override;
    CodePage codePage() const override;
    ID3v2Use id3v2Use() const override { return m_use; }
    void setID3v2Use(ID3v2Use use) { m_use = use; }

    // What the analyser must read for the rule, and the name parts of the file it has loaded
    // (nothing when no tag names it).
    static void prepare(TMPEGAudio &analyser, ID3v2Use use);
    static std::optional<SongTag> tagOf(const TMPEGAudio &analyser, ID3v2Use use);

private:
    TMPEGAudio &m_analyser;
    ID3v2Use m_use;
};
