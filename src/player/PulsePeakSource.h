#pragma once

#include "player/PeakSource.h"

#include <QElapsedTimer>
#include <QString>

struct pa_context;
struct pa_mainloop;
struct pa_stream;
struct PulseFunctions;

// Peaks of what the system plays: a record stream with peak detection on the monitor of the
// sound server's default sink (PulseAudio or PipeWire), about 25 values a second. Runs its own
// libpulse main loop, iterated without blocking on each read, so it lives on the caller's
// thread and needs no locks.
class PulsePeakSource : public PeakSource
{
public:
    enum class OpenResult {
        Opened,
        NoServer,  // no sound server could be reached
        NoMonitor, // the server has no default sink, or the sink has no monitor
        Failed,    // the record stream could not be set up
    };

    PulsePeakSource();
    ~PulsePeakSource() override;
    PulsePeakSource(const PulsePeakSource &) = delete;
    PulsePeakSource &operator=(const PulsePeakSource &) = delete;

    OpenResult open();
    void close();
    // Whether the connection and the record stream still work, as last seen.
    bool isConnected() const;
    // The same, asked of the server itself: a server that went away (or was restarted) since
    // the last read leaves a connection that only looks ready until it is used.
    bool answers();
    // Forgets the peaks held so far (after a pause in reading).
    void forgetPeaks();
    std::optional<Peaks> read() override;

    // The monitor source in use, for messages and tests.
    const QString &monitorName() const { return m_monitor; }
    int channels() const { return m_channels; }

private:
    // Runs the loop until done() holds or the deadline passes; false on timeout or loop failure.
    template <class Done> bool runUntil(Done done, int timeoutMs);
    static void onRead(pa_stream *s, size_t bytes, void *self);

    const PulseFunctions *m_pa = nullptr; // set by the first open()
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    QString m_monitor;
    int m_channels = 2;
    bool m_fresh = false; // data arrived since the last read
    float m_pending[2] = {0, 0};
    Peaks m_last;
    QElapsedTimer m_sinceData;
};
