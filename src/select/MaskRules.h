#pragma once

#include "select/GroupSelectOptions.h"

#include <QString>

// What the tests of the ID3 modes look at in one file, as the analyser read it.
struct TagFields
{
    bool valid = false;  // the validity test
    bool hasTag = false; // the tag test
    QString artist;      // GetArtist
    QString title;       // GetTitle
    QString album;
    QString year;
    QString comment;
    int track = 0;
    QString genre; // GenreText
};

// The tests of mask mode: the song-name and file-name masks, and the ID3 modes with their tag
// masks. Built once per run from the options (the masks prepared as the run prepares them), then
// used for every entry; it holds no other state, so threads may share one.
class MaskRules
{
public:
    explicit MaskRules(const GroupSelectOptions &options);

    // The two name masks.
    bool namesPass(const QString &songName, const QString &fileName) const;
    // The ID3 mode's test (always true in mode ignore).
    bool tagPasses(const TagFields &tag) const;

private:
    struct NameMask
    {
        QString mask;
        bool skip = false;      // exactly "*"
        bool wantEmpty = false; // "<none>" in any case, or empty
        bool caseSensitive = false;
        bool passes(const QString &text) const;
    };
    struct TextTagMask
    {
        QString needle; // the untrimmed text, lower-cased
        bool skip = false;
        bool wantEmpty = false;
        bool passes(const QString &field) const;
    };

    NameMask m_song;
    NameMask m_file;
    GroupSelectOptions::Id3Mode m_id3;
    TextTagMask m_artist, m_title, m_album, m_year, m_comment;
    bool m_trackSkip = false;
    bool m_trackValid = false;
    qlonglong m_track = 0;
    bool m_genreSkip = false;
    QString m_genre;
};
