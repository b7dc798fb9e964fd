#include "player/PlaybackController.h"
#include "base/AppTitle.h"
#include "base/FileNames.h"

#include "base/Prompts.h"
#include "base/ResolvePath.h"
#include "player/MPEGPlayer.h"
#include "player/RandomSource.h"
#include "settings/SettingsFile.h"
#include "songs/SongLists.h"

#include <QFileInfo>

namespace {

constexpr qint32 ModePlaying = MPD_MODE_PLAYING;
constexpr qint32 ModePaused = MPD_MODE_PAUSED;

} // namespace

// Emits stateChanged once, at the end of the outermost entry point, when the state changed.
class PlaybackController::Batch
{
public:
    explicit Batch(PlaybackController &c) : m_c(c)
    {
        // Only the outermost batch copies the state. When next() calls stop() and play(), their
        // batches just raise and lower the depth, and listeners hear of the combined result.
        if (m_c.m_batchDepth++ == 0)
            m_c.m_batchStart = m_c.m_state;
    }
    ~Batch()
    {
        // A state that changed and came back sends no signal. The depth is already 0 here, so a
        // slot that calls a command opens a batch of its own. Slots must not throw, since this is
        // a destructor.
        if (--m_c.m_batchDepth == 0 && !(m_c.m_state == m_c.m_batchStart))
            Q_EMIT m_c.stateChanged();
    }
    // A copy would lower the depth a second time for one increase.
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    PlaybackController &m_c;
};

PlaybackController::Options PlaybackController::optionsFrom(const Settings &settings)
{
    Options o;
    o.autostart = settings.autostart;
    o.autoremove = settings.autoremove;
    o.autorandom = settings.autorandom;
    o.removeAfterBack = settings.removeAfterBack;
    o.shuffleBag = settings.shuffleBag;
    return o;
}

PlaybackController::PlaybackController(SongLists &lists, TMPEGPlayer &player, Prompts &prompts,
                                       RandomSource &random, QObject *parent)
    : QObject(parent), m_lists(lists), m_player(player), m_prompts(prompts), m_random(random),
      m_vumeter(prompts, this)
{
    m_vumeter.setObjectName(QStringLiteral("Vumeter"));
    m_peakTimer.setObjectName(QStringLiteral("PeakTimer"));
    m_peakTimer.setInterval(100);
    connect(&m_peakTimer, &QTimer::timeout, this, &PlaybackController::peakTimerTick);
    connect(&m_lists, &SongLists::listChanged, this, &PlaybackController::applyListChangeRule);
    // Removing the current song from the play list stops it first, through the Stop command.
    m_lists.setStopPlayer([this] { stop(); });
    m_player.OnPosUpdate = [this](qint32 pos, qint32 len) { positionUpdate(pos, len); };
    m_player.OnPlayEnd = [this](TMPEGPlayer *) { playEnd(); };
    m_player.OnOutputLost = [this](TMPEGPlayer *) { outputLost(); };
    m_state.volume = m_player.Volume();
    m_state.volumeEnabled = m_player.CanSetVolume();
    applyListChangeRule();
}

PlaybackController::~PlaybackController()
{
    m_lists.setStopPlayer({});
    m_player.OnPosUpdate = {};
    m_player.OnPlayEnd = {};
    m_player.OnOutputLost = {};
}

void PlaybackController::setPeakInterval(int ms)
{
    m_peakTimer.setInterval(ms);
}

bool PlaybackController::allowed(Protection::Action action)
{
    // Without a protection object every action is allowed.
    return !m_protection || m_protection->check(action);
}

// Catches TMPEGError only; other exceptions pass through. Steps done before the error are not
// undone, and a return inside the steps leaves only the lambda, not the command.
template <class F> void PlaybackController::guarded(F &&steps)
{
    try {
        steps();
    } catch (const TMPEGError &) {
        // A failed player step ends the command where it happened; the user is not told.
    }
}

QString PlaybackController::timeText(qint64 ms)
{
    // Part seconds are cut off: 125900 ms gives 125 s and "02:05". There is no hour field, so
    // 3600000 ms shows as "60:00".
    const qint64 s = ms / 1000;
    const qint64 minutes = s / 60;
    const qint64 seconds = s - 60 * minutes;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString PlaybackController::percentText(qint64 position, qint64 maximum)
{
    // Also keeps a maximum of 0, as before the first song, out of the division below.
    if (maximum <= 0 || position <= 0)
        return QStringLiteral("0%");
    // Exact integer rounding: halves go to the even neighbour.
    const qint64 n = position * 100;
    // For 3 of 200, n is 300, q is 1 and the remainder 100 is exactly half; q is odd, so the
    // result is 2%. For 1 of 200, q is 0 and stays 0%.
    qint64 q = n / maximum;
    const qint64 twice = 2 * (n % maximum);
    if (twice > maximum || (twice == maximum && (q & 1)))
        ++q;
    return QString::number(q) + QLatin1Char('%');
}

void PlaybackController::applyListChangeRule()
{
    Batch batch(*this);
    const PlayerButtons b = m_lists.playerButtons();
    m_state.playEnabled = b.play;
    m_state.backEnabled = b.back;
    m_state.nextEnabled = b.next;
}

void PlaybackController::setScrollPosition(int position)
{
    m_state.scrollPosition = position;
    // Uses the maximum stored in the state, so a new song's length must be set before its
    // position.
    m_state.scrollPosLabel = percentText(position, m_state.scrollMaximum);
}

void PlaybackController::clearSongDisplay()
{
    // Leaves the scroll bar alone; the callers reset it with setScrollPosition(0).
    m_state.songCaption.clear();
    m_state.songHint.clear();
    m_state.songEnabled = false;
    m_state.labelInfo = m_state.labelNow = m_state.labelRem = m_state.labelTotal =
        QStringLiteral("-");
}

void PlaybackController::scrollPlayListTo(int row)
{
    if (row >= 0)
        Q_EMIT m_lists.scrollPlayListTo(row);
}

void PlaybackController::selectAvailable(int row)
{
    const QModelIndex idx = m_lists.available().index(row, 0);
    m_lists.availableSelection().setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    Q_EMIT scrollAvailableTo(row);
}

// --- Commands ---

void PlaybackController::play()
{
    m_lastStart = StartResult::None;
    if (!allowed(Protection::Action::Play))
        return;
    startPlay();
}

bool PlaybackController::hasStream() const
{
    return m_player.Paused() || !m_player.StreamName().isEmpty();
}

bool PlaybackController::allowsStopAndPlay()
{
    // A refused part refuses the whole command, before it has changed anything.
    return (!hasStream() || allowed(Protection::Action::Stop)) && allowed(Protection::Action::Play);
}

void PlaybackController::startPlay()
{
    Batch batch(*this);
    bool playing = false;
    bool told = false; // the song line says why the song did not start
    const auto steps = [&] {
        m_state.stopEnabled = m_state.pauseEnabled = true;
        if (m_player.Paused()) {
            m_player.Pause(false);
            playing = true;
            return;
        }
        if (m_player.GetPlayerMode() == ModePlaying) {
            m_player.Stop();
            m_player.Close();
        }
        m_lists.setCurrentSong(m_lists.selectedInPlayList());
        const int row = m_lists.currentSongRow();
        if (row < 0)
            return;
        // Until the player has started, this song failed to start.
        m_lastStart = StartResult::Failed;
        const SongEntry entry = m_lists.playList().at(row);
        if (!QFileInfo::exists(entry.fileName)) {
            showStartProblem(entry, QStringLiteral("file not found"));
            told = true;
            return;
        }
        // A song stopped by a lost output goes on where it was, and is in the history already.
        const bool resuming = entry.id == m_resumeSong;
        const bool again = resuming && entry.id == m_lostSong && !m_lists.history().isEmpty() &&
                           m_lists.history().last() == entry.fileName;
        if (!again)
            m_lists.history().append(entry.fileName);
        applyListChangeRule();

        // A song kept over a restart (or stopped by a lost output) goes on where it was.
        const qint32 from = resuming ? m_resumeMs : 0;
        struct StartPosReset
        {
            TMPEGPlayer &player;
            ~StartPosReset() { player.SetStartPos(0); }
        } startPosReset{m_player};
        m_player.SetStartPos(from);
        m_player.SetStreamName(entry.fileName);
        try {
            m_player.Open();
        } catch (const TMPEGError &error) {
            const bool readable = QFileInfo(entry.fileName).isReadable();
            showStartProblem(entry, error.ErrorCode() != MPD_ERR_INPUT ? error.Message()
                                    : readable ? QStringLiteral("not MPEG audio")
                                               : QStringLiteral("cannot read the file"));
            told = true;
            throw;
        }
        try {
            m_player.Play();
        } catch (const TMPEGError &error) {
            told = true;
            if (error.ErrorCode() != MPD_ERR_OUTPUT) {
                showStartProblem(entry, error.Message());
                throw;
            }
            // Not the song's fault: it stays, is not counted as played, and the next Play tries
            // again (from where it was, when it was stopped by a lost output).
            m_lastStart = StartResult::NoOutput;
            if (!again && !m_lists.history().isEmpty())
                m_lists.history().removeLast();
            applyListChangeRule();
            const QString why = m_player.OutputFailure();
            showStartProblem(entry, QStringLiteral("no sound output: ") +
                                        (why.isEmpty() ? error.Message() : why));
            throw;
        }
        if (resuming)
            m_resumeSong = NoSong;
        m_lostSong = NoSong;
        m_lastStart = StartResult::Started;
        playing = true;
        m_state.songProblem.clear();

        m_state.songHint = entry.songName;
        m_state.songCaption =
            QString(entry.songName).replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_state.songEnabled = true;
        const qint32 bitrate = m_player.GetBitrate();
        const qint32 frequency = m_player.GetFrequency();
        m_state.labelInfo = QStringLiteral("%1 KB / %2 Hz").arg(bitrate / 1000).arg(frequency);
        m_state.labelTotal = timeText(m_player.StreamLength());
        m_state.scrollMaximum = m_player.StreamLength();
        setScrollPosition(from);
        if (m_peakExpanded)
            openMeter();
    };
    try {
        steps();
    } catch (const TMPEGError &error) {
        // A failed player step ends the command where it happened; no message box, but the song
        // line says why.
        if (!playing && !told)
            m_state.songProblem = error.Message();
    }
    if (!playing) // nothing plays: the buttons say so
        m_state.stopEnabled = m_state.pauseEnabled = false;
}

void PlaybackController::showStartProblem(const SongEntry &entry, const QString &problem)
{
    m_state.songProblem = problem;
    if (entry.id == m_lostSong)
        return; // its display (name, position) stays up
    // Whatever played before has stopped; the line names the song that did not start.
    m_lostSong = NoSong;
    clearSongDisplay();
    m_state.songHint = entry.songName;
    m_state.songCaption = QString(entry.songName).replace(QLatin1Char('&'), QStringLiteral("&&"));
    setScrollPosition(0);
}

void PlaybackController::pause()
{
    if (!allowed(Protection::Action::Pause))
        return;
    Batch batch(*this);
    guarded([this] {
        m_player.Pause(!m_player.Paused());
        // The pause control is disabled while paused; play() then resumes the song and enables it
        // again.
        m_state.pauseEnabled = !m_player.Paused();
    });
}

void PlaybackController::stop()
{
    if (!allowed(Protection::Action::Stop))
        return;
    Batch batch(*this);
    guarded([this] {
        m_state.stopEnabled = m_state.pauseEnabled = false;
        m_state.playEnabled = !m_lists.playList().isEmpty();
        closeMeterIfRunning();
        resetPeaks();
        // The library's mode 0 means that no stream is open: there is nothing to stop or close
        // then, and in every other mode clearing the stream name below closes the stream.
        clearSongDisplay();
        m_state.songProblem.clear();
        if (m_lostSong != NoSong && m_resumeSong == m_lostSong)
            m_resumeSong = NoSong;
        m_lostSong = NoSong;
        m_lists.setCurrentSong(NoSong);
        m_player.SetStreamName(QString());
        setScrollPosition(0);
    });
}

void PlaybackController::back()
{
    if (!allowed(Protection::Action::Back))
        return;
    // Going back stops the song and plays another one.
    if ((m_lists.selectedPlayListRow() > 0 || m_lists.history().size() >= 2) &&
        !allowsStopAndPlay())
        return;
    Batch batch(*this);
    guarded([this] {
        enum class Outcome { None, Previous, History } outcome = Outcome::None;
        const int row = m_lists.selectedPlayListRow();
        if (row > 0) {
            m_lists.selectInPlayList(row - 1);
            outcome = Outcome::Previous;
        } else if (m_lists.history().size() >= 2) {
            m_lists.history().removeLast();
            QString path = m_lists.history().last();
            QString rest;
            if (ResolvePath::resolve(path, rest, m_programFolder) == ResolvePath::File) {
                if (m_lists.currentSong() != NoSong && m_options.removeAfterBack) {
                    const int current = m_lists.currentSongRow();
                    if (current >= 0)
                        m_lists.playList().removeAt(current);
                    m_lists.setCurrentSong(NoSong);
                }
                const SongId made =
                    m_lists.addSongEntry(SongLists::Target::PlayList, path, QString(), true);
                const int madeRow = m_lists.playList().rowOf(made);
                if (madeRow >= 0) {
                    m_lists.selectInPlayList(madeRow);
                    outcome = Outcome::History;
                }
            }
        }
        if (outcome == Outcome::None)
            return;
        if (m_player.Paused() || !m_player.StreamName().isEmpty())
            stop();
        const int selected = m_lists.selectedPlayListRow();
        if (selected >= 0) {
            scrollPlayListTo(selected);
            play();
        }
        if (outcome == Outcome::History) {
            if (!m_lists.history().isEmpty())
                m_lists.history().removeLast();
            applyListChangeRule();
        }
    });
}

void PlaybackController::next()
{
    if (!allowed(Protection::Action::Next))
        return;
    {
        const int count = m_lists.playList().count();
        const int row = m_lists.selectedPlayListRow();
        if (row >= 0 && row + 1 < count && !allowsStopAndPlay())
            return;
        // The only entry goes, and the song with it.
        if (row >= 0 && count == 1 &&
            (!allowed(Protection::Action::RemoveSel) ||
             (hasStream() && !allowed(Protection::Action::Stop))))
            return;
    }
    Batch batch(*this);
    guarded([this] {
        const int count = m_lists.playList().count();
        if (count == 0) {
            continueAfterSong();
            return;
        }
        const int row = m_lists.selectedPlayListRow();
        if (row >= 0 && row + 1 < count) {
            m_lists.selectInPlayList(row + 1);
            if (m_player.Paused() || !m_player.StreamName().isEmpty())
                stop();
            const int selected = m_lists.selectedPlayListRow();
            if (selected >= 0) {
                scrollPlayListTo(selected);
                play();
            }
        } else if (row >= 0 && count == 1) {
            m_lists.removeSelectedFromPlayList();
            continueAfterSong();
        }
    });
}

void PlaybackController::playEnd()
{
    // While a hold is set, the end is only noted; several ends still lead to one continuation.
    if (m_endHolds > 0) {
        m_endKeptBack = true;
        return;
    }
    Batch batch(*this);
    continueAfterSong();
}

void PlaybackController::outputLost()
{
    Batch batch(*this);
    closeMeterIfRunning();
    m_state.peakLeft = m_state.peakRight = LevelBarState{};
    m_state.stopEnabled = m_state.pauseEnabled = false;
    applyListChangeRule();
    const SongId song = m_lists.currentSong();
    // The stream stays open where it was heard: the position shows there, and the next Play of
    // this song goes on from it.
    qint32 at = 0;
    guarded([&] { at = m_player.GetCurrentPos(); });
    if (song != NoSong) {
        m_lostSong = song;
        setResumePoint(song, at);
    }
    if (!m_dragging)
        setScrollPosition(at);
    const QString why = m_player.OutputFailure();
    m_state.songProblem = QStringLiteral("no sound output: ") +
                          (why.isEmpty() ? TMPEGError::MessageFor(MPD_ERR_OUTPUT) : why);
}

void PlaybackController::continueAfterSong()
{
    // A song that fails to start here counts as one that ended at once, so a missing or broken
    // file does not stall the jukebox. Each such song uses one try of a single pass over the
    // songs the continuation can reach; after that it stops.
    int triesLeft = -1;
    // True means that a song was chosen and failed to start; a start, or nothing to start, ends
    // the loop.
    while (endOfSong()) {
        // The budget is counted once, after the first failure, so a list that shrinks or grows
        // meanwhile does not change it.
        if (triesLeft < 0) {
            triesLeft = m_lists.playList().count() +
                        (m_options.autorandom ? m_lists.available().count() : 0);
        }
        // With three songs counted, the first two failures leave 2 and 1 tries, and the third
        // stops the pass.
        if (--triesLeft <= 0) {
            // The last failed song still ends as a song does, but nothing more is started.
            m_startsHeld = true;
            // With starts held, this call still moves the selection and applies autoremove for the
            // failed song.
            endOfSong();
            m_startsHeld = false;
            m_lists.setCurrentSong(NoSong);
            return;
        }
    }
}

void PlaybackController::releaseEndOfSong()
{
    // Only the last release lets a kept end through, and a release without a hold is ignored.
    if (m_endHolds == 0 || --m_endHolds > 0 || !m_endKeptBack)
        return;
    m_endKeptBack = false;
    playEnd();
}

void PlaybackController::clearAfterSong()
{
    if (m_peakTimer.isActive()) {
        m_peakTimer.stop();
        m_vumeter.CloseMixer();
        m_state.peakLeft = m_state.peakRight = LevelBarState{};
    }
    m_state.stopEnabled = m_state.pauseEnabled = false;
    m_state.playEnabled = true;
    clearSongDisplay();
    m_lostSong = NoSong;
    guarded([this] { m_player.SetStreamName(QString()); });
    setScrollPosition(0);
}

bool PlaybackController::endOfSong()
{
    clearAfterSong();
    m_lastStart = StartResult::None;

    SongListModel &playList = m_lists.playList();
    guarded([&] {
        // With one song or none there is no neighbour to select. This test also guarantees the
        // second row that drawPlayListRow needs.
        if (m_lists.currentSong() == NoSong || playList.count() <= 1)
            return;
        const int current = m_lists.currentSongRow();
        if (m_state.randomDown) {
            m_random.reseedFromClock();
            // The successor is selected while the ended song is still in the list, because its row
            // is the reference point; autoremove comes afterwards.
            m_lists.selectInPlayList(drawPlayListRow(current));
        } else if (current + 1 < playList.count()) {
            m_lists.selectInPlayList(current + 1);
        } else {
            // After the last row the selection moves up: with three songs, row 2 is followed by
            // row 1.
            m_lists.selectInPlayList(current - 1);
        }
    });

    try {
        if (m_options.autoremove && m_lists.currentSong() != NoSong) {
            const int current = m_lists.currentSongRow();
            if (current >= 0)
                playList.removeAt(current);
            m_lists.setCurrentSong(NoSong);
        }
        const int selected = m_lists.selectedPlayListRow();
        if (selected >= 0) {
            scrollPlayListTo(selected);
            // Without autostart the next song is only selected; the start result stays None and
            // the method returns false.
            if (m_options.autostart && !m_startsHeld)
                play();
            return m_lastStart == StartResult::Failed;
        }
        m_lists.setCurrentSong(NoSong);
        SongListModel &available = m_lists.available();
        // The available songs are used only once the play list is empty and nothing in it is
        // selected.
        if (playList.isEmpty() && !available.isEmpty() && m_options.autorandom && !m_startsHeld) {
            m_lists.availableSelection().clearSelection();
            m_random.reseedFromClock();
            // Every available song can be drawn, the last one too.
            selectAvailable(drawAvailableRow());
            // Copies the drawn song into the play list and, with autostart, plays it, so the start
            // result below covers this path too.
            takeOverSong();
            return m_lastStart == StartResult::Failed;
        }
    } catch (const TMPEGError &) {
        // A failed player step ends the handling; nothing is shown.
    }
    return false;
}

// Draws from the rows the bag has not given out yet; an empty bag is filled again with all but
// the row to leave out.
int PlaybackController::drawFromBag(const SongListModel &list, std::set<SongId> &drawn,
                                    int leaveOut)
{
    std::vector<int> rows;
    // The second pass runs only when the first finds nothing. With three rows, row 1 left out and
    // rows 0 and 2 drawn, the set is emptied and both can be drawn again.
    for (int pass = 0; pass < 2 && rows.empty(); ++pass) {
        if (pass == 1)
            drawn.clear();
        for (int r = 0; r < list.count(); ++r)
            if (r != leaveOut && !drawn.contains(list.idAt(r)))
                rows.push_back(r);
    }
    // Reached when the list is empty or holds just the row to leave out.
    if (rows.empty())
        return leaveOut;
    const int row = rows[std::size_t(m_random.bounded(int(rows.size())))];
    // Ids are remembered instead of rows, so moving or removing songs does not mix up what was
    // drawn.
    drawn.insert(list.idAt(row));
    return row;
}

int PlaybackController::drawPlayListRow(int current)
{
    const SongListModel &playList = m_lists.playList();
    if (m_options.shuffleBag) {
        // The ended song counts as drawn even if the user picked it, so it does not return in the
        // same round.
        if (current >= 0)
            m_playListBag.insert(playList.idAt(current));
        return drawFromBag(playList, m_playListBag, current);
    }
    int pick;
    // Repeats until another row comes up, so it needs at least two songs; with one it would not
    // end.
    do
        pick = m_random.bounded(playList.count());
    while (pick == current);
    return pick;
}

int PlaybackController::drawAvailableRow()
{
    const SongListModel &available = m_lists.available();
    // -1 matches no row, so no song is left out. The caller has made sure the list is not empty.
    if (m_options.shuffleBag)
        return drawFromBag(available, m_availableBag, -1);
    return m_random.bounded(available.count());
}

void PlaybackController::playListDoubleClick()
{
    Batch batch(*this);
    if (!m_state.playEnabled)
        return;
    // Checked before the paused song is stopped: a refused Play leaves it paused where it was.
    m_lastStart = StartResult::None;
    if (!allowed(Protection::Action::Play))
        return;
    guarded([this] {
        if (m_player.Paused()) {
            m_player.Stop();
            m_player.Close();
        }
    });
    startPlay();
}

void PlaybackController::takeOverSong()
{
    Batch batch(*this);
    const QList<int> rows = m_lists.selectedAvailableRows();
    if (rows.isEmpty())
        return;
    // Only the first selected row is taken, and the song also stays in the available list.
    const SongEntry source = m_lists.available().at(rows.first());
    SongListModel &playList = m_lists.playList();
    playList.append(source.songName, source.fileName);
    const int row = playList.count() - 1;
    m_lists.selectInPlayList(row);
    scrollPlayListTo(row);
    guarded([this] {
        // A song that is playing is not interrupted; the new one just waits in the play list.
        if (m_options.autostart && m_player.GetPlayerMode() != ModePlaying)
            play();
    });
}

void PlaybackController::songButtonClick()
{
    Batch batch(*this);
    const int current = m_lists.currentSongRow();
    if (current >= 0) {
        m_lists.selectInPlayList(current);
        scrollPlayListTo(current);
    }
    m_lists.availableSelection().clearSelection();
    const SongListModel &available = m_lists.available();
    for (int r = 0; r < available.count(); ++r) {
        // Compares with the hint because the caption has its "&" doubled. The first match wins
        // when names repeat.
        if (available.at(r).songName.compare(m_state.songHint, Qt::CaseInsensitive) == 0) {
            selectAvailable(r);
            break;
        }
    }
}

void PlaybackController::positionUpdate(qint32 pos, qint32 len)
{
    // With the position panel collapsed, neither the scroll bar nor the time labels are updated.
    if (!m_posExpanded)
        return;
    Batch batch(*this);
    // While the user drags, playback must not pull the slider away; the time labels go on.
    if (!m_dragging) {
        guarded([this] { setScrollPosition(m_player.GetCurrentPos()); });
    }
    m_state.labelNow = timeText(pos);
    // Widened before subtracting so the difference cannot overflow. At 60000 of 180000 ms the
    // labels read "01:00" and "-02:00".
    m_state.labelRem = QLatin1Char('-') + timeText(qint64(len) - pos);
}

void PlaybackController::scrollTrack(int position)
{
    Batch batch(*this);
    m_dragging = true;
    setScrollPosition(position);
}

void PlaybackController::scrollEnd(int position)
{
    Batch batch(*this);
    m_dragging = false;
    setScrollPosition(position);
    if (m_lostSong != NoSong && m_lostSong == m_lists.currentSong() && m_resumeSong == m_lostSong) {
        // Stopped by a lost output: Play goes on from the new place. The stream kept open there
        // follows, so that what it reports agrees.
        m_resumeMs = position;
        guarded([&] { m_player.Seek(position); });
        return;
    }
    try {
        const qint32 mode = m_player.GetPlayerMode();
        if (mode == ModePlaying || mode == ModePaused)
            m_player.Seek(position);
    } catch (const TMPEGError &error) {
        m_prompts.error(appTitle(), error.Message());
    }
}

void PlaybackController::scrollChange(int position)
{
    Batch batch(*this);
    setScrollPosition(position);
}

void PlaybackController::setRandom(bool down)
{
    Batch batch(*this);
    // Takes effect when a song ends; the current song and next() are not affected.
    m_state.randomDown = down;
}

void PlaybackController::setVolume(int percent)
{
    Batch batch(*this);
    // A library that refuses it plays on as it did; the slider still shows what was asked.
    guarded([&] { m_player.SetVolume(percent); });
    updateVolumeControl();
}

void PlaybackController::updateVolumeControl()
{
    Batch batch(*this);
    // Reads back the clamped value, so a request for 150 shows as 100. Whether the control is
    // enabled depends on the loaded library, so call this again after loading.
    m_state.volume = m_player.Volume();
    m_state.volumeEnabled = m_player.CanSetVolume();
}

// --- Level meter ---

void PlaybackController::openMeter()
{
    // The file the player loaded, also where an installed program keeps it.
    m_vumeter.setDecoderLibrary(m_player.LibraryFile());
    m_vumeter.OpenMixer();
    // Shows a first level at once instead of waiting for the first timeout.
    peakUpdate();
    // A running timer also marks the mixer as open; closeMeterIfRunning and peakPanelRestored rely
    // on that.
    m_peakTimer.start();
}

void PlaybackController::closeMeterIfRunning()
{
    if (m_peakTimer.isActive()) {
        m_peakTimer.stop();
        m_vumeter.CloseMixer();
    }
}

void PlaybackController::peakUpdate()
{
    if (!m_vumeter.ReadPeaks()) {
        m_state.peakLeft = m_state.peakRight = LevelBarState{};
        return;
    }
    const auto apply = [](LevelBarState &bar, int level) {
        if (bar.position == level)
            return;
        // The maximum only grows and is raised before the position. Levels of 1500 and then 200
        // leave the position at 200 and the maximum at 1500 until the bars are reset.
        if (bar.maximum < level)
            bar.maximum = level;
        bar.position = level;
    };
    apply(m_state.peakLeft, m_vumeter.LeftPeak());
    apply(m_state.peakRight, m_vumeter.RightPeak());
}

void PlaybackController::peakTimerTick()
{
    Batch batch(*this);
    peakUpdate();
}

void PlaybackController::resetPeaks()
{
    Batch batch(*this);
    // A maximum of 0 also brings the position to 0.
    m_state.peakLeft = m_state.peakRight = LevelBarState{};
}

void PlaybackController::peakPanelCollapsed()
{
    Batch batch(*this);
    // Remembered so that play() does not open the meter for later songs while the panel is
    // collapsed.
    m_peakExpanded = false;
    closeMeterIfRunning();
}

void PlaybackController::peakPanelRestored()
{
    Batch batch(*this);
    m_peakExpanded = true;
    // Keeps the mixer from being opened a second time when the meter is already running.
    if (!m_peakTimer.isActive())
        openMeter();
}
