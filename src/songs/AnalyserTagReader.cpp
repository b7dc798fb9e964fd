/*
 * Reading a tag points the shared analyser at that file and does not restore the previous one.
 */
#include "songs/AnalyserTagReader.h"

#include "mpeg/MPEGAudio.h"

std::optional<SongTag> AnalyserTagReader::readTag(const QString &fileName)
{
    m_analyser.SetFileName(fileName);
    if (!m_analyser.IsValid() || !m_analyser.HasTag())
        return std::nullopt;
    return SongTag{m_analyser.GetArtist(), m_analyser.GetTitle()};
}

CodePage AnalyserTagReader::codePage() const
{
    // Asked afresh on each call; no copy is kept here.
    return m_analyser.GetCodePage();
}
