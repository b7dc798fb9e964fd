#pragma once

#include <QObject>
#include <QString>

#include <memory>

class PeakSource;
class Prompts;
class PulsePeakSource;

// The level meter: reads the current output peak of the left and right channel and keeps each
// as a level from 0 to 182 (|peak| div 180, peaks in the signed 16-bit range). The peaks come
// from the sound server's monitor of the default output; when no sound server can be reached,
// from the decoder library's own output.
//
// The sound server connection, once made, is kept until the meter is destroyed: closing only
// stops reading. A monitor stream that is always there keeps the server's latency low, so the
// bars follow a song from its first moment instead of after the server's buffer (seconds); the
// stream does not keep an idle output from suspending.
class TVumeter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int LeftPeak READ LeftPeak WRITE setLeftPeak)
    Q_PROPERTY(int RightPeak READ RightPeak WRITE setRightPeak)

public:
    enum class Source { None, SoundServer, Decoder, Given };

    // prompts shows the two opening messages; it must outlive the meter.
    explicit TVumeter(Prompts &prompts, QObject *parent = nullptr);
    ~TVumeter() override;

    // The decoder library file whose peaks stand in when there is no sound server.
    void setDecoderLibrary(const QString &file) { m_decoderLibrary = file; }
    // A source of the caller's own, read in place of the sound server and the decoder from the
    // next OpenMixer on (null goes back to those); it must outlive the meter.
    void setPeakSource(PeakSource *source) { m_given = source; }

    int LeftPeak() const { return m_left; }
    int RightPeak() const { return m_right; }
    void setLeftPeak(int v) { m_left = v; }
    void setRightPeak(int v) { m_right = v; }

    // Opens the connection (closing one still open). Shows "No Wave Devices to open" when there
    // is neither a sound server nor the decoder's peaks, "Unable to get mixer ID" when the server
    // has no monitor for its default sink; the meter then stays closed. A later failure shows
    // nothing and leaves a connection that cannot be read.
    void OpenMixer();
    void CloseMixer();
    // Stores the current levels; false (levels unchanged) when the connection cannot answer.
    bool ReadPeaks();

    bool isOpen() const { return m_source != Source::None; }
    Source source() const { return m_source; }

    // |peak| div 180.
    static int level(int peak);

private:
    Prompts &m_prompts;
    QString m_decoderLibrary;
    std::unique_ptr<PulsePeakSource> m_server; // kept once connected
    std::unique_ptr<PeakSource> m_decoder;
    PeakSource *m_given = nullptr;
    PeakSource *m_peaks = nullptr; // the source read; null when closed or opening failed
    Source m_source = Source::None;
    int m_left = 0;
    int m_right = 0;
};
