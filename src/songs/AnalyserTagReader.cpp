#include "songs/AnalyserTagReader.h"

#include "mpeg/MPEGAudio.h"
#include "mpeg/NamingTag.h"

std::optional<SongTag> AnalyserTagReader::readTag(const QString &fileName)
{
    prepare(m_analyser, m_use);
    m_analyser.SetFileName(fileName);
    return tagOf(m_analyser, m_use);
}

CodePage AnalyserTagReader::codePage() const
{
    return m_analyser.GetCodePage();
}

void AnalyserTagReader::prepare(TMPEGAudio &analyser, ID3v2Use use)
{
    analyser.SetReadID3v2(use);
}

std::optional<SongTag> AnalyserTagReader::tagOf(const TMPEGAudio &analyser, ID3v2Use use)
{
    NamingTag tag = NamingTag::of(analyser, use);
    if (tag.source == NamingTag::Source::None)
        return std::nullopt;
    return SongTag{std::move(tag.artist), std::move(tag.title)};
}
