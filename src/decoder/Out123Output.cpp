/*
 * Plays sound through a libout123 handle. open() creates the handle, sets its options, opens a
 * driver and starts it with the sample format; a failure after creation deletes the handle and
 * gives nullptr, so an object exists only around a started handle. The object owns that handle
 * until its destructor deletes it, and the other methods hand their work straight to the library.
 */
#include "decoder/Out123Output.h"

#include <out123.h>

namespace mpegdll {

std::unique_ptr<Out123Output> Out123Output::open(const char *drivers, const char *device,
                                                 const std::string &name,
                                                 double deviceBufferSeconds, long rate,
                                                 int channels, int encoding)
{
    out123_struct *ao = out123_new();
    if (!ao)
        return nullptr;
    // The options come before out123_open(), because the driver reads them while it opens.
    out123_param2(ao, OUT123_ADD_FLAGS, OUT123_QUIET, 0.0, nullptr);
    out123_param2(ao, OUT123_DEVICEBUFFER, 0, deviceBufferSeconds, nullptr);
    out123_param2(ao, OUT123_NAME, 0, 0.0, name.c_str());
    if (out123_open(ao, drivers, device) != OUT123_OK) {
        out123_del(ao);
        return nullptr;
    }
    if (out123_start(ao, rate, channels, encoding) != OUT123_OK) {
        out123_del(ao); // closes it as well
        return nullptr;
    }
    return std::unique_ptr<Out123Output>(new Out123Output(ao));
}

Out123Output::~Out123Output()
{
    out123_del(m_ao);
}

size_t Out123Output::play(const unsigned char *data, size_t bytes)
{
    return out123_play(m_ao, const_cast<unsigned char *>(data), bytes);
}

size_t Out123Output::buffered()
{
    return out123_buffered(m_ao);
}

void Out123Output::drop()
{
    out123_drop(m_ao);
}

void Out123Output::drain()
{
    out123_drain(m_ao);
}

void Out123Output::pause()
{
    out123_pause(m_ao);
}

void Out123Output::resume()
{
    out123_continue(m_ao);
}

} // namespace mpegdll
