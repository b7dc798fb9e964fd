/*
 * Hands files from drops, the command line and other copies to PlaylistCommands, and puts the
 * player on the session bus. The constructor installs the drop callbacks; the rest waits to be
 * called. The bus is reached in two steps: startMediaPlayerInterface starts a connector, and its
 * done signal leads to offerMediaPlayer, which creates m_mpris. Before that, and after a failed
 * registration, m_mpris is null and applyTagSettings does nothing.
 */
#include "ui/DesktopBridge.h"

#include "base/FileNames.h"
#include "base/ResolvePath.h"
#include "desktop/MprisService.h"
#include "desktop/SessionBusConnector.h"
#include "settings/SettingsFile.h"
#include "songs/SongLists.h"
#include "ui/MainFormControls.h"
#include "ui/PlaylistCommands.h"
#include "ui/SongListView.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

DesktopBridge::DesktopBridge(MainFormControls &c, SongLists &lists, PlaylistCommands &commands,
                             PlaybackController &playback, Protection &protection,
                             const Settings &settings, QObject *parent)
    : QObject(parent), m_c(c), m_lists(lists), m_commands(commands), m_playback(playback),
      m_protection(protection), m_settings(settings)
{
    acceptFileDrops();
}

// Defined here, where the headers make SessionBusConnector and MprisService complete; the
// unique_ptr members could not delete the types that are only declared in the header.
DesktopBridge::~DesktopBridge() = default;

void DesktopBridge::acceptFileDrops()
{
    // The callbacks capture this pointer and not the bridge, so they depend only on the commands
    // object staying alive.
    PlaylistCommands *commands = &m_commands;
    m_c.ListViewLeft->onFileDrop = [commands](const QStringList &paths, int) {
        commands->addDropped(paths, false);
    };
    m_c.ListViewRight->onFileDrop = [commands](const QStringList &paths, int row) {
        commands->addDropped(paths, true, row);
    };
}

QStringList DesktopBridge::filesToForward(const QStringList &arguments, int forwardFiles)
{
    // Any value but 1 and 2 means that nothing is handed over.
    if (forwardFiles != 1 && forwardFiles != 2)
        return {};
    // Each argument is a name of its own here; names relative to this copy's folder are made
    // whole, the running copy has another.
    QStringList files;
    for (const QString &arg : arguments)
        if (!arg.isEmpty())
            files << QFileInfo(arg).absoluteFilePath();
    return files;
}

void DesktopBridge::addForwardedFiles(const QStringList &files)
{
    const int forward = m_settings.forwardFiles;
    if (forward == 1 || forward == 2)
        m_commands.addForwarded(files, forward == 2);
}

void DesktopBridge::openStartFiles(const QStringList &arguments, const QString &programFolder,
                                   const QString &currentFolder)
{
    QString name;
    if (arguments.isEmpty()) {
        name = m_settings.autoopenPlaylist;
    } else {
        // Joined with blanks, so a path with blanks given without quotes is whole again.
        for (const QString &arg : arguments)
            name += QLatin1Char(' ') + arg;
    }
    // resolve() requires this argument; its result is not used here.
    QString rest;
    const bool isFile = ResolvePath::resolve(name, rest, programFolder) == ResolvePath::File;
    const bool isSong =
        isFile && PlaylistCommands::isSongExtension(FileNames::extension(name.trimmed()));
    // A file that is not a song is read as a playlist. Without arguments, an auto-open name that
    // is missing or is a song opens nothing.
    if (isFile && !isSong) {
        m_commands.ReadPlaylist(name.trimmed(), false);
    } else if (!arguments.isEmpty()) {
        // Songs opened from a file manager arrive as one argument each: add them as Add does,
        // when every argument names a file.
        const QDir current(currentFolder);
        // Relative names are taken from currentFolder, not from the process's own working
        // directory.
        QStringList files;
        for (const QString &arg : arguments)
            files << current.absoluteFilePath(arg);
        // For "a.mp3" and "b.mp3" the joined "a.mp3 b.mp3" is no file, but both arguments are, so
        // both are added. One missing file among them and none is added.
        const bool allFiles = std::all_of(files.cbegin(), files.cend(),
                                          [](const QString &f) { return QFileInfo(f).isFile(); });
        if (isSong || allFiles)
            m_commands.addForwarded(isSong ? QStringList{name.trimmed()} : files, false);
    }
    m_lists.flush();
}

void DesktopBridge::applyTagSettings()
{
    if (m_mpris)
        m_mpris->setTagReading(m_settings.id3CodePage, m_settings.id3v2);
}

void DesktopBridge::startMediaPlayerInterface(std::function<void()> raise)
{
    m_raise = std::move(raise);
    m_busConnector = std::make_unique<SessionBusConnector>();
    // Connected before start(), so that a done signal sent during start() is not missed.
    connect(m_busConnector.get(), &SessionBusConnector::done, this,
            &DesktopBridge::offerMediaPlayer);
    m_busConnector->start();
}

void DesktopBridge::offerMediaPlayer(bool connected)
{
    // Without a session bus the program goes on without the interface.
    if (!connected)
        return;
    m_mpris = std::make_unique<MprisService>(m_playback, m_lists, *m_c.MPEGPlayer, &m_protection);
    // The raise callback and the tag settings are in place before registering, since the bus can
    // call the player from then on.
    m_mpris->onRaise = m_raise;
    applyTagSettings();
    if (!m_mpris->registerOn(QDBusConnection::sessionBus()))
        m_mpris.reset();
}
