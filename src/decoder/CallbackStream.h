#pragma once

#include "decoder/mpegdll.h"

#include <sys/types.h>

struct mpg123_handle_struct;

namespace mpegdll {

struct StreamCallbacks
{
    mpd_open_cb open = nullptr;
    mpd_close_cb close = nullptr;
    mpd_restart_cb restart = nullptr;
    mpd_read_cb read = nullptr;
    mpd_seek_cb seek = nullptr;
    mpd_size_cb size = nullptr;

    bool complete() const { return open && close && restart && read && seek && size; }
};

// Adapts the caller's six stream callbacks to libmpg123's replaceable reader.
class CallbackStream
{
public:
    CallbackStream(const StreamCallbacks &callbacks, void *context);
    ~CallbackStream(); // calls the close callback once
    CallbackStream(const CallbackStream &) = delete;
    CallbackStream &operator=(const CallbackStream &) = delete;

    // Installs the reader on mh and opens it; false when libmpg123 refuses.
    bool attach(mpg123_handle_struct *mh);
    bool seekable() const { return !m_nonseekable; }
    // Size in bytes, or -1 when the stream does not know it.
    long size();
    // Asks a non-seekable stream to go back to its first byte.
    bool rewind();

private:
    static ssize_t readThunk(void *self, void *buffer, size_t count);
    static off_t seekThunk(void *self, off_t offset, int whence);

    StreamCallbacks m_cb;
    void *m_context;
    void *m_streamContext = nullptr;
    bool m_nonseekable = false;
};

} // namespace mpegdll
