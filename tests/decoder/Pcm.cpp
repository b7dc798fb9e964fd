/*
 * Gives the decoder tests their reference data and a controllable input. One function decodes a
 * file straight through libmpg123, two more read back WAV and raw output, and all three yield
 * 16-bit samples that can be compared one by one. The memory stream hands itself to the library as
 * the self pointer, and its open callback sets the context the other callbacks check. Those
 * callbacks share one read position, which open and restart rewind, reads advance and seeks move.
 */
#include "Pcm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <mpg123.h>

#include <chrono>
#include <cstring>
#include <thread>

Pcm decodeDirectly(const QString &path)
{
    Pcm out;
    int err = 0;
    mpg123_handle *mh = mpg123_new(nullptr, &err);
    if (!mh)
        return out;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    // The cleared format table gets back only signed 16-bit; rate 0 stands for every rate, so
    // nothing is resampled.
    mpg123_format2(mh, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, QFile::encodeName(path).constData()) == MPG123_OK) {
        int encoding = 0;
        if (mpg123_getformat(mh, &out.rate, &out.channels, &encoding) == MPG123_OK) {
            std::vector<unsigned char> block(16384);
            size_t done = 0;
            int rc;
            do {
                rc = mpg123_read(mh, block.data(), block.size(), &done);
                // The byte count is used before rc is tested, so samples delivered together with
                // the final status are kept.
                const size_t n = done / 2;
                const size_t at = out.samples.size();
                out.samples.resize(at + n);
                std::memcpy(out.samples.data() + at, block.data(), n * 2);
            } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
            // A decode error ends the loop too, leaving the samples so far with ok false.
            out.ok = rc == MPG123_DONE;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

namespace {
// Each byte goes through uint8_t first, or a char of 0x80 and above would sign-extend over the
// higher bytes. Bytes 44 AC 00 00 give 0xAC44, 44100.
uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
} // namespace

Pcm readWav(const QString &path)
{
    Pcm out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray b = f.readAll();
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return out;
    int at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const uint32_t size = le32(b, at + 4);
        const int body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            if (le16(b, body) != 1 || le16(b, body + 14) != 16)
                return out;
            out.channels = le16(b, body + 2);
            out.rate = long(le32(b, body + 4));
            haveFormat = true;
        } else if (id == "data") {
            // The format must come first and the data chunk must be the last thing in the file.
            // The sum is 64-bit so that a huge size cannot wrap into a match.
            if (!haveFormat || body + qint64(size) != b.size())
                return out; // a data size that does not match the file: not finished
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), b.constData() + body, out.samples.size() * 2);
            out.ok = true;
            return out;
        }
        // Chunks are padded to even length: a body at 20 of size 5 puts the next header at 26.
        at = body + int(size) + int(size & 1);
    }
    return out;
}

std::vector<int16_t> readRaw(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // An odd last byte is dropped.
    std::vector<int16_t> out(size_t(b.size()) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint16_t(uint8_t(b[int(2 * i)]) | uint8_t(b[int(2 * i + 1)]) << 8));
    return out;
}

bool waitEnded(const uint8_t &flag, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The flag is tested before the clock, so a byte already set succeeds even with a timeout of
    // 0.
    while (__atomic_load_n(&flag, __ATOMIC_ACQUIRE) == 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

MemoryStream::MemoryStream(std::vector<char> bytes, bool nonseekable, int bytesPerSecond)
    : m_bytes(std::move(bytes)), m_nonseekable(nonseekable), m_bytesPerSecond(bytesPerSecond)
{
}

MemoryStream::~MemoryStream()
{
    Close();
}

void MemoryStream::open()
{
    Open(nullptr, 1, &onOpen, &onClose, &onRestart, &onRead, &onSeek, &onSize, this);
}

void MemoryStream::onOpen(void *self, mpd_bool *nonseekable, void **context)
{
    auto *s = static_cast<MemoryStream *>(self);
    ++s->opens;
    s->m_pos = 0;
    *nonseekable = s->m_nonseekable;
    *context = s; // the other callbacks check they get it back
}

void MemoryStream::onClose(void *self, void *context)
{
    auto *s = static_cast<MemoryStream *>(self);
    // A close with the wrong context goes uncounted, so it shows up as a missing close.
    if (context == s)
        ++s->closes;
}

void MemoryStream::onRestart(void *self, void *context, mpd_bool *res)
{
    auto *s = static_cast<MemoryStream *>(self);
    ++s->restarts;
    // Rewinding works on a nonseekable stream too, unlike a seek.
    s->m_pos = 0;
    *res = context == s;
}

void MemoryStream::onRead(void *self, void *context, void *buffer, uint32_t want, uint32_t *got,
                          mpd_bool *res)
{
    auto *s = static_cast<MemoryStream *>(self);
    if (context != s || s->failReads) {
        *got = 0;
        *res = 0;
        return;
    }
    // The position never exceeds the size, so the subtraction cannot wrap. At the end this gives 0
    // bytes with success, distinct from the failed read above.
    const size_t n = std::min<size_t>(want, s->m_bytes.size() - s->m_pos);
    std::memcpy(buffer, s->m_bytes.data() + s->m_pos, n);
    s->m_pos += n;
    *got = uint32_t(n);
    *res = 1;
    // 4096 bytes at 16384 per second sleep 250000 microseconds, on the calling thread.
    if (s->m_bytesPerSecond > 0 && n > 0)
        std::this_thread::sleep_for(
            std::chrono::microseconds(int64_t(n) * 1000000 / s->m_bytesPerSecond));
}

void MemoryStream::onSeek(void *self, void *context, int32_t offset, int32_t method, int32_t *res)
{
    auto *s = static_cast<MemoryStream *>(self);
    int64_t base = 0;
    if (method == 1)
        base = int64_t(s->m_pos);
    else if (method == 2)
        base = int64_t(s->m_bytes.size());
    const int64_t to = base + offset;
    // Landing exactly on the end is allowed; a refused seek leaves the position alone. With 1000
    // bytes, method 2 and offset -128 lead to 872.
    if (context != s || s->m_nonseekable || method < 0 || method > 2 || to < 0 ||
        to > int64_t(s->m_bytes.size())) {
        *res = -1;
        return;
    }
    s->m_pos = size_t(to);
    *res = int32_t(to);
}

void MemoryStream::onSize(void *self, void *context, int32_t *res)
{
    // The size is reported even when the stream is nonseekable.
    auto *s = static_cast<MemoryStream *>(self);
    *res = context == s ? int32_t(s->m_bytes.size()) : -1;
}
