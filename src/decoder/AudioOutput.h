#pragma once

#include <cstddef>

namespace mpegdll {

// Where the playback thread sends decoded 16-bit samples: a sound server, a sound device or a
// file. One output lasts one run of the playback thread; every call but interrupt() comes from
// that thread.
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
};

} // namespace mpegdll
