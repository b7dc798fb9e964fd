/*
 * Measures how loud the default sink plays by recording its monitor source in PulseAudio's
 * peak-detect mode. The main loop has no thread of its own, so data moves when a method here
 * iterates it: the server's fragments reach onRead(), which gathers the highest values in
 * m_pending, and read() turns them into integer peaks and starts a new gathering. open() has to
 * succeed before the other methods give results. They all share the one loop, so waiting for a
 * reply can also take in peak data.
 */
#include "player/PulsePeakSource.h"

#include "player/PulseFunctions.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ConnectTimeoutMs = 2000;
// Without new data for this long the output is taken as silent (a suspended sink sends nothing).
constexpr int StaleAfterMs = 500;

// Maps full scale to 32768, so 0.5 gives 16384; a louder value such as 1.3 is cut to 32768.
int toPeak(float v)
{
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 32768.0f));
}

} // namespace

PulsePeakSource::PulsePeakSource() = default;

PulsePeakSource::~PulsePeakSource()
{
    close();
}

// Drives the loop until done() holds. The condition is tested before the clock, so one that
// already holds succeeds with no waiting. False means either that the time ran out or that the
// loop failed.
template <class Done> bool PulsePeakSource::runUntil(Done done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // One loop iteration in its three parts, because prepare takes a timeout in microseconds:
        // with 2000 ms left it waits at most 50000, with 30 ms left at most 30000. The short
        // slices let done() and the deadline be tested again even when nothing arrives.
        if (m_pa->mainloop_prepare(m_loop, int(std::min<qint64>(left, 50)) * 1000) < 0 ||
            m_pa->mainloop_poll(m_loop) < 0 || m_pa->mainloop_dispatch(m_loop) < 0)
            return false;
    }
    return true;
}

// Runs inside a loop iteration, on the thread that called the method. Values are merged into
// m_pending by maximum, so several fragments between two reads leave their highest peak.
void PulsePeakSource::onRead(pa_stream *s, size_t, void *self)
{
    auto *me = static_cast<PulsePeakSource *>(self);
    const void *data = nullptr;
    size_t bytes = 0;
    // Drain everything there is; each frame holds one peak value per channel.
    const PulseFunctions *pa = me->m_pa;
    while (pa->stream_readable_size(s) > 0) {
        if (pa->stream_peek(s, &data, &bytes) < 0)
            return;
        if (bytes == 0)
            break; // nothing buffered after all
        if (data) {
            const auto *f = static_cast<const float *>(data);
            // Samples are interleaved: 16 bytes in stereo are 16 / (4 * 2) = 2 frames, and the
            // second frame's left value is f[2].
            const size_t frames = bytes / (sizeof(float) * size_t(me->m_channels));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < me->m_channels; ++c)
                    me->m_pending[c] =
                        std::max(me->m_pending[c], std::fabs(f[i * size_t(me->m_channels) + c]));
            if (frames > 0)
                me->m_fresh = true;
        }
        pa->stream_drop(s); // also for a hole (data null)
    }
}

// Connects in steps, each waited for before the next: context, default sink's name, that sink's
// monitor, record stream. Some failure returns leave handles in the members; the close() at the
// start of the next open(), or the destructor, releases them.
PulsePeakSource::OpenResult PulsePeakSource::open()
{
    close();
    m_pa = PulseFunctions::get();
    if (!m_pa)
        return OpenResult::NoServer; // no client library: nothing to connect with
    m_loop = m_pa->mainloop_new();
    if (!m_loop)
        return OpenResult::Failed;
    m_context = m_pa->context_new(m_pa->mainloop_get_api(m_loop), "VPlinq level meter");
    if (!m_context)
        return OpenResult::Failed;
    // Never start a server of our own: when there is none the decoder's peaks stand in.
    if (m_pa->context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        close();
        return OpenResult::NoServer;
    }
    // Settled means ready or broken, so a refused connection ends the wait at once instead of
    // using up the timeout; the state is then read again to tell the two apart.
    const auto contextSettled = [this] {
        const pa_context_state_t st = m_pa->context_get_state(m_context);
        return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
    };
    if (!runUntil(contextSettled, ConnectTimeoutMs) ||
        m_pa->context_get_state(m_context) != PA_CONTEXT_READY) {
        close();
        return OpenResult::NoServer;
    }

    // The default sink and its monitor.
    struct Lookup
    {
        bool done = false;
        QString name;
        QString monitor;
        int channels = 0;
    } server, sink;
    pa_operation *op = m_pa->context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *p) {
            auto *l = static_cast<Lookup *>(p);
            if (info && info->default_sink_name)
                l->name = QString::fromUtf8(info->default_sink_name);
            // Set even when info is null, so an error reply ends the wait too and shows up as an
            // empty name.
            l->done = true;
        },
        &server);
    if (op) {
        runUntil([&] { return server.done; }, ConnectTimeoutMs);
        m_pa->operation_unref(op);
    }
    if (server.name.isEmpty())
        return OpenResult::NoMonitor;
    const QByteArray sinkName = server.name.toUtf8();
    op = m_pa->context_get_sink_info_by_name(
        m_context, sinkName.constData(),
        [](pa_context *, const pa_sink_info *info, int eol, void *p) {
            auto *l = static_cast<Lookup *>(p);
            // The reply comes as an entry followed by a closing call with eol set; a negative eol
            // reports an error and also ends the wait.
            if (eol) {
                l->done = true;
                return;
            }
            if (info && info->monitor_source_name) {
                l->monitor = QString::fromUtf8(info->monitor_source_name);
                l->channels = info->sample_spec.channels;
            }
        },
        &sink);
    if (op) {
        runUntil([&] { return sink.done; }, ConnectTimeoutMs);
        m_pa->operation_unref(op);
    }
    if (sink.monitor.isEmpty() || sink.channels < 1)
        return OpenResult::NoMonitor;
    m_monitor = sink.monitor;
    // More than two channels are mixed down to two by the server.
    m_channels = sink.channels == 1 ? 1 : 2;

    pa_sample_spec sampleSpec;
    sampleSpec.format = PA_SAMPLE_FLOAT32NE;
    sampleSpec.rate = 25; // peak values per second
    sampleSpec.channels = uint8_t(m_channels);
    pa_channel_map map;
    m_pa->channel_map_init_auto(&map, sampleSpec.channels, PA_CHANNEL_MAP_DEFAULT);
    m_stream = m_pa->stream_new(m_context, "peak meter", &sampleSpec, &map);
    if (!m_stream)
        return OpenResult::Failed;
    m_pa->stream_set_read_callback(m_stream, &PulsePeakSource::onRead, this);
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server's default. Only fragsize matters here: 4 bytes for
    // mono, 8 for stereo, so each peak is sent as soon as it exists rather than in large blocks.
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(sizeof(float) * size_t(m_channels)); // one value per fragment
    const QByteArray monitor = m_monitor.toUtf8();
    if (m_pa->stream_connect_record(
            m_stream, monitor.constData(), &attr,
            pa_stream_flags_t(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY)) < 0)
        return OpenResult::Failed;
    const auto streamSettled = [this] {
        const pa_stream_state_t st = m_pa->stream_get_state(m_stream);
        return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
    };
    if (!runUntil(streamSettled, ConnectTimeoutMs) ||
        m_pa->stream_get_state(m_stream) != PA_STREAM_READY)
        return OpenResult::Failed;
    // Until the first fragment arrives read() reports zeros with the right channel count, and the
    // silence clock already runs.
    m_last = Peaks{0, 0, m_channels};
    m_sinceData.start();
    return OpenResult::Opened;
}

// Releases in the reverse order of creation, since the stream belongs to the context and the
// context uses the loop's API. The read callback is removed first so that nothing calls into this
// object during the teardown. Null checks allow calls on a closed or half-opened source.
void PulsePeakSource::close()
{
    if (m_stream) {
        m_pa->stream_set_read_callback(m_stream, nullptr, nullptr);
        m_pa->stream_disconnect(m_stream);
        m_pa->stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        m_pa->context_disconnect(m_context);
        m_pa->context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        m_pa->mainloop_free(m_loop);
        m_loop = nullptr;
    }
    m_monitor.clear();
    m_fresh = false;
    m_pending[0] = m_pending[1] = 0;
    m_last = Peaks{};
}

bool PulsePeakSource::isConnected() const
{
    // A stream exists only together with its context, so testing m_stream first also protects the
    // context call.
    return m_stream && m_pa->context_get_state(m_context) == PA_CONTEXT_READY &&
           m_pa->stream_get_state(m_stream) == PA_STREAM_READY;
}

// Makes a full round trip to the server, which the locally kept states tested by isConnected()
// don't do. It can block for up to ConnectTimeoutMs, but a connection that breaks meanwhile ends
// the wait early.
bool PulsePeakSource::answers()
{
    if (!isConnected())
        return false;
    bool done = false;
    pa_operation *op = m_pa->context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *, void *p) { *static_cast<bool *>(p) = true; },
        &done);
    if (!op)
        return false;
    const bool answered = runUntil([&] { return done || !isConnected(); }, ConnectTimeoutMs);
    if (m_pa->operation_get_state(op) == PA_OPERATION_RUNNING)
        m_pa->operation_cancel(op); // its callback must not come after this returns
    m_pa->operation_unref(op);
    return answered && done && isConnected();
}

void PulsePeakSource::forgetPeaks()
{
    if (!isConnected())
        return;
    // Take in and drop what arrived while nobody read.
    for (int i = 0; i < 64 && m_pa->mainloop_iterate(m_loop, 0, nullptr) > 0; ++i) {
    }
    m_fresh = false;
    m_pending[0] = m_pending[1] = 0;
    m_last = Peaks{0, 0, m_channels};
    m_sinceData.start();
}

// No value means the connection is gone, whereas zero peaks mean silence.
std::optional<PeakSource::Peaks> PulsePeakSource::read()
{
    if (!isConnected())
        return std::nullopt;
    // Take in whatever the server has sent since the last read, without waiting.
    for (int i = 0; i < 64; ++i) {
        const int dispatched = m_pa->mainloop_iterate(m_loop, 0, nullptr);
        if (dispatched < 0)
            return std::nullopt;
        if (dispatched == 0)
            break;
    }
    // Checked again because the iterations above may have just processed a disconnect.
    if (m_pa->context_get_state(m_context) != PA_CONTEXT_READY ||
        m_pa->stream_get_state(m_stream) != PA_STREAM_READY)
        return std::nullopt;
    if (m_fresh) {
        // The highest value since the last read, as a meter that holds its peak until asked.
        m_last = Peaks{toPeak(m_pending[0]), m_channels > 1 ? toPeak(m_pending[1]) : 0, m_channels};
        m_pending[0] = m_pending[1] = 0;
        m_fresh = false;
        m_sinceData.start();
    } else if (m_sinceData.hasExpired(StaleAfterMs)) {
        m_last.left = m_last.right = 0;
    }
    return m_last;
}
