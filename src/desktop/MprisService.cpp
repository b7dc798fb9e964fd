/*
 * Connects the player to the session bus: it reports the panel's state as media player properties
 * and turns bus calls into controller commands. Reads combine the controller's state, the current
 * play list row and the protection's answers. Commands run through unlessRefused, whose result
 * tells the adaptor whether to send an error. In the other direction, each stateChanged reaches
 * announceChanges, which compares a snapshot of the inputs and sends just the properties that
 * differ. Nothing is announced until registerOn has obtained a bus name.
 */
#include "desktop/MprisService.h"

#include "desktop/MprisPlayerAdaptor.h"
#include "desktop/MprisRootAdaptor.h"
#include "mpeg/MPEGAudio.h"
#include "player/MPEGError.h"
#include "player/MPEGPlayer.h"
#include "player/PlaybackController.h"
#include "songs/SongLists.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Names the interface in the change notices; it must stay equal to the class info in
// MprisPlayerAdaptor.
constexpr const char *kPlayerInterface = "org.mpris.MediaPlayer2.Player";

} // namespace

MprisService::MprisService(PlaybackController &controller, SongLists &lists, TMPEGPlayer &player,
                           Protection *protection, QObject *parent)
    : QObject(parent), m_controller(controller), m_lists(lists), m_player(player),
      m_protection(protection), m_bus(QString()), m_analyser(std::make_unique<TMPEGAudio>())
{
    // The adaptors are children of the service, which is how Qt finds them on export and who
    // deletes them. They must exist before registerOn exports the object.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_controller, &PlaybackController::stateChanged, this, &MprisService::announceChanges);
    // Removing rows can take the current song's row away while its id and the panel state stay
    // equal, which would hide the metadata change. Dropping the snapshot forces a full comparison
    // at the next stateChanged; it sends nothing by itself.
    const auto forget = [this] { m_announcedInputs.reset(); };
    connect(&m_lists.playList(), &QAbstractItemModel::rowsRemoved, this, forget);
    connect(&m_lists.playList(), &QAbstractItemModel::modelReset, this, forget);
}

MprisService::~MprisService()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(QLatin1String(ObjectPath));
        if (!m_serviceName.isEmpty())
            m_bus.unregisterService(m_serviceName);
    }
}

void MprisService::setTagReading(const CodePage &page, ID3v2Use use)
{
    m_codePage = page;
    m_id3v2Use = use;
    // The cached tag was read under the old settings, so the next tagOf has to read the file
    // again.
    m_taggedSong.reset();
}

bool MprisService::registerOn(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    m_bus = bus;
    // The object is exported before a name is taken, so a client that reacts to the name appearing
    // already finds the interfaces.
    if (!m_bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.vplinq");
    // The plain name is tried first; for process 4242 the second is
    // org.mpris.MediaPlayer2.vplinq.instance4242.
    for (const QString &name : {base, base + QStringLiteral(".instance") +
                                          QString::number(QCoreApplication::applicationPid())}) {
        if (m_bus.registerService(name)) {
            // A non-empty name also switches announceChanges on. The two values below are its
            // baseline, so the first notice carries only what changed after registering.
            m_serviceName = name;
            m_announcedInputs = inputs();
            m_announced = playerProperties();
            return true;
        }
    }
    // Neither name was free, so the export is undone and the service stays silent.
    m_bus.unregisterObject(QLatin1String(ObjectPath));
    return false;
}

bool MprisService::allowedNow(Protection::Action action) const
{
    // Without a protection object every action is allowed.
    return !m_protection || m_protection->allows(action);
}

// --- What the interfaces report ---

QString MprisService::playbackStatus() const
{
    const PlayerPanelState &s = m_controller.state();
    if (!s.songEnabled)
        return QStringLiteral("Stopped");
    // With a song loaded, an enabled pause button is what tells playing from paused.
    return s.pauseEnabled ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisService::trackId() const
{
    return trackId(m_lists.currentSongRow());
}

QDBusObjectPath MprisService::trackId(int row) const
{
    // The row only decides whether there is a track; the path is built from the song's id, so it
    // survives reordering of the list. Id 7 gives /org/vplinq/track/7.
    if (!m_controller.state().songEnabled || row < 0)
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/vplinq/track/%1").arg(m_lists.currentSong()));
}

qlonglong MprisService::lengthUs() const
{
    // Milliseconds to microseconds. Widening comes before the multiplication, as a 32-bit product
    // would overflow for songs longer than about 35 minutes.
    return qlonglong(m_controller.state().scrollMaximum) * 1000;
}

QVariantMap MprisService::metadata() const
{
    const int row = m_lists.currentSongRow();
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(row)));
    // With no current song the map holds just the NoTrack id.
    if (!m_controller.state().songEnabled || row < 0)
        return map;
    const SongEntry &entry = m_lists.playList().at(row);
    const QString &name = entry.songName;
    const NamingTag &tag = tagOf(entry);
    // A position of 0 would leave the artist empty and -1 means no separator, so the split below
    // needs a value above 0.
    const qsizetype dash = name.indexOf(QStringLiteral(" - "));
    // The tag is used only if its artist and title rebuild the exact name shown in the list; an
    // entry named differently falls through to the split.
    if (tag.source != NamingTag::Source::None &&
        SongLists::songNameFor(entry.fileName, QString(), SongTag{tag.artist, tag.title}) == name) {
        const QString artist = tag.artist.trimmed();
        const QString title = tag.title.trimmed();
        const QString album = tag.album.trimmed();
        if (!artist.isEmpty())
            map.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        map.insert(QStringLiteral("xesam:title"), title.isEmpty() ? name : title);
        if (!album.isEmpty())
            map.insert(QStringLiteral("xesam:album"), album);
        if (tag.track > 0)
            map.insert(QStringLiteral("xesam:trackNumber"), tag.track);
    } else if (dash > 0) {
        // Songs named otherwise may still read "Artist - Title".
        map.insert(QStringLiteral("xesam:artist"), QStringList{name.left(dash).trimmed()});
        // Skips the three characters of the separator. "A - B - C" has it at 1, giving artist "A"
        // and title "B - C".
        map.insert(QStringLiteral("xesam:title"), name.mid(dash + 3).trimmed());
    } else {
        map.insert(QStringLiteral("xesam:title"), name);
    }
    map.insert(QStringLiteral("mpris:length"), lengthUs());
    map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(entry.fileName).toString());
    return map;
}

const NamingTag &MprisService::tagOf(const SongEntry &entry) const
{
    // The id and the file name must both match, so an entry pointed at another file is read again.
    // The returned reference is to m_tag and changes with the next miss.
    if (m_taggedSong && m_taggedSong->first == entry.id && m_taggedSong->second == entry.fileName)
        return m_tag;
    m_analyser->SetCodePage(m_codePage);
    m_analyser->SetReadID3v2(m_id3v2Use);
    m_analyser->SetFileName(entry.fileName);
    m_tag = NamingTag::of(*m_analyser, m_id3v2Use);
    // Stored last: if reading throws, the old key still belongs to the old tag.
    m_taggedSong.emplace(entry.id, entry.fileName);
    return m_tag;
}

qlonglong MprisService::position() const
{
    if (!m_controller.state().songEnabled)
        return 0;
    // A library error while asking for the position is reported as 0 and does not escape into the
    // bus dispatch.
    try {
        return qlonglong(m_player.GetCurrentPos()) * 1000;
    } catch (const TMPEGError &) {
        return 0;
    }
}

bool MprisService::shuffle() const
{
    return m_controller.state().randomDown;
}

double MprisService::volume() const
{
    const PlayerPanelState &s = m_controller.state();
    // The slider's 0 to 100 becomes 0.0 to 1.0, so 45 reads as 0.45.
    return s.volumeEnabled ? s.volume / 100.0 : 1.0;
}

bool MprisService::canPlay() const
{
    return m_controller.state().playEnabled && allowedNow(Protection::Action::Play);
}

bool MprisService::canPause() const
{
    return m_controller.state().pauseEnabled && allowedNow(Protection::Action::Pause);
}

bool MprisService::canStop() const
{
    return m_controller.state().stopEnabled && allowedNow(Protection::Action::Stop);
}

bool MprisService::canGoNext() const
{
    return m_controller.state().nextEnabled && allowedNow(Protection::Action::Next);
}

bool MprisService::canGoPrevious() const
{
    return m_controller.state().backEnabled && allowedNow(Protection::Action::Back);
}

bool MprisService::canSeek() const
{
    // A length of 0 leaves nothing to seek in. Protection is not asked here.
    return m_controller.state().songEnabled && m_controller.state().scrollMaximum > 0;
}

// --- Calls: a disabled button does nothing; the controller's command checks the protection ---

QString MprisService::notAllowedText()
{
    return QStringLiteral("Need first to deactivate the pw-protection.");
}

void MprisService::refuseCurrentCall()
{
    // Outside a bus call there is no message to answer. The error reply also suppresses the normal
    // one.
    if (calledFromDBus())
        sendErrorReply(QString::fromLatin1(NotAllowedError), notAllowedText());
}

template <class F> bool MprisService::unlessRefused(F &&call)
{
    if (!m_protection) {
        call();
        return true;
    }
    // The guard must exist before the call and still be alive when refused() is read, since the
    // refusal happens inside the controller's command. A call that finds its button disabled
    // triggers no check and so counts as not refused.
    const Protection::Quiet quiet(*m_protection);
    call();
    return !quiet.refused();
}

bool MprisService::play()
{
    return unlessRefused([this] {
        if (m_controller.state().playEnabled)
            m_controller.play();
    });
}

bool MprisService::pause()
{
    return unlessRefused([this] {
        if (m_controller.state().pauseEnabled)
            m_controller.pause();
    });
}

bool MprisService::playPause()
{
    return unlessRefused([this] {
        // Pause is tested first and the branches exclude each other, so one call never pauses and
        // then starts again.
        if (m_controller.state().pauseEnabled)
            m_controller.pause();
        else if (m_controller.state().playEnabled)
            m_controller.play();
    });
}

bool MprisService::stop()
{
    return unlessRefused([this] {
        if (m_controller.state().stopEnabled)
            m_controller.stop();
    });
}

bool MprisService::next()
{
    return unlessRefused([this] {
        if (m_controller.state().nextEnabled)
            m_controller.next();
    });
}

bool MprisService::previous()
{
    return unlessRefused([this] {
        if (m_controller.state().backEnabled)
            m_controller.back();
    });
}

void MprisService::seekTo(qlonglong ms)
{
    // Both callers keep ms between 0 and scrollMaximum, so the narrowing to int loses nothing.
    m_controller.scrollEnd(int(ms));
    // Reports the position read back from the player, not the one asked for.
    Q_EMIT Seeked(position());
}

bool MprisService::seek(qlonglong offsetUs)
{
    if (!canSeek())
        return true;
    // Works in milliseconds, dropping fractions: at 178000 ms an offset of 5000000 µs gives
    // 183000, which in a song of 180000 ms goes on to the next one.
    const qlonglong target = position() / 1000 + offsetUs / 1000;
    if (target >= m_controller.state().scrollMaximum) {
        // Past the end: the next song, or the end of playing when there is none.
        if (m_controller.state().nextEnabled)
            return next();
        return stop();
    }
    // Seeking back past the start lands on 0.
    seekTo(std::max<qlonglong>(0, target));
    return true;
}

bool MprisService::setPosition(const QDBusObjectPath &track, qlonglong positionUs)
{
    // The track id guards against a request meant for a song that has since changed. Such calls
    // are ignored but return true, as nothing was refused; a position equal to the length is
    // accepted.
    if (!canSeek() || track != trackId() || positionUs < 0 || positionUs > lengthUs())
        return true;
    seekTo(positionUs / 1000);
    return true;
}

bool MprisService::openUri(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return true;
    const QString path = url.toLocalFile();
    // Directories and missing files are ignored without an error.
    if (!QFileInfo(path).isFile())
        return true;
    // Both checks before anything changes: a refused Play must not leave the entry behind.
    if (m_protection && (!m_protection->allows(Protection::Action::AddSel) ||
                         !m_protection->allows(Protection::Action::Play)))
        return false;
    return unlessRefused([&] {
        const SongId made =
            m_lists.addSongEntry(SongLists::Target::PlayList, path, QString(), true);
        const int row = m_lists.playList().rowOf(made);
        // Without a row for the new id there is nothing to select or play.
        if (row < 0)
            return;
        // The play command below takes no row, so the selection has to be in place first.
        m_lists.selectInPlayList(row);
        Q_EMIT m_lists.scrollPlayListTo(row);
        m_controller.playListDoubleClick();
    });
}

void MprisService::setShuffle(bool on)
{
    m_controller.setRandom(on);
}

void MprisService::setVolume(double value)
{
    // NaN would pass through the clamp unchanged and has no meaningful rounding.
    if (!m_controller.state().volumeEnabled || std::isnan(value))
        return;
    // Rounds instead of cutting off: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise become 28.
    m_controller.setVolume(int(std::lround(std::clamp(value, 0.0, 1.0) * 100)));
}

void MprisService::raise()
{
    // The callback is optional; calling an empty std::function would throw.
    if (onRaise)
        onRaise();
}

// --- Change notices ---

MprisService::Inputs MprisService::inputs() const
{
    // Must cover whatever playerProperties reads: a change in a value left out here would not be
    // announced until another one changes.
    const PlayerPanelState &s = m_controller.state();
    Inputs in;
    in.song = m_lists.currentSong();
    in.songEnabled = s.songEnabled;
    in.playEnabled = s.playEnabled;
    in.pauseEnabled = s.pauseEnabled;
    in.stopEnabled = s.stopEnabled;
    in.nextEnabled = s.nextEnabled;
    in.backEnabled = s.backEnabled;
    in.randomDown = s.randomDown;
    in.volumeEnabled = s.volumeEnabled;
    in.volume = s.volume;
    in.scrollMaximum = s.scrollMaximum;
    // Protection can change while the panel stays the same, so its answers belong to the snapshot.
    in.allowPlay = allowedNow(Protection::Action::Play);
    in.allowPause = allowedNow(Protection::Action::Pause);
    in.allowStop = allowedNow(Protection::Action::Stop);
    in.allowNext = allowedNow(Protection::Action::Next);
    in.allowBack = allowedNow(Protection::Action::Back);
    return in;
}

QVariantMap MprisService::playerProperties() const
{
    // Position is left out, so that normal playing does not produce a notice on each tick.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisService::announceChanges()
{
    if (m_serviceName.isEmpty())
        return;
    const Inputs in = inputs();
    // An emptied snapshot never equals a filled one, so after a reset the properties are always
    // rebuilt.
    if (m_announcedInputs == in)
        return;
    m_announcedInputs = in;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    // A key not announced before yields an invalid value and counts as changed. Moving the volume
    // from 50 to 60 leaves one entry, Volume 0.6.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    m_announced = now;
    if (changed.isEmpty())
        return;
    // Built by hand because Qt does not send this signal for adaptor properties.
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(ObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument lists properties sent without values; it is empty because each change
    // carries its new value.
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}
