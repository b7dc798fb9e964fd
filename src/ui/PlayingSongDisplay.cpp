/*
 * Turns signals from the controller and the lists into the two displays of the current song. A
 * state change runs update, which takes the mark again and passes the title on if its text differs
 * from m_shownTitle. Changes to the play list's rows run markPlaying alone, since the title
 * depends on the controller's state only.
 */
#include "ui/PlayingSongDisplay.h"

#include "base/AppTitle.h"
#include "player/PlaybackController.h"
#include "songs/SongLists.h"
#include "ui/SongListView.h"

PlayingSongDisplay::PlayingSongDisplay(SongListView &playList, SongLists &lists,
                                       PlaybackController &playback,
                                       std::function<void(const QString &)> showTitle,
                                       QObject *parent)
    : QObject(parent), m_playList(playList), m_lists(lists), m_playback(playback),
      m_showTitle(std::move(showTitle))
{
    connect(&playback, &PlaybackController::stateChanged, this, &PlayingSongDisplay::update);
    // Moving the playing entry gives it a new id, removing it clears the current song, with no
    // state change: the mark is taken again whenever the play list's rows change.
    SongListModel *model = &lists.playList();
    const auto mark = [this] { markPlaying(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, mark);
    connect(model, &QAbstractItemModel::rowsRemoved, this, mark);
    connect(model, &QAbstractItemModel::rowsMoved, this, mark);
    connect(model, &QAbstractItemModel::modelReset, this, mark);
    connect(model, &QAbstractItemModel::layoutChanged, this, mark);
    connect(&lists, &SongLists::listChanged, this, mark);
    // m_shownTitle starts empty, so a non-empty title counts as a change and is shown at once.
    update();
}

QString PlayingSongDisplay::titleFor(const PlayerPanelState &s)
{
    if (!s.songEnabled || s.songHint.isEmpty())
        return appTitle();
    return s.songHint + QStringLiteral(" \u2014 ") + appTitle();
}

void PlayingSongDisplay::markPlaying()
{
    m_playList.setMarkedSong(m_playback.state().songEnabled ? m_lists.currentSong() : NoSong);
}

void PlayingSongDisplay::update()
{
    markPlaying();
    const QString title = titleFor(m_playback.state());
    if (title == m_shownTitle)
        return;
    // Stored before the call, so an update that showTitle might set off in turn compares equal and
    // stops.
    m_shownTitle = title;
    m_showTitle(title);
}
