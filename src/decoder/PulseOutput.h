#pragma once

#include "decoder/AudioOutput.h"

#include <pulse/sample.h>

#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

namespace mpegdll {

// A playback stream on the PulseAudio (or PipeWire) server. Its buffer is kept small, so a
// write never waits longer than that buffer takes to play, and every wait can be interrupted:
// stopping never waits for the server.
class PulseOutput final : public AudioOutput
{
public:
    // Connects to the default server and opens a stream of 16-bit samples on the default sink;
    // nullptr when there is no server or it refuses the stream, and why says which.
    static std::unique_ptr<PulseOutput> open(const std::string &streamName, long rate, int channels,
                                             double bufferSeconds, std::string &why);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    size_t play(const unsigned char *data, size_t bytes) override;
    // What the stream and the sink still hold, from the server's latency.
    size_t buffered() override;
    void drop() override;
    void drain() override;
    void playRest() override;
    bool playedOut() override;
    void pause() override;
    void resume() override;
    void interrupt() override;
    // The connection or the stream is gone (the server went away, or ended the stream).
    bool failed() override;
    std::string failure() override;
    void rename(const std::string &name) override;

private:
    PulseOutput() = default;
    bool connect(const std::string &streamName, long rate, int channels, double bufferSeconds);
    // Called with the main loop locked.
    bool contextUsable() const;
    // What went wrong with the connection or the stream; main loop locked.
    std::string problem(const char *what) const;
    bool streamUsable() const;
    // Waits, the main loop locked, until the operation is done, the connection fails or the
    // output is interrupted (then the operation is cancelled). Takes the reference.
    void finish(pa_operation *operation);
    // Sends the command without waiting for its answer. Takes the reference.
    static void release(pa_operation *operation);
    // Forgets a drain that playRest() started; more is written, or nothing is played out.
    void forgetDrain();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_sample_spec m_sampleFormat{};
    size_t m_frameBytes = 0;
    pa_operation *m_drain = nullptr; // started by playRest()
    bool m_interrupted = false;      // guarded by the main loop lock
};

} // namespace mpegdll
