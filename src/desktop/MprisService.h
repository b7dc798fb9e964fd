#pragma once

#include "settings/Protection.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PlaybackController;
class SongLists;
class TMPEGPlayer;

// The media player interface on the session bus (org.mpris.MediaPlayer2 and its .Player): media
// keys, desktop widgets and players' remote controls drive the playback controller through it.
// What it reports follows the player panel: a command is possible while its button is enabled
// and its action is not protected; a call goes through the controller's own command, so a
// protected one is refused with the not-allowed message, as a click would be.
//
// Everything given must outlive the service.
class MprisService : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

    MprisService(PlaybackController &controller, SongLists &lists, TMPEGPlayer &player,
                 Protection *protection, QObject *parent = nullptr);
    ~MprisService() override;

    // Takes the name org.mpris.MediaPlayer2.vplinq on the bus (with ".instance" and the process
    // id when another copy holds it) and exports the interfaces. False when the bus is not there.
    bool registerOn(const QDBusConnection &bus);
    QString serviceName() const { return m_serviceName; }

    // Raise(): brings the main window forward.
    std::function<void()> onRaise;

    // --- What the interfaces report ---
    QString playbackStatus() const; // "Playing", "Paused" or "Stopped"
    QVariantMap metadata() const;
    qlonglong position() const; // microseconds
    bool shuffle() const;
    // The player panel's volume, 0.0 to 1.0; 1.0 when the library offers none.
    double volume() const;
    bool canPlay() const;
    bool canPause() const;
    bool canStop() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canSeek() const;

    // --- Calls ---
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seek(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    // A file URI of a regular file: added at the top of the play list ("AddSel") and played.
    void openUri(const QString &uri);
    void setShuffle(bool on);
    // Sets the volume slider: below 0 is 0, above 1 is 1; ignored while the slider is disabled.
    void setVolume(double value);
    void raise();

Q_SIGNALS:
    void Seeked(qlonglong positionUs);

private:
    bool allowedNow(Protection::Action action) const;
    QDBusObjectPath trackId() const;
    qlonglong lengthUs() const;
    void seekTo(qlonglong ms);
    QVariantMap playerProperties() const;
    void announceChanges();

    PlaybackController &m_controller;
    SongLists &m_lists;
    TMPEGPlayer &m_player;
    Protection *m_protection;
    QDBusConnection m_bus;
    QString m_serviceName;
    QVariantMap m_announced;
};
