#include "decoder/PulseOutput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace mpegdll {

namespace {

// Every change the main loop sees wakes whoever waits for it.
void wakeContext(pa_context *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void wakeStream(pa_stream *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void wakeWritable(pa_stream *, size_t, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void wakeOperation(pa_operation *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

} // namespace

std::unique_ptr<PulseOutput> PulseOutput::open(const std::string &streamName, long rate,
                                               int channels, double bufferSeconds)
{
    std::unique_ptr<PulseOutput> output(new PulseOutput);
    if (!output->connect(streamName, rate, channels, bufferSeconds))
        return nullptr;
    return output;
}

bool PulseOutput::connect(const std::string &streamName, long rate, int channels,
                          double bufferSeconds)
{
    const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate),
                              static_cast<uint8_t>(channels)};
    if (rate <= 0 || channels <= 0 || channels > int(PA_CHANNELS_MAX) ||
        !pa_sample_spec_valid(&spec))
        return false;
    m_spec = spec;
    m_frameBytes = pa_frame_size(&spec);
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "VPlinq");
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, wakeContext, m_loop);

    pa_threaded_mainloop_lock(m_loop);
    struct Unlock
    {
        pa_threaded_mainloop *loop;
        ~Unlock() { pa_threaded_mainloop_unlock(loop); }
    } unlock{m_loop};
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return false;
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false; // no server: fails as soon as the socket refuses
        pa_threaded_mainloop_wait(m_loop);
    }

    m_stream = pa_stream_new(m_context, streamName.c_str(), &spec, nullptr);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, wakeStream, m_loop);
    pa_stream_set_write_callback(m_stream, wakeWritable, m_loop);
    // A small target: the server holds (and a stop throws away) no more than this, and a write
    // waits at most as long as it takes to play. The server picks the request size and the
    // prebuffer within it.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(bufferSeconds * PA_USEC_PER_SEC), &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Timing updates keep the latency, and with it what has been heard, current.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state) || !contextUsable())
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
}

PulseOutput::~PulseOutput()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (m_stream) {
        if (streamUsable()) {
            // Once the server has answered, the stream is gone from its sink: nothing of it
            // plays on after this returns.
            pa_stream_disconnect(m_stream);
            while (contextUsable() && pa_stream_get_state(m_stream) == PA_STREAM_READY)
                pa_threaded_mainloop_wait(m_loop);
        }
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool PulseOutput::contextUsable() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseOutput::streamUsable() const
{
    return contextUsable() && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

size_t PulseOutput::play(const unsigned char *data, size_t bytes)
{
    pa_threaded_mainloop_lock(m_loop);
    forgetDrain();
    size_t done = 0;
    while (done < bytes && !m_interrupted && streamUsable()) {
        size_t room = pa_stream_writable_size(m_stream);
        if (room == static_cast<size_t>(-1))
            break;
        room -= room % m_frameBytes;
        if (room == 0) {
            pa_threaded_mainloop_wait(m_loop); // the server asks for more, or a stop comes
            continue;
        }
        const size_t chunk = std::min(room, bytes - done);
        if (pa_stream_write(m_stream, data + done, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        done += chunk;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return done;
}

size_t PulseOutput::buffered()
{
    pa_threaded_mainloop_lock(m_loop);
    pa_usec_t latency = 0;
    int negative = 0;
    size_t bytes = 0;
    if (streamUsable() && pa_stream_get_latency(m_stream, &latency, &negative) == 0 && !negative)
        bytes = pa_usec_to_bytes(latency, &m_spec);
    pa_threaded_mainloop_unlock(m_loop);
    return bytes;
}

void PulseOutput::playRest()
{
    pa_threaded_mainloop_lock(m_loop);
    // A drain also plays what is less than the prebuffer.
    if (!m_drain && streamUsable()) {
        m_drain = pa_stream_drain(m_stream, nullptr, nullptr);
        if (m_drain)
            pa_operation_set_state_callback(m_drain, wakeOperation, m_loop);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

bool PulseOutput::playedOut()
{
    pa_threaded_mainloop_lock(m_loop);
    const bool done =
        !m_drain || !streamUsable() || pa_operation_get_state(m_drain) != PA_OPERATION_RUNNING;
    pa_threaded_mainloop_unlock(m_loop);
    return done;
}

void PulseOutput::forgetDrain()
{
    if (!m_drain)
        return;
    pa_operation_set_state_callback(m_drain, nullptr, nullptr);
    pa_operation_cancel(m_drain);
    pa_operation_unref(m_drain);
    m_drain = nullptr;
}

void PulseOutput::drop()
{
    pa_threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (streamUsable())
        release(pa_stream_flush(m_stream, nullptr, nullptr));
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::drain()
{
    pa_threaded_mainloop_lock(m_loop);
    pa_operation *operation = m_drain;
    m_drain = nullptr;
    if (!operation && !m_interrupted && streamUsable())
        operation = pa_stream_drain(m_stream, nullptr, nullptr);
    finish(operation);
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::pause()
{
    pa_threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (streamUsable())
        release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::resume()
{
    pa_threaded_mainloop_lock(m_loop);
    if (streamUsable())
        release(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::interrupt()
{
    pa_threaded_mainloop_lock(m_loop);
    m_interrupted = true;
    pa_threaded_mainloop_signal(m_loop, 0);
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::finish(pa_operation *operation)
{
    if (!operation)
        return;
    pa_operation_set_state_callback(operation, wakeOperation, m_loop);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        if (m_interrupted || !streamUsable()) {
            pa_operation_cancel(operation);
            break;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
}

void PulseOutput::release(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace mpegdll
