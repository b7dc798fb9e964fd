#pragma once

#include <QString>

class EventPump;
class PlsEntries;
class ProgressGauge;
class Prompts;
class SongLists;

// Reads plain M3U, extended M3U and PLS playlists into the available songs list. The kind is
// decided by the header lines met ("#EXTM3U", "[playlist]"), not by the extension. Every song
// goes through SongLists::addSongEntry, so only existing regular files become entries.
//
// Relative names are looked up in the current folder first, then in the playlist's folder. A
// name with backslashes that finds nothing as it stands is tried again with "/", so playlists
// written on Windows load. A "file:" URI with an empty host or "localhost" names the local file
// of its percent-decoded path; other URIs name nothing. PLS "File" and "Title" lines pair by
// their numbers, and a file without a title is named as a song line without one. The playlist
// itself must be a regular file: a FIFO or device is never opened, since opening it would block.
class PlaylistReader
{
public:
    enum class Result {
        NotFound,   // no such regular file; nothing said, nothing changed
        OpenFailed, // "Can't open the chosen Playlistfile..." was shown
        ReadFailed, // a read error ended the reading; the songs before it stay
        Stopped,    // the program is ending
        Done,
    };

    // lastPlaylist is the main window's "last playlist"; it gets the full name of every file
    // opened here. All references must outlive the reader.
    PlaylistReader(SongLists &lists, Prompts &prompts, QString &lastPlaylist);

    void setGauge(ProgressGauge *gauge) { m_gauge = gauge; }
    void setEventPump(EventPump *pump) { m_pump = pump; }
    // The setting "use ID3-Tag's": whether songs that carry an "#EXTINF:" title are named from
    // their tags all the same, and whether PLS files without a title are named from theirs.
    void setUseId3Tags(bool on) { m_useId3Tags = on; }

    // Reads one playlist file; with clearFirst the available songs list is emptied first.
    // Pending events run after every line; commands run there may change the lists freely.
    Result ReadPlaylist(const QString &fileName, bool clearFirst);

    // The "#EXTINF:" rule: the title of a line's text after "#EXTINF:" (already trimmed). When
    // the part before the first comma is an integer, the title is what follows that comma. So it
    // is after a length with a fraction ("2.5,Title"), and after a length followed by key="value"
    // attributes, whose values may hold commas ("-1 group=\"a,b\",Title"). Any other text is
    // the title as it stands.
    static QString extinfTitle(const QString &text);
    // An integer as #EXTINF lengths are written: optional sign, then decimal digits or "$" and
    // hexadecimal digits, within 32 bits.
    static bool isInteger(QStringView text);
    // Removes leading and trailing blanks and control characters.
    static QString trimBlanks(const QString &line);

private:
    // The full name of the song file a playlist line names, empty when there is none; checked
    // when it is the very name just found to be a regular file.
    struct FoundSong
    {
        QString name;
        bool checked = false;
    };
    FoundSong findSong(const QString &name, const QString &baseFolder) const;
    void setPercent(int percent);
    // Adds the PLS entries that are ready, with pending events between them (and after the last
    // one atEnd). False when the program is ending.
    bool addPlsEntries(PlsEntries &pls, bool atEnd);

    SongLists &m_lists;
    Prompts &m_prompts;
    QString &m_lastPlaylist;
    ProgressGauge *m_gauge = nullptr;
    EventPump *m_pump = nullptr;
    bool m_useId3Tags = true;
    int m_depth = 0; // nested reads (a command run from inside the pump)
    int m_percent = -1;
};
