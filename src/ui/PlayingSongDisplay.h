#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PlaybackController;
struct PlayerPanelState;
class SongLists;
class SongListView;

// The playing song shown on the desktop: drawn bold in the play list, and named before the
// program's name in the window title and the tray tooltip. State changes come many times a
// second (peaks, poll ticks): only a change is shown.
class PlayingSongDisplay : public QObject
{
    Q_OBJECT

public:
    // showTitle puts a new title in place (the window's title, the tray's tooltip); it runs once
    // here and then on every change. Everything outlives this object.
    PlayingSongDisplay(SongListView &playList, SongLists &lists, PlaybackController &playback,
                       std::function<void(const QString &)> showTitle, QObject *parent = nullptr);

    // The playing song's name before the program's; the program's alone while none plays.
    static QString titleFor(const PlayerPanelState &state);
    const QString &title() const { return m_shownTitle; }

private:
    void markPlaying();
    void update();

    SongListView &m_playList;
    SongLists &m_lists;
    PlaybackController &m_playback;
    std::function<void(const QString &)> m_showTitle;
    QString m_shownTitle;
};
