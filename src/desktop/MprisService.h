#pragma once

#include "base/CodePage.h"
#include "base/ID3v2Use.h"
#include "mpeg/NamingTag.h"
#include "settings/Protection.h"
#include "songs/SongEntry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class PlaybackController;
class SongLists;
class TMPEGAudio;
class TMPEGPlayer;

// The media player interface on the session bus (org.mpris.MediaPlayer2 and its .Player): media
// keys, desktop widgets and players' remote controls drive the playback controller through it.
// What it reports follows the player panel: a command is possible while its button is enabled
// and its action is not protected; a call goes through the controller's own command. A call
// that protection refuses shows no box (any program of the user could stack them by the
// thousand, and each box would run the next call inside its own event loop): it is answered
// with the error NotAllowedError at once, and nothing of it happens.
//
// The metadata names the playing song as the list does: when the tag that names the file (by
// the ID3v2 rule and code page set here) gives the entry's song name, its artist, title,
// album and track number; otherwise the song name split at its first " - ".
//
// Everything given must outlive the service.
class MprisService : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *NotAllowedError = "org.mpris.MediaPlayer2.vplinq.NotAllowed";
    // The error's message: the not-allowed message's text.
    static QString notAllowedText();

    MprisService(PlaybackController &controller, SongLists &lists, TMPEGPlayer &player,
                 Protection *protection, QObject *parent = nullptr);
    ~MprisService() override;

    // Takes the name org.mpris.MediaPlayer2.vplinq on the bus (with ".instance" and the process
    // id when another copy holds it) and exports the interfaces. False when the bus is not there.
    bool registerOn(const QDBusConnection &bus);
    QString serviceName() const { return m_serviceName; }

    // How the song files' tags are read for the metadata, as the lists name songs. The
    // defaults: Windows-1252 and ID3v2 tags for files without an ID3v1 tag.
    void setTagReading(const CodePage &page, ID3v2Use use);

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

    // Answers the bus call being delivered (the adaptors' calls carry the service's context)
    // with NotAllowedError instead of its reply.
    void refuseCurrentCall();

    // --- Calls --- (false: refused by protection, nothing done)
    bool play();
    bool pause();
    bool playPause();
    bool stop();
    bool next();
    bool previous();
    bool seek(qlonglong offsetUs);
    bool setPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    // A file URI of a regular file: added at the top of the play list ("AddSel") and played
    // ("Play"); refused as a whole when either is.
    bool openUri(const QString &uri);
    void setShuffle(bool on);
    // Sets the volume slider: below 0 is 0, above 1 is 1; ignored while the slider is disabled.
    void setVolume(double value);
    void raise();

Q_SIGNALS:
    void Seeked(qlonglong positionUs);

private:
    // Everything the player's properties are made from. State changes come many times a second
    // (peaks, poll ticks); while these stay the same, the properties are not built again.
    struct Inputs
    {
        SongId song = NoSong;
        bool songEnabled = false;
        bool playEnabled = false;
        bool pauseEnabled = false;
        bool stopEnabled = false;
        bool nextEnabled = false;
        bool backEnabled = false;
        bool randomDown = false;
        bool volumeEnabled = false;
        int volume = 0;
        int scrollMaximum = 0;
        bool allowPlay = false;
        bool allowPause = false;
        bool allowStop = false;
        bool allowNext = false;
        bool allowBack = false;
        bool operator==(const Inputs &) const = default;
    };
    Inputs inputs() const;

    bool allowedNow(Protection::Action action) const;
    // Runs a call with protection quiet; false when a check refused something in it.
    template <class F> bool unlessRefused(F &&call);
    QDBusObjectPath trackId() const;
    // row: the current song's row in the play list, -1 when it is not there.
    QDBusObjectPath trackId(int row) const;
    qlonglong lengthUs() const;
    void seekTo(qlonglong ms);
    QVariantMap playerProperties() const;
    void announceChanges();
    // The naming tag of the current song's file, read once per song.
    const NamingTag &tagOf(const SongEntry &entry) const;

    PlaybackController &m_controller;
    SongLists &m_lists;
    TMPEGPlayer &m_player;
    Protection *m_protection;
    QDBusConnection m_bus;
    QString m_serviceName;
    QVariantMap m_announced;
    // What m_announced was made from; none after the play list lost rows, as the current song
    // may have gone with them.
    std::optional<Inputs> m_announcedInputs;
    CodePage m_codePage;
    ID3v2Use m_id3v2Use = ID3v2Use::WithoutID3v1;
    // No prompts and no pump: a property read never asks or runs events.
    std::unique_ptr<TMPEGAudio> m_analyser;
    mutable std::optional<std::pair<SongId, QString>> m_taggedSong; // id, file name
    mutable NamingTag m_tag;
};
