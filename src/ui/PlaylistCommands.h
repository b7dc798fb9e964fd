#pragma once

#include "songs/DirectoryWalker.h"
#include "songs/PlaylistReader.h"
#include "songs/SongListModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <utility>
#include <vector>

class EventPump;
class ProgressGauge;
class Prompts;
class Protection;
class QWidget;
class SongLists;
struct Settings;

// The main window's Open, Add, Add dir and Save commands on the available songs list. The main
// window owns one and forwards its handlers to it; it also reads the start-up playlist through
// ReadPlaylist. Everything it is given must outlive it; the settings are read at each command, so
// changes made by the settings dialog apply at once.
class PlaylistCommands : public QObject
{
    Q_OBJECT

public:
    PlaylistCommands(SongLists &lists, Prompts &prompts, Protection &protection,
                     ProgressGauge &gauge, const Settings &settings, QString &lastPlaylist,
                     QWidget *window = nullptr);

    // Ends in "/"; the file dialogs start here when there is no last playlist.
    void setProgramFolder(const QString &folder);
    void setEventPump(EventPump *pump);

    // Reads a playlist into the available songs list (appending unless clearFirst).
    PlaylistReader::Result ReadPlaylist(const QString &fileName, bool clearFirst);

    void ButtonOpen_OnClick();
    void ButtonAdd_OnClick();
    void ButtonAddDir_OnClick();
    void ButtonSave_OnClick();
    // The save dialog's default extension for the file type at filterIndex (0-based).
    static QString SaveDialog_OnTypeChange(int filterIndex);

    // Files, folders and playlists dropped from a file manager, in the order given: onto the
    // available songs list ("Open Playlistfile" for files and playlists, "Add dir" for folders)
    // or the play list ("AddSel"; the new entries go in before row, at the end for -1). Folders
    // are walked as Add dir does with its first mask, "*.mp*", and subfolders; other files than
    // songs and playlists are passed over.
    void addDropped(const QStringList &paths, bool toPlayList, int row = -1);
    // Files another copy of the program was started with: songs and playlists (read as Add
    // reads them) go to the end of the available songs list ("Open Playlistfile") and, when
    // queue is set, to the end of the play list too ("AddSel"). Anything but regular files of
    // those kinds is passed over.
    void addForwarded(const QStringList &files, bool queue);

    static const QStringList &openFilters();
    static const QStringList &addFilters();
    static const QStringList &saveFilters();
    static bool isSongExtension(const QString &ext); // ".mp3", in any case

Q_SIGNALS:
    // The available songs list should show this row (an entry Add just made).
    void scrollAvailableTo(int row);

private:
    enum class Kind { Song, Playlist, Folder };
    using Items = std::vector<std::pair<Kind, QString>>;
    // Songs, playlists and (when folders is set) folders among the paths, as absolute names.
    static Items itemsIn(const QStringList &paths, bool folders);
    // Reads the items into lists of their own; false when the program is ending.
    bool readItems(const Items &items, SongLists &into, QString &lastPlaylist, bool gauge);
    // The entries of scratch's available list, for an insert in one block.
    static std::vector<SongListModel::NewEntry> entriesOf(const SongLists &scratch);
    // The folder and name a file dialog starts with: the last playlist's when it exists.
    void startAt(QString &directory, QString &fileName, bool keepExtension) const;
    void showIoError(const QString &fileName, const QString &error);

    SongLists &m_lists;
    Prompts &m_prompts;
    Protection &m_protection;
    ProgressGauge &m_gauge;
    const Settings &m_settings;
    QString &m_lastPlaylist;
    QPointer<QWidget> m_window;
    QString m_programFolder;
    EventPump *m_pump = nullptr;
    PlaylistReader m_reader;
    DirectoryWalker m_walker;
};
