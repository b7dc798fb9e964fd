#pragma once
// Helpers for the decoder tests: a direct libmpg123 decode to compare against, PCM file readers
// and a memory stream behind the six stream callbacks.

#include "decoder/mpegdll.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

struct Pcm
{
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    bool ok = false;

    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Decodes the whole file with libmpg123 itself: 16-bit signed, its default parameters.
Pcm decodeDirectly(const QString &path);
// Reads a WAV file written by the library (RIFF, PCM 16-bit); ok false when the header is wrong.
Pcm readWav(const QString &path);
// Reads raw 16-bit little-endian samples.
std::vector<int16_t> readRaw(const QString &path);

// Waits for the ended byte with an atomic load; false after timeoutMs.
bool waitEnded(const uint8_t &flag, int timeoutMs);

// A stream of bytes in memory behind the six callbacks. With bytesPerSecond > 0 each read sleeps
// so the stream arrives at that rate, which makes a PCM-file playback last long enough to pause,
// seek and stop it midway.
class MemoryStream
{
public:
    MemoryStream(std::vector<char> bytes, bool nonseekable, int bytesPerSecond = 0);
    // Closes the library's stream first, so no callback reaches a stream that is gone.
    ~MemoryStream();
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    // Calls the library's Open with this stream.
    void open();

    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> restarts{0};
    std::atomic<bool> failReads{false};

private:
    static void onOpen(void *self, mpd_bool *nonseekable, void **context);
    static void onClose(void *self, void *context);
    static void onRestart(void *self, void *context, mpd_bool *res);
    static void onRead(void *self, void *context, void *buffer, uint32_t want, uint32_t *got,
                       mpd_bool *res);
    static void onSeek(void *self, void *context, int32_t offset, int32_t method, int32_t *res);
    static void onSize(void *self, void *context, int32_t *res);

    std::vector<char> m_bytes;
    bool m_nonseekable;
    int m_bytesPerSecond;
    size_t m_pos = 0;
};
