#pragma once

#include "base/CodePage.h"
#include "base/EventPump.h"
#include "base/ID3v2Use.h"
#include "settings/Protection.h"
#include "songs/SongListModel.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QStringList>

#include <functional>

// Name parts of a song's tag, as the analyser read them.
struct SongTag
{
    QString artist;
    QString title;
};

// Reads the tag of one song file for naming; nullopt when the file is no valid MPEG audio or no
// tag names it. The main window's shared analyser stands behind it.
class SongTagReader
{
public:
    virtual ~SongTagReader() = default;
    virtual std::optional<SongTag> readTag(const QString &fileName) = 0;
    // The ID3v1 code page setting the tags are read with.
    virtual CodePage codePage() const { return {}; }
    // When the ID3v2 tag names a song ("[Linux] id3v2").
    virtual ID3v2Use id3v2Use() const { return ID3v2Use::Never; }
};

// The enabled state the list-change rule gives the player buttons.
struct PlayerButtons
{
    bool play = false;
    bool back = false;
    bool next = false;
    bool operator==(const PlayerButtons &) const = default;
};

// The two song lists of the main window with their selections, the current song and the play
// history: the available songs list (many entries selectable) and the play list (at most one).
class SongLists : public QObject
{
    Q_OBJECT

public:
    enum class Target { Available, PlayList };

    explicit SongLists(QObject *parent = nullptr);

    SongListModel &available() { return m_available; }
    SongListModel &playList() { return m_playList; }
    const SongListModel &available() const { return m_available; }
    const SongListModel &playList() const { return m_playList; }
    QItemSelectionModel &availableSelection() { return m_availableSelection; }
    QItemSelectionModel &playListSelection() { return m_playListSelection; }

    // Collaborators; any may be unset (no tags read, no pumping, nothing protected).
    void setTagReader(SongTagReader *reader) { m_tagReader = reader; }
    SongTagReader *tagReader() const { return m_tagReader; }
    void setEventPump(EventPump *pump);
    // Asked before a protected action runs; false refuses it (the callee has told the user).
    void setProtectionCheck(std::function<bool(Protection::Action)> check)
    {
        m_allowed = std::move(check);
    }
    // Stops the player; run before the current song's entry is deleted.
    void setStopPlayer(std::function<void()> stop) { m_stopPlayer = std::move(stop); }

    // The song name rule on its own: tag artist/title, else the given name, else the file name
    // without its extension.
    static QString songNameFor(const QString &fileName, const QString &givenName,
                               const std::optional<SongTag> &tag);

    // Makes an entry from a file: appended to the available songs list, or put at the top of the
    // play list. Returns its id, or NoSong when the file is not a song file. Runs pending events
    // afterwards, so the entry may be gone again when this returns: check rowOf() before use.
    SongId addSongEntry(Target target, const QString &fileName, const QString &givenName,
                        bool readTag);
    // The same for a file the caller has just found to be a regular file under exactly this
    // name, with no events run since: the check is not made a second time.
    SongId addCheckedSongEntry(Target target, const QString &fileName, const QString &givenName,
                               bool readTag);

    // The play list's selected entry (NoSong when none).
    SongId selectedInPlayList() const;
    int selectedPlayListRow() const;
    void selectInPlayList(int row);
    QList<int> selectedAvailableRows() const; // ascending

    SongId currentSong() const { return m_current; }
    // Row of the current song in the play list, -1 when there is none.
    int currentSongRow() const { return m_playList.rowOf(m_current); }
    void setCurrentSong(SongId id) { m_current = id; }

    QStringList &history() { return m_history; }
    const QStringList &history() const { return m_history; }

    // Sorts the available songs list ascending by the column, locale-aware and case-sensitive;
    // entries with equal keys keep their order; selections stay with their entries.
    void sortAvailable(int column);
    // The column the available songs are sorted by, -1 once their order may have changed since
    // (entries added, moved or loaded; taking entries out keeps the order).
    int availableSortColumn() const { return m_sortColumn; }

    // Drag and drop between and within the lists. targetRow is the row under the drop point, or
    // -1 when the point is on no entry. Returns the row to scroll into view in the target list
    // (-1 for none).
    int dropOnAvailable(SongListModel *source, int targetRow);
    int dropOnPlayList(SongListModel *source, int targetRow);

    // Removes the play list's selected entry (stopping the player first when it is the current
    // song); the next entry, else the previous one, becomes selected. Checks "RemoveSel". The
    // list-change rule runs afterwards on every path.
    void removeSelectedFromPlayList();
    // Empties the play list, stopping the player first when there is a current song. The
    // protection check and the confirmation are the caller's.
    void removeAllFromPlayList();

    // The list-change rule.
    PlayerButtons playerButtons() const;

    // Commits rows appended in a block, so views and selections see them.
    void flush();

Q_SIGNALS:
    // Either list or its selection changed: the list-change rule must run.
    void listChanged();
    // A command asks the view to show this row of the play list (-1: nothing).
    void scrollPlayListTo(int row);
    // After every sort of the available songs, and when their order is no longer sorted.
    void availableSortChanged();

private:
    bool allowed(Protection::Action action) const { return !m_allowed || m_allowed(action); }
    void moveSelectedAvailable(int targetRow);
    void movePlayListEntry(int targetRow);
    void copySelectedToPlayList(int targetRow, int &resultRow);
    void stopCurrentSong();

    SongListModel m_available;
    SongListModel m_playList;
    QItemSelectionModel m_availableSelection;
    QItemSelectionModel m_playListSelection;
    SongId m_current = NoSong;
    int m_sortColumn = -1;
    bool m_sorting = false;
    QStringList m_history;
    SongTagReader *m_tagReader = nullptr;
    std::function<bool(Protection::Action)> m_allowed;
    std::function<void()> m_stopPlayer;
    EventPump *m_pump = nullptr;
    // Last: removed before the lists it flushes are destroyed.
    EventPump::Hook m_pumpHook;
};
