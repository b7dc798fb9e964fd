/*
 * Turns bus calls and property accesses on the player interface into calls on the MprisService it
 * is attached to. Property reads pass straight through, and nothing is cached here. The bus
 * methods hand the service's bool result to answer(), which replaces the normal reply with an
 * error when the call was refused.
 */
#include "desktop/MprisPlayerAdaptor.h"

#include "desktop/MprisService.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(*service)
{
    // Signal joined to signal: the service emits Seeked once, and the adaptor repeats it so that
    // it goes out under the player interface.
    connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service.playbackStatus();
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_service.shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool on)
{
    m_service.setShuffle(on);
}

double MprisPlayerAdaptor::volume() const
{
    return m_service.volume();
}

void MprisPlayerAdaptor::setVolume(double value)
{
    m_service.setVolume(value);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service.metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_service.position();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service.canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service.canGoPrevious();
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_service.canPlay();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service.canPause();
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_service.canSeek();
}

// False means refused by protection, not "nothing happened": a call on a disabled button returns
// true and gets a normal empty reply. Must run inside the slot, while the bus call is still the
// service's current one.
void MprisPlayerAdaptor::answer(bool done)
{
    if (!done)
        m_service.refuseCurrentCall();
}

void MprisPlayerAdaptor::Next()
{
    answer(m_service.next());
}

void MprisPlayerAdaptor::Previous()
{
    answer(m_service.previous());
}

void MprisPlayerAdaptor::Pause()
{
    answer(m_service.pause());
}

void MprisPlayerAdaptor::PlayPause()
{
    answer(m_service.playPause());
}

void MprisPlayerAdaptor::Stop()
{
    answer(m_service.stop());
}

void MprisPlayerAdaptor::Play()
{
    answer(m_service.play());
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    // Signed microseconds: -5000000 goes back five seconds.
    answer(m_service.seek(Offset));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    answer(m_service.setPosition(TrackId, Position));
}

void MprisPlayerAdaptor::OpenUri(const QString &Uri)
{
    answer(m_service.openUri(Uri));
}
