/*
 * Picks one tag as a whole by the caller's ID3v2 rule, so the fields of two tags are not mixed.
 */
#include "mpeg/NamingTag.h"

#include "mpeg/MPEGAudio.h"

NamingTag NamingTag::of(const TMPEGAudio &audio, ID3v2Use use)
{
    NamingTag tag;
    if (!audio.IsValid())
        return tag;
    const ID3v2Tag *v2 = use != ID3v2Use::Never && audio.ID3v2() ? &*audio.ID3v2() : nullptr;
    // An untitled ID3v2 tag cannot displace an ID3v1 tag, but is still taken where there is none.
    const bool v2First = v2 && use == ID3v2Use::Preferred && !v2->title.trimmed().isEmpty();
    if (audio.HasTag() && !v2First) {
        tag.source = Source::ID3v1;
        tag.artist = audio.GetArtist();
        tag.title = audio.GetTitle();
        tag.album = audio.Album();
        tag.track = audio.Track();
    } else if (v2) {
        tag.source = Source::ID3v2;
        tag.artist = v2->artist;
        tag.title = v2->title;
        tag.album = v2->album;
        tag.track = v2->track;
    }
    return tag;
}
