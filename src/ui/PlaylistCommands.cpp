/*
 * Carries out the opening, adding and saving of songs and playlists. A button command asks
 * m_protection first, then shows a dialog, and then passes the chosen names to the reader, the
 * walker or the writer. Dropped and forwarded paths show no file dialog: itemsIn sorts them by
 * kind and readItems reads them. Entries bound for the play list are read into a scratch SongLists
 * first and inserted as one block. m_lastPlaylist is shared with the reader and decides where the
 * next file dialog starts. Other commands can run through the event pump in the middle of one, so
 * rows and counts are taken after the reading.
 */
#include "ui/PlaylistCommands.h"
#include "base/FileNames.h"

#include "base/BusyCursor.h"
#include "base/EventPump.h"
#include "base/ProgressGauge.h"
#include "base/Prompts.h"
#include "settings/Protection.h"
#include "settings/SettingsFile.h"
#include "songs/PlaylistWriter.h"
#include "songs/SongLists.h"
#include "ui/AddDirForm.h"
#include "ui/InputBlocker.h"
#include "ui/SaveHtmlForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

} // namespace

// No event pump is set here: m_pump stays null until setEventPump is called, so the code below
// tests it before calling it.
PlaylistCommands::PlaylistCommands(SongLists &lists, Prompts &prompts, Protection &protection,
                                   ProgressGauge &gauge, const Settings &settings,
                                   QString &lastPlaylist, QWidget *window)
    : m_lists(lists), m_prompts(prompts), m_protection(protection), m_gauge(gauge),
      m_settings(settings), m_lastPlaylist(lastPlaylist), m_window(window),
      m_reader(lists, prompts, lastPlaylist), m_walker(lists)
{
    m_reader.setGauge(&m_gauge);
    m_walker.setPrompts(&m_prompts);
    setProgramFolder(QCoreApplication::applicationDirPath());
}

void PlaylistCommands::setProgramFolder(const QString &folder)
{
    m_programFolder = FileNames::withTrailingSlash(folder);
}

// Reaches the two long-lived helpers only; readItems makes its own reader and walker and gives
// them m_pump at each call.
void PlaylistCommands::setEventPump(EventPump *pump)
{
    m_pump = pump;
    m_reader.setEventPump(pump);
    m_walker.setEventPump(pump);
}

// Chosen by position: ButtonOpen_OnClick preselects index 2. Qt filters by the patterns in the
// round brackets, while those in square brackets are just part of the label.
const QStringList &PlaylistCommands::openFilters()
{
    static const QStringList filters{
        QStringLiteral("playlist [*.m3u] (*.m3u)"),
        QStringLiteral("playlist [*.pls] (*.pls)"),
        QStringLiteral("all supported [*.m3u;*.pls] (*.m3u *.pls)"),
        QStringLiteral("all [*.*] (*)"),
    };
    return filters;
}

// ButtonAdd_OnClick preselects index 3, so a new filter put in before it shifts that choice.
const QStringList &PlaylistCommands::addFilters()
{
    static const QStringList filters{
        QStringLiteral("mpeg layer I, II or III [*.mp*] (*.mp*)"),
        QStringLiteral("playlist [*.m3u] (*.m3u)"),
        QStringLiteral("playlist [*.pls] (*.pls)"),
        QStringLiteral("all supported [*.mp*;*.m3u;*.pls] (*.mp* *.m3u *.pls)"),
        QStringLiteral("all [*.*] (*)"),
    };
    return filters;
}

// The order must match the cases of SaveDialog_OnTypeChange, which gets the position in this list.
const QStringList &PlaylistCommands::saveFilters()
{
    static const QStringList filters{
        QStringLiteral("playlist [*.m3u] (*.m3u)"),
        QStringLiteral("playlist [*.pls] (*.pls)"),
        QStringLiteral("textfile [*.txt] (*.txt)"),
        QStringLiteral("html-document [*.htm;*.html] (*.htm *.html)"),
        QStringLiteral("all supported [*.m3u;*.pls;*.txt;*.htm;*.html] "
                       "(*.m3u *.pls *.txt *.htm *.html)"),
        QStringLiteral("all [*.*] (*)"),
    };
    return filters;
}

// The dot is part of the extension: ".MP3" is lowered and found, "mp3" and an empty string are
// not.
bool PlaylistCommands::isSongExtension(const QString &ext)
{
    static const QStringList songs{QStringLiteral(".mp1"), QStringLiteral(".mp2"),
                                   QStringLiteral(".mp3"), QStringLiteral(".mp4"),
                                   QStringLiteral(".mpg"), QStringLiteral(".mpeg")};
    return songs.contains(ext.toLower());
}

QString PlaylistCommands::SaveDialog_OnTypeChange(int filterIndex)
{
    // The type's own extension; "all supported" writes a playlist, "all" keeps the name as typed
    // (a name without an extension is a text list).
    switch (filterIndex) {
    case 0:
        return QStringLiteral("m3u");
    case 1:
        return QStringLiteral("pls");
    case 2:
        return QStringLiteral("txt");
    case 3:
        return QStringLiteral("htm");
    case 4:
        return QStringLiteral("m3u");
    // Also taken for -1, which QStringList::indexOf gives for a filter that is not in the list.
    default:
        return {};
    }
}

// For an existing "/music/old.m3u" this gives "/music" and "old.m3u", or just "old" without
// keepExtension. An empty last playlist, or one that is no longer a file, gives the program folder
// and no name.
void PlaylistCommands::startAt(QString &directory, QString &fileName, bool keepExtension) const
{
    const QFileInfo last(m_lastPlaylist);
    if (!m_lastPlaylist.isEmpty() && last.isFile()) {
        directory = last.absolutePath();
        fileName =
            keepExtension ? last.fileName() : FileNames::baseNameWithoutExtension(last.fileName());
    } else {
        directory = m_programFolder;
        fileName.clear();
    }
}

PlaylistReader::Result PlaylistCommands::ReadPlaylist(const QString &fileName, bool clearFirst)
{
    // m_reader outlives the single command, so it is told the current setting before each read.
    m_reader.setUseId3Tags(m_settings.useId3Tags);
    return m_reader.ReadPlaylist(fileName, clearFirst);
}

void PlaylistCommands::ButtonOpen_OnClick()
{
    if (!m_protection.check(Protection::Action::OpenPlaylistfile))
        return;
    Prompts::FileRequest request;
    request.mode = Prompts::FileRequest::Mode::Open;
    request.title = QStringLiteral("Open...");
    request.filters = openFilters();
    request.filterIndex = 2;
    startAt(request.directory, request.fileName, true);
    const auto answer = m_prompts.file(request);
    if (!answer || answer->files.isEmpty())
        return;
    // repaint draws at once instead of waiting for the event loop, so the window is redrawn before
    // the read starts. m_window is a QPointer and turns null when the window is destroyed.
    if (m_window)
        m_window->repaint();
    ReadPlaylist(QFileInfo(answer->files.first()).absoluteFilePath(), true);
}

void PlaylistCommands::ButtonAdd_OnClick()
{
    if (!m_protection.check(Protection::Action::OpenPlaylistfile))
        return;
    Prompts::FileRequest request;
    request.mode = Prompts::FileRequest::Mode::Open;
    request.title = QStringLiteral("Add...");
    request.filters = addFilters();
    request.filterIndex = 3;
    // Only the folder is wanted: the Add dialog opens without a name filled in.
    QString ignored;
    startAt(request.directory, ignored, false);
    const auto answer = m_prompts.file(request);
    if (!answer || answer->files.isEmpty())
        return;
    if (m_window)
        m_window->repaint();
    const QString name = QFileInfo(answer->files.first().trimmed()).absoluteFilePath();
    const QString ext = FileNames::extension(name);
    // Without an extension there is nothing to tell a song from a playlist, so the command ends
    // without a message.
    if (ext.isEmpty())
        return;
    if (isSongExtension(ext)) {
        // The tag is read here whatever the setting says.
        const SongId id = m_lists.addSongEntry(SongLists::Target::Available, name,
                                               FileNames::baseNameWithoutExtension(name), true);
        // Commands run inside the pump may have removed it again.
        const int row = m_lists.available().rowOf(id);
        if (row >= 0)
            Q_EMIT scrollAvailableTo(row);
        return;
    }
    // Whatever is not a song goes to the reader as a playlist, and false keeps the songs already
    // listed.
    ReadPlaylist(name, false);
}

void PlaylistCommands::ButtonAddDir_OnClick()
{
    if (!m_protection.check(Protection::Action::AddDir))
        return;
    TAddDirForm form(m_prompts, m_lastPlaylist, m_programFolder, m_settings.useId3Tags, m_window);
    if (form.exec() != QDialog::Accepted)
        return;
    const TAddDirForm::Request request = form.request();
    // Lives to the end of the function, so clearing, walking and sorting all run under it.
    BusyCursor busy;
    // Done only after the form was accepted, so cancelling leaves the list as it was.
    if (request.clearFirst)
        m_lists.available().clear();
    m_walker.AddDirectory(request.folder, request.mask, request.readTags, request.recursive);
    if (request.sortAfter)
        m_lists.sortAvailable(0);
}

// Keeps the order of the paths and drops those that are neither a folder nor a file, such as names
// that don't exist. For "a.mp3", "b.txt" and a folder "c" it gives a Song and a Folder, or the
// Song alone when folders is false.
PlaylistCommands::Items PlaylistCommands::itemsIn(const QStringList &paths, bool folders)
{
    Items items;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Tested before the extension, so a folder named "live.mp3" counts as a folder and not as
        // a song.
        if (info.isDir()) {
            if (folders)
                items.emplace_back(Kind::Folder, info.absoluteFilePath());
        } else if (info.isFile()) {
            const QString ext = FileNames::extension(path);
            if (isSongExtension(ext))
                items.emplace_back(Kind::Song, info.absoluteFilePath());
            else if (ext == QLatin1String(".m3u") || ext == QLatin1String(".pls"))
                items.emplace_back(Kind::Playlist, info.absoluteFilePath());
        }
    }
    return items;
}

// Fills the available list of into, which is m_lists for a drop on the available songs and a
// scratch object otherwise. It makes its own reader and walker because m_reader and m_walker are
// bound to m_lists.
bool PlaylistCommands::readItems(const Items &items, SongLists &into, QString &lastPlaylist,
                                 bool gauge)
{
    PlaylistReader reader(into, m_prompts, lastPlaylist);
    reader.setUseId3Tags(m_settings.useId3Tags);
    reader.setEventPump(m_pump);
    if (gauge)
        reader.setGauge(&m_gauge);
    DirectoryWalker walker(into);
    walker.setEventPump(m_pump);
    for (const auto &[kind, path] : items) {
        // Asked before each item. What was read until then stays in into; callers with a scratch
        // object throw it away on false.
        if (m_pump && m_pump->isEnding())
            return false;
        switch (kind) {
        case Kind::Folder:
            walker.AddDirectory(path, QStringLiteral("*.mp*"), m_settings.useId3Tags, true);
            break;
        case Kind::Playlist:
            // Never clears, or a playlist would wipe out what the items before it had added.
            reader.ReadPlaylist(path, false);
            break;
        case Kind::Song:
            // As in ButtonAdd_OnClick, the tag of a single song is read whatever the setting says;
            // folders and playlists follow the setting.
            into.addSongEntry(SongLists::Target::Available, path,
                              FileNames::baseNameWithoutExtension(path), true);
            break;
        }
    }
    return true;
}

// Carries over the song name and file name only, not the ids the entries have in scratch.
std::vector<SongListModel::NewEntry> PlaylistCommands::entriesOf(const SongLists &scratch)
{
    std::vector<SongListModel::NewEntry> entries;
    entries.reserve(std::size_t(scratch.available().count()));
    for (const SongEntry &e : scratch.available().entries())
        entries.push_back({e.songName, e.fileName});
    return entries;
}

void PlaylistCommands::addDropped(const QStringList &paths, bool toPlayList, int row)
{
    Items items = itemsIn(paths, true);
    if (items.empty())
        return;
    if (toPlayList) {
        if (!m_protection.check(Protection::Action::AddSel))
            return;
    } else {
        // has(true) looks for a folder among the items, has(false) for a song or playlist.
        const auto has = [&items](bool folder) {
            return std::any_of(items.begin(), items.end(), [folder](const auto &item) {
                return (item.first == Kind::Folder) == folder;
            });
        };
        // A permission is asked for only if the drop holds that kind, so dropping folders alone
        // doesn't ask for OpenPlaylistfile.
        const bool filesAllowed =
            !has(false) || m_protection.check(Protection::Action::OpenPlaylistfile);
        const bool foldersAllowed = !has(true) || m_protection.check(Protection::Action::AddDir);
        // A refusal takes out its own kind only: with AddDir refused, the songs and playlists of a
        // mixed drop are still read. If both are refused, the list is empty and nothing is read.
        std::erase_if(items, [&](const auto &item) {
            return item.first == Kind::Folder ? !foldersAllowed : !filesAllowed;
        });
    }

    BusyCursor busy;
    if (!toPlayList) {
        // The result isn't needed: the entries go straight into the real list, and those read
        // before the program began to end stay there.
        readItems(items, m_lists, m_lastPlaylist, true);
        return;
    }
    // The play list gets its entries in one block, made in lists of its own first: the walker
    // and the reader fill an available songs list.
    SongLists scratch;
    scratch.setTagReader(m_lists.tagReader());
    scratch.setEventPump(m_pump);
    // A copy that is not written back, so a drop on the play list leaves the start of the next
    // file dialog alone.
    QString scratchLast = m_lastPlaylist;
    if (!readItems(items, scratch, scratchLast, false) || scratch.available().isEmpty())
        return;
    SongListModel &playList = m_lists.playList();
    // Worked out after the reading, during which the pump may have changed the play list. With 5
    // rows, row 2 stays 2, while -1 or 9 becomes 5, the end.
    const int at = row < 0 || row > playList.count() ? playList.count() : row;
    playList.insert(at, entriesOf(scratch));
}

void PlaylistCommands::addForwarded(const QStringList &files, bool queue)
{
    const Items items = itemsIn(files, false);
    if (items.empty())
        return;
    // The two permissions stand apart: if one is refused, the other list still gets the files.
    // AddSel is not asked for unless queue is set.
    const bool add = m_protection.check(Protection::Action::OpenPlaylistfile);
    const bool toQueue = queue && m_protection.check(Protection::Action::AddSel);
    if (!add && !toQueue)
        return;

    BusyCursor busy;
    // Read once into lists of their own; both lists then get the same entries in one block.
    SongLists scratch;
    scratch.setTagReader(m_lists.tagReader());
    scratch.setEventPump(m_pump);
    QString scratchLast = m_lastPlaylist;
    // The gauge runs only when the available songs list is to be filled.
    if (!readItems(items, scratch, scratchLast, add) || scratch.available().isEmpty())
        return;
    const std::vector<SongListModel::NewEntry> entries = entriesOf(scratch);
    if (add) {
        m_lastPlaylist = scratchLast; // as Add: the last playlist read is the one to start at
        SongListModel &available = m_lists.available();
        // The count before the insert is the row of the first new entry: with 10 songs listed, the
        // view is scrolled to row 10.
        const int at = available.count();
        available.insert(at, entries);
        Q_EMIT scrollAvailableTo(at);
    }
    if (toQueue)
        m_lists.playList().insert(m_lists.playList().count(), entries);
}

void PlaylistCommands::showIoError(const QString &fileName, const QString &error)
{
    m_prompts.error(QStringLiteral("I/O-Error"),
                    QStringLiteral("%1:\n%2").arg(QDir::toNativeSeparators(fileName), error));
}

void PlaylistCommands::ButtonSave_OnClick()
{
    if (!m_protection.check(Protection::Action::SavePlaylistfile))
        return;
    Prompts::FileRequest request;
    request.mode = Prompts::FileRequest::Mode::Save;
    request.title = QStringLiteral("Save as file...");
    request.filters = saveFilters();
    // The name comes without its extension, so that the default suffix can supply the one of the
    // chosen type. A last playlist "mix.pls" gives the name "mix", filter 1 and the suffix "pls",
    // hence "mix.pls" again.
    startAt(request.directory, request.fileName, false);
    request.filterIndex = 0;
    if (!m_lastPlaylist.isEmpty() && QFileInfo(m_lastPlaylist).isFile() &&
        PlaylistWriter::formatFor(m_lastPlaylist) == PlaylistWriter::Format::PLS)
        request.filterIndex = 1;
    request.defaultSuffix = SaveDialog_OnTypeChange(request.filterIndex);
    request.suffixForType = &PlaylistCommands::SaveDialog_OnTypeChange;
    const auto answer = m_prompts.file(request);
    if (!answer || answer->files.isEmpty())
        return;
    const QString name = QFileInfo(answer->files.first()).absoluteFilePath();

    // Only a new name is asked about here; Qt's save dialog asks by itself before an existing file
    // is replaced.
    if (!QFileInfo::exists(name) &&
        m_prompts.message(Prompts::Icon::Question, request.title,
                          QStringLiteral("%1\nThis file does not exist.\nCreate the file?")
                              .arg(QDir::toNativeSeparators(name)),
                          Prompts::Yes | Prompts::No, Prompts::Yes) != Prompts::Yes)
        return;

    // The name decides the format, not the chosen file type: "x.pls" typed under the m3u type is
    // written as PLS.
    const PlaylistWriter::Format format = PlaylistWriter::formatFor(name);
    PlaylistWriter writer(format);
    if (format == PlaylistWriter::Format::HTML) {
        TSaveHtmlForm form(m_prompts, name, m_window);
        // The form comes before the writer opens the file, so cancelling here leaves an existing
        // file untouched.
        if (form.exec() != QDialog::Accepted)
            return;
        writer.setHtmlOptions(form.options());
    }
    writer.setPlayTimes(m_settings.useId3Tags, &m_prompts, m_pump);
    writer.setRelativeNames(m_settings.relativePlaylists);
    writer.setGauge(&m_gauge);

    // Declared outside the block because the block's end lifts the busy cursor and the input
    // blocker, which must be gone before the messages below wait for an answer.
    PlaylistWriter::Result result;
    {
        BusyCursor busy;
        if (m_window)
            m_window->repaint();
        // The file work runs beside the window while it stays painted: keys and clicks wait
        // until the save has ended, and the window is not closed under it.
        std::optional<InputBlocker> blocked;
        if (m_window)
            blocked.emplace(m_window);
        // The old value is kept and put back afterwards, so a save begun while user input was off
        // doesn't turn it on.
        const bool input = m_pump && m_pump->userInput();
        if (m_pump)
            m_pump->setUserInput(false);
        // A copy: the analyser's question can run other commands that change the list meanwhile.
        const std::vector<SongEntry> entries = m_lists.available().entries(m_pump);
        result = writer.write(name, entries);
        if (m_pump)
            m_pump->setUserInput(input);
    }
    // Text and HTML files never become the last playlist. An M3U or PLS file does even when the
    // writing or the commit failed, but not when it could not be opened or is not a regular file.
    if (result != PlaylistWriter::Result::OpenFailed &&
        result != PlaylistWriter::Result::NotRegularFile &&
        (format == PlaylistWriter::Format::M3U || format == PlaylistWriter::Format::PLS))
        m_lastPlaylist = QDir::cleanPath(name);
    switch (result) {
    case PlaylistWriter::Result::Written:
        break;
    case PlaylistWriter::Result::OpenFailed:
        m_prompts.error(QStringLiteral("Write-Error"),
                        QStringLiteral("Can't write the chosen file..."));
        break;
    case PlaylistWriter::Result::WriteFailed:
        // The one case that shows the writer's own error text; the other failures have fixed
        // wording.
        showIoError(name, writer.errorString());
        break;
    case PlaylistWriter::Result::NotRegularFile:
        m_prompts.error(QStringLiteral("Write-Error"),
                        QStringLiteral("Can't write the chosen file...\n%1 is not a regular file.")
                            .arg(QDir::toNativeSeparators(name)));
        break;
    case PlaylistWriter::Result::CommitFailed:
        m_prompts.error(QStringLiteral("Save-Error"),
                        QStringLiteral("Can't write into the chosen file..."));
        break;
    }
}
