#pragma once

#include "base/ID3v2Use.h"

#include <QString>

class TMPEGAudio;

// The tag of a loaded file that names its song, with the fields that tag gives: the ID3v1 tag,
// or by the rule of "[Linux] id3v2" the ID3v2 tag the analyser read (see ID3v2Use). A file that
// is not valid MPEG audio has none.
class NamingTag
{
public:
    enum class Source { None, ID3v1, ID3v2 };

    Source source = Source::None;
    QString artist; // as the tag holds them; the song name rule trims
    QString title;
    QString album;
    int track = 0; // 0 = none

    static NamingTag of(const TMPEGAudio &audio, ID3v2Use use);
};
