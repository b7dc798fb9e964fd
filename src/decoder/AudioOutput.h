#pragma once

#include <cstddef>
#include <string>

namespace mpegdll {

// Where the playback thread sends decoded 16-bit samples: a sound server, a sound device or a
// file. An output serves one run of the playback thread at a time (a live one may be kept open for
// the next run, see Decoder); every call but interrupt() comes from the thread using it.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Hands bytes over, waiting for room; returns how many were taken (fewer when the output
    // failed or was interrupted).
    virtual size_t play(const unsigned char *data, size_t bytes) = 0;
    // Bytes taken but still held before the device.
    virtual size_t buffered() = 0;
    // Throws away what has been handed over and not yet heard.
    virtual void drop() = 0;
    // Waits until everything handed over has been heard.
    virtual void drain() = 0;
    // Nothing more follows: what has been handed over plays out, even if it is less than the
    // device waits for before it starts. Returns at once.
    virtual void playRest() = 0;
    // After playRest(): true once the device has played everything (or failed); a device that
    // cannot tell says true, and the caller's clock decides.
    virtual bool playedOut() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // From any thread: a wait in play() or drain() returns now, and every later one at once.
    virtual void interrupt() = 0;
    // True once the output can take nothing more: its server or device went away.
    virtual bool failed() { return false; }
    // Why it failed (or could not be opened), in a few words; empty when it is not known.
    virtual std::string failure() { return {}; }
    // The name a sound server lists the stream under, for the next song on a kept output.
    virtual void rename(const std::string &) {}
};

} // namespace mpegdll
