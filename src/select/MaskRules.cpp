/*
 * Decides whether an entry passes the name and tag masks of a group selection run. The constructor
 * settles the special cases of each option text as flags, and the tests look at those flags before
 * they compare text. Within a test, all masks have to pass. Text is matched by containment, with
 * both sides lower-cased for ASCII letters only, unless a name mask is case-sensitive.
 */
#include "select/MaskRules.h"

#include "base/IntegerText.h"
#include "select/SelectText.h"

namespace {

bool isNone(QStringView mask)
{
    return mask.isEmpty() || SelectText::asciiLower(mask) == QLatin1String("<none>");
}

} // namespace

MaskRules::MaskRules(const GroupSelectOptions &o) : m_id3(o.id3)
{
    // Without case sensitivity " Live " becomes "live" and is found in "Alive". A mask of spaces
    // trims to nothing and so asks for an empty name.
    const auto nameMask = [](const QString &text, bool caseSensitive) {
        NameMask m;
        const QStringView t = SelectText::trimmed(text);
        m.caseSensitive = caseSensitive;
        m.mask = caseSensitive ? t.toString() : SelectText::asciiLower(t);
        m.skip = m.mask == QLatin1String("*");
        m.wantEmpty = isNone(m.mask);
        return m;
    };
    m_song = nameMask(o.songnameMask, o.songnameCaseSensitive);
    m_file = nameMask(o.filenameMask, o.filenameCaseSensitive);

    // Trimming serves only the two flags. The needle keeps its spaces, so " live" is found in "Go
    // Live" but not in "Live".
    const auto textMask = [](const QString &text) {
        TextTagMask m;
        const QStringView k = SelectText::trimmed(text);
        m.skip = k == QLatin1String("*");
        m.wantEmpty = isNone(k);
        m.needle = SelectText::asciiLower(text);
        return m;
    };
    m_artist = textMask(o.tagArtist);
    m_title = textMask(o.tagTitle);
    m_album = textMask(o.tagAlbum);
    m_year = textMask(o.tagYear);
    m_comment = textMask(o.tagComment);

    const QStringView track = SelectText::trimmed(o.tagTrack);
    m_trackSkip = track == QLatin1String("*");
    // Text that is neither "*" nor a number leaves m_trackValid false, and then no track passes in
    // filter mode.
    if (const auto n = IntegerText::parse(track)) {
        m_trackValid = true;
        m_track = *n;
    }
    m_genreSkip = SelectText::trimmed(o.tagGenre) == QLatin1String("*");
    m_genre = SelectText::asciiLower(o.tagGenre);
}

bool MaskRules::NameMask::passes(const QString &text) const
{
    if (skip)
        return true;
    const QStringView t = SelectText::trimmed(text);
    if (wantEmpty)
        return t.isEmpty();
    if (caseSensitive)
        return t.contains(mask);
    return SelectText::asciiLower(t).contains(mask);
}

bool MaskRules::TextTagMask::passes(const QString &field) const
{
    if (skip)
        return true;
    // A field is what it shows: the text before its first NUL (a year is kept whole, and a
    // tagger writes four NUL bytes for none).
    const QStringView shown = QStringView(field).left(field.indexOf(QChar(0)));
    // The field is not trimmed and the placeholders must match in exact case, so a single space
    // does not count as empty.
    if (wantEmpty)
        return shown.isEmpty() || shown == QLatin1String("[notag]") ||
               shown == QLatin1String("[no tag]");
    return SelectText::asciiLower(shown).contains(needle);
}

bool MaskRules::namesPass(const QString &songName, const QString &fileName) const
{
    return m_song.passes(songName) && m_file.passes(fileName);
}

bool MaskRules::tagPasses(const TagFields &tag) const
{
    using Mode = GroupSelectOptions::Id3Mode;
    switch (m_id3) {
    case Mode::Ignore:
        return true;
    case Mode::WithTag:
        return tag.valid && tag.hasTag;
    case Mode::WithoutTag:
        // An invalid file fails here and in WithTag alike.
        return tag.valid && !tag.hasTag;
    case Mode::Filter:
        break;
    }
    if (!tag.valid || !tag.hasTag)
        return false;
    if (!m_artist.passes(tag.artist) || !m_title.passes(tag.title) || !m_album.passes(tag.album) ||
        !m_year.passes(tag.year))
        return false;
    if (!m_trackSkip && !(m_trackValid && m_track == tag.track))
        return false;
    // An empty genre mask is contained in every genre, so it passes them all.
    if (!m_genreSkip && !SelectText::asciiLower(tag.genre).contains(m_genre))
        return false;
    return m_comment.passes(tag.comment);
}
