/*
 * Binds a struct of function pointers to the PulseAudio client library at run time, so the program
 * has no link-time dependency on it. The first call of get() runs load(), which opens the library
 * and looks up each entry point by name; later calls reuse that stored outcome. The result is all
 * or nothing: a caller gets a complete table or null.
 */
#include "player/PulseFunctions.h"

#include <QLibrary>

#include <type_traits>

namespace {

// The strings and the fields are paired by hand and the compiler can't check them: a wrong name
// would give a pointer called with the wrong signature. A new function needs its field in the
// struct and its line here.
bool load(PulseFunctions &f)
{
    // Kept loaded for the run: streams and callbacks of the library may outlive any one user.
    static QLibrary library(QStringLiteral("pulse"), 0);
    if (!library.load())
        return false;
    bool all = true;
    const auto resolve = [&all](auto &function, const char *name) {
        // The lambda takes the field by reference, so decltype yields a reference type; it is
        // stripped to get the pointer type for the cast.
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        // One missing symbol keeps this false for good, whatever resolves after it.
        all = all && function;
    };
    resolve(f.mainloop_new, "pa_mainloop_new");
    resolve(f.mainloop_free, "pa_mainloop_free");
    resolve(f.mainloop_get_api, "pa_mainloop_get_api");
    resolve(f.mainloop_prepare, "pa_mainloop_prepare");
    resolve(f.mainloop_poll, "pa_mainloop_poll");
    resolve(f.mainloop_dispatch, "pa_mainloop_dispatch");
    resolve(f.mainloop_iterate, "pa_mainloop_iterate");
    resolve(f.context_new, "pa_context_new");
    resolve(f.context_connect, "pa_context_connect");
    resolve(f.context_get_state, "pa_context_get_state");
    resolve(f.context_get_server_info, "pa_context_get_server_info");
    resolve(f.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name");
    resolve(f.context_disconnect, "pa_context_disconnect");
    resolve(f.context_unref, "pa_context_unref");
    resolve(f.operation_get_state, "pa_operation_get_state");
    resolve(f.operation_cancel, "pa_operation_cancel");
    resolve(f.operation_unref, "pa_operation_unref");
    resolve(f.channel_map_init_auto, "pa_channel_map_init_auto");
    resolve(f.stream_new, "pa_stream_new");
    resolve(f.stream_set_read_callback, "pa_stream_set_read_callback");
    resolve(f.stream_connect_record, "pa_stream_connect_record");
    resolve(f.stream_get_state, "pa_stream_get_state");
    resolve(f.stream_readable_size, "pa_stream_readable_size");
    resolve(f.stream_peek, "pa_stream_peek");
    resolve(f.stream_drop, "pa_stream_drop");
    resolve(f.stream_disconnect, "pa_stream_disconnect");
    resolve(f.stream_unref, "pa_stream_unref");
    return all;
}

} // namespace

const PulseFunctions *PulseFunctions::get()
{
    static PulseFunctions functions{};
    // Initialised once, after the table above, so a failed load is remembered and not tried again.
    static const bool loaded = load(functions);
    return loaded ? &functions : nullptr;
}
