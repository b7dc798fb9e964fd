/*
 * Declares the bus face of the player: Qt exports the properties, public slots and signal below
 * under the interface named in the class info. State and decisions stay in MprisService, and only
 * the rate and CanControl are answered here.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisService;

// org.mpris.MediaPlayer2.Player over the service. Rate is fixed at 1.0. A call the service
// refuses is answered with its NotAllowed error.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const;
    // Backs Rate, MinimumRate and MaximumRate together, so clients see a range from 1.0 to 1.0.
    double rate() const { return 1.0; }
    // Keeps Rate writable on the bus while dropping the value: writing 2.0 still reads back as
    // 1.0.
    void setRate(double) {}
    double volume() const;
    void setVolume(double value);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    // The slot names, capitals included, are the method names seen on the bus, so renaming one
    // changes the interface.
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    void answer(bool done);

    // The service is also the QObject parent, which deletes this adaptor, so the reference needs
    // no ownership of its own.
    MprisService &m_service;
};
