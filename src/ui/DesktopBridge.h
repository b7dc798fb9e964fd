#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

struct MainFormControls;
class MprisService;
class PlaybackController;
class PlaylistCommands;
class SessionBusConnector;
class Protection;
class SongLists;
struct Settings;

// Where the desktop hands the program files and commands: files, folders and playlists dropped
// from a file manager, the command line's files at the first activation, files opened while a
// copy runs ("forwardfiles"), and the media keys and players' controls on the session bus.
class DesktopBridge : public QObject
{
    Q_OBJECT

public:
    // settings are the run's, read when files arrive. Everything outlives this object.
    DesktopBridge(MainFormControls &c, SongLists &lists, PlaylistCommands &commands,
                  PlaybackController &playback, Protection &protection, const Settings &settings,
                  QObject *parent = nullptr);
    ~DesktopBridge() override;

    // The command line's files for the running copy, when forwardFiles says to hand them over.
    static QStringList filesToForward(const QStringList &arguments, int forwardFiles);
    // Files another copy handed over; this copy's own setting decides, whatever the other had.
    void addForwardedFiles(const QStringList &files);
    // The first activation: the command line names a playlist (its arguments joined with
    // blanks) or songs; without arguments the auto-open playlist is read.
    void openStartFiles(const QStringList &arguments, const QString &programFolder,
                        const QString &currentFolder);
    // Offers the player on the session bus once it is connected, which the window does not wait
    // for; raise brings the window to the front. Without a session bus the program goes on
    // without it.
    void startMediaPlayerInterface(std::function<void()> raise);
    // The player's metadata reads the song files' tags by the run's settings: taken again after
    // the settings dialog.
    void applyTagSettings();

private:
    void acceptFileDrops();
    void offerMediaPlayer(bool connected);

    MainFormControls &m_c;
    SongLists &m_lists;
    PlaylistCommands &m_commands;
    PlaybackController &m_playback;
    Protection &m_protection;
    const Settings &m_settings;
    std::function<void()> m_raise;
    std::unique_ptr<SessionBusConnector> m_busConnector;
    std::unique_ptr<MprisService> m_mpris;
};
