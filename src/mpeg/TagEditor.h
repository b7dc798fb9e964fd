#pragma once

#include "base/CodePage.h"

#include <QList>
#include <QString>

#include <optional>

class Prompts;
class TMPEGAudio;

// The rules of the ID3 tag editor without its widgets: the defaults for a file without tag, the
// genre list, what the edit boxes are filled with, and what Save does to the file. The analyser
// and the prompts are the caller's and must outlive this object.
class TagEditor
{
public:
    static const QString UnknownGenre; // "<Unknown>", the first entry of the genre list
    static constexpr int NoGenre = 255;

    struct GenreEntry
    {
        QString name;
        int number = NoGenre;
    };
    // "<Unknown>" (255), then the genre table's names sorted without regard to letter case.
    static QList<GenreEntry> genreList();

    struct Names
    {
        QString artist;
        QString title;
    };
    // "Artist - Title": the text up to and including the first "-", trimmed, without that "-"
    // (so "Artist - Title" gives "Artist " with its blank), and the rest, trimmed, one leading
    // "-" dropped and trimmed again. Without "-": no artist, the whole name as title. Both are cut
    // to the tag's 30 characters.
    static Names defaultsFromSongName(const QString &songName);

    // What the edit boxes and the genre list hold.
    struct Fields
    {
        QString artist;
        QString title;
        QString album;
        QString year;
        QString track;
        QString comment;
        int genre = NoGenre;      // a genre number of the list; 255 shows "<Unknown>"
        bool genreChosen = false; // the user picked a genre (or cleared) since the last fill
    };

    // Whether a text can be written to a tag field as it stands: every character has a byte in
    // the tag's code page and there are at most capacity of them.
    static bool fits(const QString &text, int capacity, const CodePage &page);
    // Whether a comment written beside this track number reads back as the same text: the
    // track shares the comment's last byte.
    static bool commentReadsBack(const QString &comment, quint8 track, const CodePage &page);
    // The Track box as a number: nothing when the text is not an integer.
    static std::optional<qint64> trackNumber(const QString &text);
    // Blanks (U+0020) cut off both ends.
    static QString trimBlanks(const QString &text);

    TagEditor(TMPEGAudio &audio, Prompts &prompts);

    // Takes the defaults for a file without tag from the song name, or from the ID3v2 tag the
    // analyser read for such a file (each name it holds replaces the song name's part). The
    // editor itself only ever edits the ID3v1 tag.
    void setSongName(const QString &songName);
    // The edit boxes' contents for what the analyser holds now.
    Fields fill() const;

    enum class SaveResult {
        Kept,   // nothing written; the edits stay
        Refill, // the dialog shows the analyser's values again
        Done,   // written or removed: the dialog closes with OK
    };
    SaveResult save(const Fields &edits);

    static const QString MessageTitle;

private:
    SaveResult removeTag(const QString &file);
    SaveResult writeTag(const QString &file, const Fields &edits);

    TMPEGAudio &m_audio;
    Prompts &m_prompts;
};
