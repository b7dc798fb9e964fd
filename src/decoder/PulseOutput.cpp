/*
 * Plays 16-bit samples through a PulseAudio stream and hides the library's own main loop thread
 * behind plain calls. open() builds main loop, context and stream in that order, and the
 * destructor takes them down in reverse. The playback methods take the main loop lock, check that
 * the stream is still ready and then issue their command. Those that must wait sleep in
 * threaded_mainloop_wait, which gives up the lock meanwhile, until a callback or interrupt()
 * signals. The pending drain and the interrupted flag are shared under that same lock.
 */
#include "decoder/PulseOutput.h"
#include "decoder/PulseApi.h"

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

// The loaded library; only used once open() found it there.
const PulseApi &pa()
{
    return *PulseApi::get();
}

// Every change the main loop sees wakes whoever waits for it.
void wakeContext(pa_context *, void *loop)
{
    // The 0 means the signalling thread does not wait for the woken one to acknowledge. A signal
    // says only that something changed, so waiters look at the state again after every wake.
    pa().threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void wakeStream(pa_stream *, void *loop)
{
    pa().threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

// The number of writable bytes is ignored; play() asks for it afresh once awake.
void wakeWritable(pa_stream *, size_t, void *loop)
{
    pa().threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void wakeOperation(pa_operation *, void *loop)
{
    pa().threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

} // namespace

std::unique_ptr<PulseOutput> PulseOutput::open(const std::string &streamName, long rate,
                                               int channels, double bufferSeconds, std::string &why)
{
    // Checked before an object exists, because the code after this point reaches the library
    // through pa(), which dereferences the table without a check.
    if (!PulseApi::get()) {
        why = "no sound server client library (libpulse)";
        return nullptr; // the other outputs are tried
    }
    std::unique_ptr<PulseOutput> output(new PulseOutput);
    if (!output->connect(streamName, rate, channels, bufferSeconds)) {
        // connect() has given up its lock by now while the loop thread may be running, so the lock
        // is taken again to read the error. The loop is null when the format was turned down or no
        // loop could be made.
        pa_threaded_mainloop *loop = output->m_loop;
        if (loop)
            pa().threaded_mainloop_lock(loop);
        // The stream is created only after the context became ready, so its presence tells a
        // refused stream from a failed connection.
        why = output->m_stream ? output->problem("the sound server refused the stream")
                               : output->problem("no sound server");
        if (loop)
            pa().threaded_mainloop_unlock(loop);
        // The destructor cleans up whatever connect() had built. The text was taken before that,
        // since the context holding the error code goes with it.
        return nullptr;
    }
    return output;
}

std::string PulseOutput::problem(const char *what) const
{
    std::string text = what;
    // Without a context there is no code to ask for, and the text stays as given. Otherwise the
    // library's wording follows in brackets, as in "no sound server (Connection refused)".
    const int error = m_context ? pa().context_errno(m_context) : PA_OK;
    if (error != PA_OK) {
        if (const char *detail = pa().strerror(error))
            text += std::string(" (") + detail + ")";
    }
    return text;
}

bool PulseOutput::connect(const std::string &streamName, long rate, int channels,
                          double bufferSeconds)
{
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate),
                                      static_cast<uint8_t>(channels)};
    // The arguments are checked as passed, not as narrowed above: 258 channels would become 2 in
    // eight bits and look valid.
    if (rate <= 0 || channels <= 0 || channels > int(PA_CHANNELS_MAX) ||
        !pa().sample_spec_valid(&sampleFormat))
        return false;
    m_sampleFormat = sampleFormat;
    // Bytes of one sample for every channel, for example 2 x 2 = 4 for stereo; play() rounds its
    // writes to this.
    m_frameBytes = pa().frame_size(&sampleFormat);
    m_loop = pa().threaded_mainloop_new();
    if (!m_loop)
        return false;
    m_context = pa().context_new(pa().threaded_mainloop_get_api(m_loop), "VPlinq");
    if (!m_context)
        return false;
    // Set before the loop starts, so no change of state goes by without a wake-up.
    pa().context_set_state_callback(m_context, wakeContext, m_loop);

    pa().threaded_mainloop_lock(m_loop);
    // Unlocks on every return below, whether connecting succeeds or not.
    struct Unlock
    {
        pa_threaded_mainloop *loop;
        ~Unlock() { pa().threaded_mainloop_unlock(loop); }
    } unlock{m_loop};
    // Started with the lock held: the loop thread cannot dispatch anything until the first wait
    // below lets go of it.
    if (pa().threaded_mainloop_start(m_loop) < 0)
        return false;
    // The user's own client settings decide whether a missing server may be started, as with
    // any other sound program.
    if (pa().context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return false;
    // The state is read before each wait, so a change that has already happened is not slept
    // through.
    for (;;) {
        const pa_context_state_t state = pa().context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false; // no server (and none started): fails as soon as the socket refuses
        pa().threaded_mainloop_wait(m_loop);
    }

    m_stream = pa().stream_new(m_context, streamName.c_str(), &sampleFormat, nullptr);
    if (!m_stream)
        return false;
    pa().stream_set_state_callback(m_stream, wakeStream, m_loop);
    pa().stream_set_write_callback(m_stream, wakeWritable, m_loop);
    // A small target: the server holds (and a stop throws away) no more than this, and a write
    // waits at most as long as it takes to play. The server picks the request size and the
    // prebuffer within it.
    pa_buffer_attr attr;
    // The all-ones value leaves a field to the server; fragsize matters only for recording.
    attr.maxlength = static_cast<uint32_t>(-1);
    // Seconds become microseconds and then bytes: 0.25 s of 44100 Hz stereo is 250000
    // microseconds, 11025 frames, 44100 bytes.
    attr.tlength = static_cast<uint32_t>(
        pa().usec_to_bytes(static_cast<pa_usec_t>(bufferSeconds * PA_USEC_PER_SEC), &sampleFormat));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Timing updates keep the latency, and with it what has been heard, current.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa().stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa().stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        // The context is checked as well, so losing the connection ends the wait and not only a
        // refusal of the stream.
        if (!PA_STREAM_IS_GOOD(state) || !contextUsable())
            return false;
        pa().threaded_mainloop_wait(m_loop);
    }
}

PulseOutput::~PulseOutput()
{
    // No loop means connect() stopped before it had created anything.
    if (!m_loop)
        return;
    pa().threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (m_stream) {
        if (streamUsable()) {
            // Once the server has answered, the stream is gone from its sink: nothing of it
            // plays on after this returns.
            pa().stream_disconnect(m_stream);
            // The stream callback wakes this wait, so it may be removed only afterwards. A lost
            // connection ends the loop too, as no answer would come.
            while (contextUsable() && pa().stream_get_state(m_stream) == PA_STREAM_READY)
                pa().threaded_mainloop_wait(m_loop);
        }
        // Cleared before the references go, so that no late event calls back with a loop about to
        // be freed.
        pa().stream_set_state_callback(m_stream, nullptr, nullptr);
        pa().stream_set_write_callback(m_stream, nullptr, nullptr);
        pa().stream_unref(m_stream);
    }
    if (m_context) {
        pa().context_set_state_callback(m_context, nullptr, nullptr);
        pa().context_disconnect(m_context);
        pa().context_unref(m_context);
    }
    pa().threaded_mainloop_unlock(m_loop);
    // Stopping waits for the loop thread to end, and that thread needs the lock to get there;
    // hence the unlock first.
    pa().threaded_mainloop_stop(m_loop);
    pa().threaded_mainloop_free(m_loop);
}

bool PulseOutput::contextUsable() const
{
    return m_context && pa().context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseOutput::streamUsable() const
{
    return contextUsable() && m_stream && pa().stream_get_state(m_stream) == PA_STREAM_READY;
}

// Returns how many bytes the server took. Fewer than asked means an interruption, a lost stream or
// a failed write; failed() tells whether the stream is gone.
size_t PulseOutput::play(const unsigned char *data, size_t bytes)
{
    pa().threaded_mainloop_lock(m_loop);
    forgetDrain();
    size_t done = 0;
    while (done < bytes && !m_interrupted && streamUsable()) {
        size_t room = pa().stream_writable_size(m_stream);
        if (room == static_cast<size_t>(-1))
            break;
        // Only whole frames are written: with 4-byte frames, room for 4098 bytes counts as 4096,
        // and room for 3 counts as none. This relies on the caller passing whole frames too.
        room -= room % m_frameBytes;
        if (room == 0) {
            pa().threaded_mainloop_wait(m_loop); // the server asks for more, or a stop comes
            continue;
        }
        const size_t chunk = std::min(room, bytes - done);
        // With no free callback given, the library copies the samples, so the caller may reuse its
        // buffer at once.
        if (pa().stream_write(m_stream, data + done, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        done += chunk;
    }
    pa().threaded_mainloop_unlock(m_loop);
    return done;
}

size_t PulseOutput::buffered()
{
    pa().threaded_mainloop_lock(m_loop);
    pa_usec_t latency = 0;
    int negative = 0;
    size_t bytes = 0;
    // Latency is time, turned into bytes of this format: 50000 microseconds of 44100 Hz stereo is
    // 8820 bytes. A latency that is unknown or negative counts as nothing buffered.
    if (streamUsable() && pa().stream_get_latency(m_stream, &latency, &negative) == 0 && !negative)
        bytes = pa().usec_to_bytes(latency, &m_sampleFormat);
    pa().threaded_mainloop_unlock(m_loop);
    return bytes;
}

// Starts the drain and returns; playedOut() is then polled for its end. A second call keeps the
// drain already running.
void PulseOutput::playRest()
{
    pa().threaded_mainloop_lock(m_loop);
    // A drain also plays what is less than the prebuffer.
    if (!m_drain && streamUsable()) {
        m_drain = pa().stream_drain(m_stream, nullptr, nullptr);
        if (m_drain)
            pa().operation_set_state_callback(m_drain, wakeOperation, m_loop);
    }
    pa().threaded_mainloop_unlock(m_loop);
}

bool PulseOutput::playedOut()
{
    pa().threaded_mainloop_lock(m_loop);
    // A missing drain or a lost stream also counts as played out, so a caller that polls does not
    // wait for an answer that cannot come.
    const bool done =
        !m_drain || !streamUsable() || pa().operation_get_state(m_drain) != PA_OPERATION_RUNNING;
    pa().threaded_mainloop_unlock(m_loop);
    return done;
}

// Needs the main loop lock. The callback goes first because cancelling is itself a change of state
// that would trigger it; the null at the end makes a repeated call harmless.
void PulseOutput::forgetDrain()
{
    if (!m_drain)
        return;
    pa().operation_set_state_callback(m_drain, nullptr, nullptr);
    pa().operation_cancel(m_drain);
    pa().operation_unref(m_drain);
    m_drain = nullptr;
}

void PulseOutput::drop()
{
    pa().threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (streamUsable())
        release(pa().stream_flush(m_stream, nullptr, nullptr));
    pa().threaded_mainloop_unlock(m_loop);
}

void PulseOutput::drain()
{
    pa().threaded_mainloop_lock(m_loop);
    // Takes over a drain that playRest() began instead of sending another. The member is cleared
    // because finish() gives up the reference, which forgetDrain() must not do a second time.
    pa_operation *operation = m_drain;
    m_drain = nullptr;
    if (!operation && !m_interrupted && streamUsable())
        operation = pa().stream_drain(m_stream, nullptr, nullptr);
    finish(operation);
    pa().threaded_mainloop_unlock(m_loop);
}

// Corking halts playback but keeps the samples held by the server, unlike drop(). The pending
// drain is forgotten and resume() does not start it again; that takes another playRest().
void PulseOutput::pause()
{
    pa().threaded_mainloop_lock(m_loop);
    forgetDrain();
    if (streamUsable())
        release(pa().stream_cork(m_stream, 1, nullptr, nullptr));
    pa().threaded_mainloop_unlock(m_loop);
}

void PulseOutput::resume()
{
    pa().threaded_mainloop_lock(m_loop);
    if (streamUsable())
        release(pa().stream_cork(m_stream, 0, nullptr, nullptr));
    pa().threaded_mainloop_unlock(m_loop);
}

void PulseOutput::interrupt()
{
    pa().threaded_mainloop_lock(m_loop);
    // Set under the lock, so it cannot slip in between a waiter's check of the flag and its sleep.
    // Nothing in this class clears it: from then on play() takes no bytes.
    m_interrupted = true;
    pa().threaded_mainloop_signal(m_loop, 0);
    pa().threaded_mainloop_unlock(m_loop);
}

bool PulseOutput::failed()
{
    pa().threaded_mainloop_lock(m_loop);
    const bool gone = !streamUsable();
    pa().threaded_mainloop_unlock(m_loop);
    return gone;
}

std::string PulseOutput::failure()
{
    pa().threaded_mainloop_lock(m_loop);
    std::string text;
    // The connection is asked first, since a lost connection makes the stream unusable as well.
    // The text stays empty while both are ready.
    if (!contextUsable())
        text = problem("the sound server went away");
    else if (!streamUsable())
        text = problem("the sound server ended the stream");
    pa().threaded_mainloop_unlock(m_loop);
    return text;
}

void PulseOutput::rename(const std::string &name)
{
    pa().threaded_mainloop_lock(m_loop);
    if (streamUsable())
        release(pa().stream_set_name(m_stream, name.c_str(), nullptr, nullptr));
    pa().threaded_mainloop_unlock(m_loop);
}

void PulseOutput::finish(pa_operation *operation)
{
    // Starting an operation can fail and give null; then there is nothing to wait for.
    if (!operation)
        return;
    pa().operation_set_state_callback(operation, wakeOperation, m_loop);
    while (pa().operation_get_state(operation) == PA_OPERATION_RUNNING) {
        // Checked at every wake, so interrupt() or a lost server ends the wait even though the
        // operation still counts as running.
        if (m_interrupted || !streamUsable()) {
            pa().operation_cancel(operation);
            break;
        }
        pa().threaded_mainloop_wait(m_loop);
    }
    pa().operation_set_state_callback(operation, nullptr, nullptr);
    pa().operation_unref(operation);
}

void PulseOutput::release(pa_operation *operation)
{
    if (operation)
        pa().operation_unref(operation);
}

} // namespace mpegdll
