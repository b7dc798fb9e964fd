#pragma once

#include <QString>

// What the user chose in the dialog "Select group", with the dialog's defaults. Mask texts are the
// combo boxes' texts as typed (untrimmed); the rules trim them where they have to.
struct GroupSelectOptions
{
    enum class Id3Mode { Ignore, WithTag, WithoutTag, Filter };

    // Duplicate mode ("only select duplicates") and its options.
    bool duplicates = false;
    bool dupSongname = true;
    bool dupWholeSongname = false;
    bool dupCaseSensitive = false; // song names only
    bool dupFilename = true;
    bool dupWholeFilename = false;
    bool dupIgnoreSpecials = true;
    bool dupIgnoreNrs = false;

    bool clearSelection = true;

    // Mask mode.
    QString songnameMask = QStringLiteral("*");
    bool songnameCaseSensitive = false;
    QString filenameMask = QStringLiteral("*");
    bool filenameCaseSensitive = false;
    Id3Mode id3 = Id3Mode::Ignore;
    QString tagArtist = QStringLiteral("*");
    QString tagTitle = QStringLiteral("*");
    QString tagAlbum = QStringLiteral("*");
    QString tagYear = QStringLiteral("*");
    QString tagTrack = QStringLiteral("*");
    QString tagGenre = QStringLiteral("*");
    QString tagComment = QStringLiteral("*");

    // Duplicate mode with neither name to look at.
    bool nothingToLookFor() const { return duplicates && !dupSongname && !dupFilename; }
    // Whether a run opens the entries' files.
    bool readsTags() const { return !duplicates && id3 != Id3Mode::Ignore; }
};
