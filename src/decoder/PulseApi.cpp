/*
 * Fills one process-wide table of libpulse function pointers at run time through dlopen and dlsym.
 * The first call of PulseApi::get() runs load(), which looks up each name and reports whether all
 * of them were found. Later calls reuse that answer, so a caller gets either a complete table or
 * null and needs no check per function.
 */
#include "decoder/PulseApi.h"

#include <dlfcn.h>

#include <type_traits>

namespace mpegdll {

namespace {

bool load(PulseApi &api)
{
    // Never closed: streams and callbacks of the library may outlive any one output.
    void *library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    // Without the library no name is looked up: the table stays zeroed and get() answers null.
    if (!library)
        return false;
    bool all = true;
    // Each table field comes in by reference, and its own type chooses the cast for the untyped
    // pointer dlsym returns. decltype gives a reference type here, which has to be stripped before
    // it can serve as the target of that cast.
    const auto resolve = [&](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
        // One missing name turns the result false for good; the remaining lookups still run but
        // cannot turn it back.
        all = all && function;
    };
    resolve(api.context_connect, "pa_context_connect");
    resolve(api.context_disconnect, "pa_context_disconnect");
    resolve(api.context_errno, "pa_context_errno");
    resolve(api.context_get_state, "pa_context_get_state");
    resolve(api.context_new, "pa_context_new");
    resolve(api.context_set_state_callback, "pa_context_set_state_callback");
    resolve(api.context_unref, "pa_context_unref");
    resolve(api.frame_size, "pa_frame_size");
    resolve(api.operation_cancel, "pa_operation_cancel");
    resolve(api.operation_get_state, "pa_operation_get_state");
    resolve(api.operation_set_state_callback, "pa_operation_set_state_callback");
    resolve(api.operation_unref, "pa_operation_unref");
    resolve(api.sample_spec_valid, "pa_sample_spec_valid");
    resolve(api.stream_connect_playback, "pa_stream_connect_playback");
    resolve(api.stream_cork, "pa_stream_cork");
    resolve(api.stream_disconnect, "pa_stream_disconnect");
    resolve(api.stream_drain, "pa_stream_drain");
    resolve(api.stream_flush, "pa_stream_flush");
    resolve(api.stream_get_latency, "pa_stream_get_latency");
    resolve(api.stream_get_state, "pa_stream_get_state");
    resolve(api.stream_new, "pa_stream_new");
    resolve(api.stream_set_name, "pa_stream_set_name");
    resolve(api.stream_set_state_callback, "pa_stream_set_state_callback");
    resolve(api.stream_set_write_callback, "pa_stream_set_write_callback");
    resolve(api.stream_unref, "pa_stream_unref");
    resolve(api.stream_writable_size, "pa_stream_writable_size");
    resolve(api.stream_write, "pa_stream_write");
    resolve(api.strerror, "pa_strerror");
    resolve(api.threaded_mainloop_free, "pa_threaded_mainloop_free");
    resolve(api.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
    resolve(api.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
    resolve(api.threaded_mainloop_new, "pa_threaded_mainloop_new");
    resolve(api.threaded_mainloop_signal, "pa_threaded_mainloop_signal");
    resolve(api.threaded_mainloop_start, "pa_threaded_mainloop_start");
    resolve(api.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
    resolve(api.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
    resolve(api.threaded_mainloop_wait, "pa_threaded_mainloop_wait");
    resolve(api.usec_to_bytes, "pa_usec_to_bytes");
    return all;
}

} // namespace

const PulseApi *PulseApi::get()
{
    static PulseApi api{};
    // Initialised exactly once, even when several threads arrive together, and after the table
    // above has been zeroed. A failed load is remembered too: no later call tries again.
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}

} // namespace mpegdll
