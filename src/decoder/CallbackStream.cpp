/*
 * Feeds libmpg123 from the caller's callbacks. The constructor opens the stream, and attach()
 * registers two static thunks with this object as their handle, through which libmpg123 then reads
 * and seeks. The object must stay alive until libmpg123 has closed that handle; after rewind(),
 * attach() can be called again.
 */
#include "decoder/CallbackStream.h"

#include <mpg123.h>

#include <climits>
#include <cstdio>

namespace mpegdll {

CallbackStream::CallbackStream(const StreamCallbacks &callbacks, void *context)
    : m_cb(callbacks), m_context(context)
{
    mpd_bool nonseekable = 0;
    m_cb.open(m_context, &nonseekable, &m_streamContext);
    m_nonseekable = nonseekable != 0;
}

CallbackStream::~CallbackStream()
{
    m_cb.close(m_context, m_streamContext);
}

bool CallbackStream::attach(mpg123_handle *mh)
{
    // A non-seekable stream still gets the seek thunk: its -1 is how libmpg123 learns it.
    if (mpg123_replace_reader_handle(mh, &CallbackStream::readThunk, &CallbackStream::seekThunk,
                                     nullptr) != MPG123_OK)
        return false;
    if (m_nonseekable) {
        // Lets libmpg123 peek ahead for sync without seeking back.
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_SEEKBUFFER, 0.0);
        // The length cannot be measured by seeking here, so a positive size from the stream is
        // passed on.
        const long bytes = size();
        if (bytes > 0)
            mpg123_set_filesize(mh, bytes);
    } else {
        // The flag stays on the handle, so one set for an earlier non-seekable stream is cleared.
        mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_SEEKBUFFER, 0.0);
    }
    return mpg123_open_handle(mh, this) == MPG123_OK;
}

long CallbackStream::size()
{
    int32_t res = -1;
    m_cb.size(m_context, m_streamContext, &res);
    return res;
}

bool CallbackStream::rewind()
{
    mpd_bool res = 0;
    m_cb.restart(m_context, m_streamContext, &res);
    return res != 0;
}

ssize_t CallbackStream::readThunk(void *self, void *buffer, size_t count)
{
    auto *s = static_cast<CallbackStream *>(self);
    const uint32_t want = count > 0x7fffffffu ? 0x7fffffffu : static_cast<uint32_t>(count);
    uint32_t got = 0;
    mpd_bool res = 0;
    s->m_cb.read(s->m_context, s->m_streamContext, buffer, want, &got, &res);
    // A failed read gives -1; success with zero bytes means end of input.
    if (!res)
        return -1;
    return got > want ? static_cast<ssize_t>(want) : static_cast<ssize_t>(got);
}

off_t CallbackStream::seekThunk(void *self, off_t offset, int whence)
{
    auto *s = static_cast<CallbackStream *>(self);
    // The callback takes 32 bits: an offset of 4294967296 would be cast to 0 and seek to the wrong
    // place.
    if (s->m_nonseekable || offset > INT32_MAX || offset < INT32_MIN)
        return -1;
    int32_t method = 0;
    switch (whence) {
    case SEEK_SET:
        method = 0;
        break;
    case SEEK_CUR:
        method = 1;
        break;
    case SEEK_END:
        method = 2;
        break;
    default:
        return -1;
    }
    // Preset to failure, in case the callback leaves it unset.
    int32_t res = -1;
    s->m_cb.seek(s->m_context, s->m_streamContext, static_cast<int32_t>(offset), method, &res);
    return res < 0 ? -1 : static_cast<off_t>(res);
}

} // namespace mpegdll
