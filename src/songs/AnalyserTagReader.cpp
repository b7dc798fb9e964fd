/*
 * Points the shared analyser at a file, then derives artist and title from what it holds, so the
 * file name must be set before tagOf runs, and a call displaces the analyser's previous file.
 */
#include "songs/AnalyserTagReader.h"

#include "mpeg/MPEGAudio.h"
#include "mpeg/NamingTag.h"

std::optional<SongTag> AnalyserTagReader::readTag(const QString &fileName)
{
    m_analyser.SetFileName(fileName);
    return tagOf(m_analyser, m_analyser.ReadID3v2());
}

CodePage AnalyserTagReader::codePage() const
{
    return m_analyser.GetCodePage();
}

ID3v2Use AnalyserTagReader::id3v2Use() const
{
    return m_analyser.ReadID3v2();
}

std::optional<SongTag> AnalyserTagReader::tagOf(const TMPEGAudio &analyser, ID3v2Use use)
{
    NamingTag tag = NamingTag::of(analyser, use);
    if (tag.source == NamingTag::Source::None)
        return std::nullopt;
    return SongTag{std::move(tag.artist), std::move(tag.title)};
}
