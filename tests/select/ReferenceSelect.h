/*
 * Decides for each entry of a list whether a group selection picks it. In duplicate mode, select
 * walks the list once and keeps two growing records, one of song names and one of file names,
 * against which later entries are compared; otherwise it applies the name masks and then the tag
 * rules. The small text helpers repeat the trimming, lower-casing and cleaning here without
 * calling SelectText, so the engine's text code is checked as well.
 */
#pragma once

// Group selection written straight from its rule, one entry after the other, comparing each name
// with every recorded one: slow, plain, the yardstick for the engine in tests and benchmarks.

#include "select/GroupSelectOptions.h"
#include "select/GroupSelector.h"
#include "select/MaskRules.h"

#include <QString>

#include <functional>
#include <vector>

namespace reference {

// Strips codes up to 32, control characters included. QString::trimmed goes by Unicode white space
// instead and would give other results. A text of blanks alone becomes empty.
inline QString trim(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// Changes A to Z and nothing else, so "École" keeps its É; QString::toLower would change that too.
inline QString lower(QString s)
{
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

// With both flags set, "a-1 b" becomes "ab". Each pass removes one character wherever it occurs,
// so the order of the codes has no effect.
inline QString clean(QString s, bool specials, bool digits)
{
    static const int codes[] = {32, 45, 46, 58,  59,  95, 35, 43, 42, 126, 39, 44, 92, 47, 63, 40,
                                41, 93, 91, 123, 125, 61, 38, 37, 36, 167, 34, 33, 60, 62, 124};
    if (specials)
        for (int c : codes)
            s.remove(QChar(c));
    if (digits)
        for (char c = '0'; c <= '9'; ++c)
            s.remove(QChar(c));
    return s;
}

// Without a slash, lastIndexOf gives -1 and the cut starts at 0, which keeps the whole text. A
// path that ends in a slash gives an empty name.
inline QString lastComponent(const QString &s)
{
    return s.mid(s.lastIndexOf(u'/') + 1);
}

// The emptiness checks matter because contains is true for an empty argument; one empty name would
// otherwise match all others.
inline bool matches(const QString &a, const QString &b, bool whole)
{
    if (whole)
        return a == b;
    return !a.isEmpty() && !b.isEmpty() && (a.contains(b) || b.contains(a));
}

// Expects a trimmed mask, since a mask of blanks is not empty yet.
inline bool isNone(const QString &m)
{
    return m.isEmpty() || lower(m) == QLatin1String("<none>");
}

// The mask is trimmed before the special words are tested, so " * " still lets everything through.
inline bool nameMaskPasses(QString m, bool caseSensitive, const QString &text)
{
    m = trim(m);
    if (!caseSensitive)
        m = lower(m);
    if (m == QLatin1String("*"))
        return true;
    QString t = trim(text);
    if (!caseSensitive)
        t = lower(t);
    if (isNone(m))
        return t.isEmpty();
    return t.contains(m);
}

inline bool textTagPasses(const QString &combo, const QString &field)
{
    const QString k = trim(combo);
    if (k == QLatin1String("*"))
        return true;
    if (isNone(k))
        return field.isEmpty() || field == QLatin1String("[notag]") ||
               field == QLatin1String("[no tag]");
    return lower(field).contains(lower(combo));
}

inline bool tagPasses(const GroupSelectOptions &o, const TagFields &t)
{
    using Mode = GroupSelectOptions::Id3Mode;
    // A file whose tag data is not valid fails both WithTag and WithoutTag, so these two modes do
    // not split the list completely.
    switch (o.id3) {
    case Mode::Ignore:
        return true;
    case Mode::WithTag:
        return t.valid && t.hasTag;
    case Mode::WithoutTag:
        return t.valid && !t.hasTag;
    case Mode::Filter:
        break;
    }
    if (!t.valid || !t.hasTag)
        return false;
    if (!textTagPasses(o.tagArtist, t.artist) || !textTagPasses(o.tagTitle, t.title) ||
        !textTagPasses(o.tagAlbum, t.album) || !textTagPasses(o.tagYear, t.year))
        return false;
    const QString track = trim(o.tagTrack);
    if (track != QLatin1String("*")) {
        bool ok = false;
        const int k = track.toInt(&ok);
        if (!ok || k != t.track)
            return false;
    }
    if (trim(o.tagGenre) != QLatin1String("*") && !lower(t.genre).contains(lower(o.tagGenre)))
        return false;
    return textTagPasses(o.tagComment, t.comment);
}

// The selection after the run. tags reads an entry's file (ID3 modes only).
inline std::vector<char> select(std::vector<GroupEntry> list, const GroupSelectOptions &o,
                                const std::function<TagFields(const QString &)> &tags = {})
{
    std::vector<char> selected(list.size());
    // Fixes the starting selection before the first entry is judged; the loop below reads it to
    // skip entries.
    for (std::size_t i = 0; i < list.size(); ++i)
        selected[i] = o.clearSelection ? 0 : list[i].selected;
    std::vector<QString> songs, files;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A selected entry is neither judged nor recorded, so a later copy of it does not count as
        // a duplicate on its account.
        if (selected[i])
            continue;
        const GroupEntry &e = list[i];
        bool verdict = true;
        if (o.duplicates) {
            if (o.dupSongname) {
                QString n = trim(e.songName);
                if (!o.dupCaseSensitive)
                    n = lower(n);
                n = clean(n, o.dupIgnoreSpecials, o.dupIgnoreNrs);
                bool found = false;
                for (const QString &r : songs)
                    if (matches(n, r, o.dupWholeSongname)) {
                        found = true;
                        break;
                    }
                // When the song check is off, the verdict stays true and the file name decides
                // alone.
                verdict = found;
                // Recorded after the search, so that an entry cannot match itself.
                songs.push_back(n);
            }
            if (o.dupFilename) {
                const QString p = clean(lower(lastComponent(trim(e.fileName))), o.dupIgnoreSpecials,
                                        o.dupIgnoreNrs);
                // A failed song check saves the search, but the file name is still recorded below
                // for the entries that follow.
                if (verdict) {
                    bool found = false;
                    // Recorded names are already cut and lower-cased, so doing it again leaves
                    // them as they are.
                    for (const QString &r : files)
                        if (matches(p, lower(lastComponent(r)), o.dupWholeFilename)) {
                            found = true;
                            break;
                        }
                    verdict = found;
                }
                files.push_back(p);
            }
        } else {
            verdict = nameMaskPasses(o.songnameMask, o.songnameCaseSensitive, e.songName);
            if (verdict)
                verdict = nameMaskPasses(o.filenameMask, o.filenameCaseSensitive, e.fileName);
            if (o.id3 != GroupSelectOptions::Id3Mode::Ignore) {
                // The file is read even when a mask has already rejected the entry. An empty tags
                // function would throw std::bad_function_call here.
                const TagFields t = tags(e.fileName);
                if (verdict)
                    verdict = tagPasses(o, t);
            }
        }
        if (verdict)
            selected[i] = 1;
    }
    return selected;
}

} // namespace reference
