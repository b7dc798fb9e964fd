// The exported C functions: each forwards to the one Decoder, records the code it left for
// LastError() and keeps every C++ exception on this side of the interface.
#include "decoder/mpegdll.h"

#include "decoder/Decoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Built on first use, which happens inside guarded(): a constructor that throws becomes
// MPD_ERR_INTERNAL, and the next call tries again.
mpegdll::Decoder &decoder()
{
    static mpegdll::Decoder instance;
    return instance;
}

std::mutex g_api;
// Atomic because it is written and read outside the g_api lock.
std::atomic<int32_t> g_lastError{MPD_ERR_NONE};

// Runs body on the decoder with g_api held and stores the code it returns. The catch covers taking
// the lock and creating the decoder too, so no exception reaches a C caller.
template <typename F> void guarded(F &&body)
{
    int code;
    try {
        std::lock_guard lock(g_api);
        code = body(decoder());
    } catch (...) {
        code = MPD_ERR_INTERNAL;
    }
    g_lastError = code;
}

} // namespace

extern "C" {

int init(void)
{
    guarded([](mpegdll::Decoder &d) { return d.init(); });
    // Nonzero means success here, the reverse of Play(), GetOutputPeak() and SetOutputVolume(),
    // which return 0 for it.
    return g_lastError == MPD_ERR_NONE ? 1 : 0;
}

void deinit(void)
{
    guarded([](mpegdll::Decoder &d) {
        d.deinit();
        return MPD_ERR_NONE;
    });
}

void Open(const char *fileName, int32_t fromStream, mpd_open_cb openStream,
          mpd_close_cb closeStream, mpd_restart_cb restartStream, mpd_read_cb readStream,
          mpd_seek_cb seekStream, mpd_size_cb getStreamSize, void *context)
{
    guarded([&](mpegdll::Decoder &d) {
        // Any nonzero fromStream selects the callbacks; fileName is then not looked at.
        if (!fromStream)
            return d.openFile(fileName);
        mpegdll::StreamCallbacks cb;
        cb.open = openStream;
        cb.close = closeStream;
        cb.restart = restartStream;
        cb.read = readStream;
        cb.seek = seekStream;
        cb.size = getStreamSize;
        return d.openStream(cb, context);
    });
}

void Pause(int32_t continueFlag)
{
    // The flag is turned round: 0 calls pause(true), any other value pause(false).
    guarded([&](mpegdll::Decoder &d) { return d.pause(continueFlag == 0); });
}

void Restart(void)
{
    guarded([](mpegdll::Decoder &d) { return d.restart(); });
}

void Stop(void)
{
    guarded([](mpegdll::Decoder &d) { return d.stop(); });
}

void SetPriority(int32_t priority)
{
    guarded([&](mpegdll::Decoder &d) { return d.setPriority(priority); });
}

void SetOutputDevice(int32_t device, const char *fileName)
{
    guarded([&](mpegdll::Decoder &d) { return d.setOutputDevice(device, fileName); });
}

int32_t Play(int32_t startPos, int32_t endPos, uint8_t *endedFlag)
{
    guarded([&](mpegdll::Decoder &d) { return d.play(startPos, endPos, endedFlag); });
    return g_lastError == MPD_ERR_NONE ? 0 : 1;
}

void Close(void)
{
    guarded([](mpegdll::Decoder &d) { return d.close(); });
}

int32_t GetFrequency(void)
{
    // Preset so that a call that throws before a value is written still returns 0. The other
    // numeric getters work the same way.
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.frequency(value); });
    return value;
}

int32_t GetBitrate(void)
{
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.bitrate(value); });
    return value;
}

int32_t GetLayer(void)
{
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.layer(value); });
    return value;
}

int32_t GetPlayerMode(void)
{
    int32_t value = MPD_MODE_NONE;
    guarded([&](mpegdll::Decoder &d) {
        value = d.mode();
        return MPD_ERR_NONE;
    });
    return value;
}

int32_t GetCurrentPos(void)
{
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.currentPos(value); });
    return value;
}

int32_t GetLength(void)
{
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.length(value); });
    return value;
}

void ResetPlayerMode(void)
{
    guarded([](mpegdll::Decoder &d) { return d.resetMode(); });
}

void Seek(int32_t pos)
{
    guarded([&](mpegdll::Decoder &d) { return d.seek(pos); });
}

int32_t LastError(void)
{
    // Does not go through guarded(), which would overwrite the very code being asked for; it does
    // not wait for the lock either.
    return g_lastError;
}

int32_t GetOutputPeak(int32_t *left, int32_t *right)
{
    guarded([&](mpegdll::Decoder &d) { return d.peak(left, right); });
    return g_lastError == MPD_ERR_NONE ? 0 : 1;
}

int32_t SetOutputVolume(int32_t percent)
{
    guarded([&](mpegdll::Decoder &d) { return d.setVolume(percent); });
    return g_lastError == MPD_ERR_NONE ? 0 : 1;
}

int32_t GetOutputFailure(char *text, int32_t size)
{
    std::string failure;
    guarded([&](mpegdll::Decoder &d) {
        // Copied while the lock is held, so the text can be cut and handed out below without it.
        failure = d.outputFailure();
        return MPD_ERR_NONE;
    });
    if (text && size > 0) {
        // One byte is kept for the NUL: with size 5, "no sound server" arrives as "no s".
        const size_t n = std::min(failure.size(), size_t(size - 1));
        std::memcpy(text, failure.data(), n);
        text[n] = '\0';
    }
    // The full length, 15 in that example, so a result of size or more tells the caller that the
    // text was cut.
    return static_cast<int32_t>(failure.size());
}

int32_t GetOutputVolume(void)
{
    // 0 is also a valid volume; LastError() tells silence from a failed call.
    int32_t value = 0;
    guarded([&](mpegdll::Decoder &d) { return d.volume(value); });
    return value;
}

} // extern "C"
