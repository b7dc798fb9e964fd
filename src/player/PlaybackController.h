#pragma once

#include "player/Vumeter.h"
#include "settings/Protection.h"
#include "songs/SongEntry.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <set>

class Prompts;
class RandomSource;
class SongListModel;
class SongLists;
class TMPEGPlayer;
struct Settings;

// One level bar: position is the current level, maximum the peak scale (the highest level shown
// since the last reset). A maximum of 0 shows an empty bar.
struct LevelBarState
{
    int position = 0;
    int maximum = 0;
    bool operator==(const LevelBarState &) const = default;
};

// Everything the player panel shows, as plain values.
struct PlayerPanelState
{
    bool playEnabled = false;
    bool pauseEnabled = false;
    bool stopEnabled = false;
    bool backEnabled = false;
    bool nextEnabled = false;
    bool randomDown = true;

    bool songEnabled = false;
    QString songCaption; // the song name with "&" doubled, so it shows literally
    QString songHint;    // the song name as it is
    // Why nothing plays ("no sound output: ...", "not MPEG audio"), shown in the song line until
    // a song starts; empty while all is well.
    QString songProblem;

    QString labelNow = QStringLiteral("-");
    QString labelRem = QStringLiteral("-");
    QString labelTotal = QStringLiteral("-");
    QString labelInfo = QStringLiteral("-");

    int scrollPosition = 0; // milliseconds; the minimum is 0
    int scrollMaximum = 0;
    QString scrollPosLabel = QStringLiteral("0%");

    LevelBarState peakLeft;
    LevelBarState peakRight;

    int volume = 100;           // percent
    bool volumeEnabled = false; // the library is loaded and offers a volume

    bool operator==(const PlayerPanelState &) const = default;
};

// Decides which song plays and keeps the player panel's state: the five transport commands, the
// end-of-song handling, the play history, the song button, the position report, the scroll bar,
// the random button, the level meter with its timer, and taking a song over from the available
// songs list. Every command runs its protection check first; after it, any failure ends the
// command silently where it occurs.
//
// The main window owns the lists, the player and the prompts; they must outlive the controller.
// Commands call each other directly (Back and Next run Stop and Play, the end of a song runs
// Play), each with its own check.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool autostart = true;       // start the chosen song by itself
        bool autoremove = true;      // remove a song from the play list after it played
        bool autorandom = true;      // draw an available song when the play list runs empty
        bool removeAfterBack = true; // Back through the history removes the current song
        bool shuffleBag = false;     // random draws repeat no song until every one has come
        bool operator==(const Options &) const = default;
    };
    static Options optionsFrom(const Settings &settings);

    PlaybackController(SongLists &lists, TMPEGPlayer &player, Prompts &prompts,
                       RandomSource &random, QObject *parent = nullptr);
    ~PlaybackController() override;

    // Collaborators and settings. No protection object: nothing is protected.
    void setProtection(Protection *protection) { m_protection = protection; }
    void setOptions(const Options &options) { m_options = options; }
    const Options &options() const { return m_options; }
    // The folder Back tries names relative to; ends in "/".
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // The next Play of this play-list entry starts at ms instead of its beginning.
    void setResumePoint(SongId id, qint32 ms)
    {
        m_resumeSong = id;
        m_resumeMs = ms;
    }
    // PeakTimer's interval ("peakleveltime"); takes effect at once.
    void setPeakInterval(int ms);

    const PlayerPanelState &state() const { return m_state; }
    TVumeter &vumeter() { return m_vumeter; }
    const QTimer &peakTimer() const { return m_peakTimer; }

    // --- Commands (the five buttons, their menu entries and keys) ---
    void play();
    void pause();
    void stop();
    void back();
    void next();

    // --- Other entry points ---
    // Double click (or Enter) on the play list: plays the selected entry from its start.
    void playListDoubleClick();
    // Double click on the available songs list: appends a copy of its first selected entry to
    // the play list, selects it and, with "Autostart" on and nothing playing, plays it.
    void takeOverSong();
    // Selects the current song in the play list and its name in the available songs list.
    void songButtonClick();
    // The player's position report and end of play.
    void positionUpdate(qint32 pos, qint32 len);
    void playEnd();
    // The player lost its output in the middle of the song: the song stops where it was heard and
    // stays the current one, and the next Play goes on from there. It did not end, so nothing
    // else is started.
    void outputLost();
    // While held (holds nest), an end of play is kept back and handled when the last hold is
    // released: a run over the lists must not see them change under it.
    void holdEndOfSong() { ++m_endHolds; }
    void releaseEndOfSong();
    // The scroll bar: the thumb is being dragged / the scroll has ended (seeks when playing or
    // paused; a failure goes to the error display) / the position changed.
    void scrollTrack(int position);
    void scrollEnd(int position);
    void scrollChange(int position);
    void setRandom(bool down);
    // The volume slider (also the settings dialog and the desktop's controls): hands the volume
    // to the player, which keeps it for a library loaded later.
    void setVolume(int percent);
    // Copies the player's volume, and whether its library offers one, into the state: run once
    // the library is loaded.
    void updateVolumeControl();

    // --- Level meter ---
    void peakTimerTick(); // copies the levels into the bars
    void resetPeaks();    // "reset peaks": the peak scale of both bars to 0
    // Collapsing the peak panel closes the meter; restoring it opens the meter again.
    void peakPanelCollapsed();
    void peakPanelRestored();
    bool isPeakPanelExpanded() const { return m_peakExpanded; }
    // Position reports change nothing while the position panel is collapsed.
    void setPosPanelExpanded(bool expanded) { m_posExpanded = expanded; }

    // The list-change rule: Play, Back and Next from the lists and the history. Runs after every
    // change of either list.
    void applyListChangeRule();

    // Milliseconds as "mm:ss", each part at least two digits.
    static QString timeText(qint64 ms);
    // position * 100 / maximum rounded to the nearest, halves to even, with "%"; "0%" for max 0.
    static QString percentText(qint64 position, qint64 maximum);

Q_SIGNALS:
    // The panel's state changed: copy it into the widgets.
    void stateChanged();
    // A command asks the view to show this row of the available songs list.
    void scrollAvailableTo(int row);

private:
    class Batch;
    bool allowed(Protection::Action action);
    // Whether a song is open in the player (playing or paused), so a Stop would stop something.
    bool hasStream() const;
    // The checks of a command that stops the song (when there is one) and plays another.
    bool allowsStopAndPlay();
    // Play without its check.
    void startPlay();
    template <class F> void guarded(F &&steps);
    // The end-of-song handling; true when the song it started automatically failed to start.
    bool endOfSong();
    // Runs the end-of-song handling again for each song that fails to start, up to one pass.
    void continueAfterSong();
    // Closes the meter and clears the panel as at the end of a song.
    void clearAfterSong();
    // The random draws: the play list's next row (never current), an available song's row.
    int drawPlayListRow(int current);
    int drawAvailableRow();
    int drawFromBag(const SongListModel &list, std::set<SongId> &drawn, int leaveOut);
    void openMeter();
    void closeMeterIfRunning();
    void peakUpdate();
    void clearSongDisplay();
    void setScrollPosition(int position);
    void selectAvailable(int row);
    void scrollPlayListTo(int row);

    SongLists &m_lists;
    TMPEGPlayer &m_player;
    Prompts &m_prompts;
    RandomSource &m_random;
    Protection *m_protection = nullptr;
    Options m_options;
    QString m_programFolder;
    TVumeter m_vumeter;
    QTimer m_peakTimer;
    PlayerPanelState m_state;
    // Failed: the song itself did not start (missing, unreadable); NoOutput: the song is fine but
    // there is no sound output, so no other song would start either.
    enum class StartResult { None, Started, Failed, NoOutput };
    StartResult m_lastStart = StartResult::None; // what the last Play did with its song
    // Shows in the song line why this entry did not start.
    void showStartProblem(const SongEntry &entry, const QString &problem);
    // The song stopped by a lost output, its display still up; NoSong otherwise.
    SongId m_lostSong = NoSong;
    std::set<SongId> m_playListBag;  // play-list entries the shuffle has given out
    std::set<SongId> m_availableBag; // available songs Autorandom has drawn
    SongId m_resumeSong = NoSong;
    qint32 m_resumeMs = 0;
    bool m_startsHeld = false; // the end-of-song handling starts nothing
    bool m_dragging = false;
    bool m_posExpanded = true;
    bool m_peakExpanded = true;
    int m_batchDepth = 0;
    int m_endHolds = 0;
    bool m_endKeptBack = false;
    PlayerPanelState m_batchStart;
};
