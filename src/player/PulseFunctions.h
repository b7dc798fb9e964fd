#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

// The parts of libpulse the level meter uses, loaded when the meter first connects: a program
// that never plays does not load the sound server's client library (and its codec libraries).
struct PulseFunctions
{
    // The functions, loaded at the first call and kept for the run; null when the library or one
    // of its functions is missing.
    static const PulseFunctions *get();

    decltype(&::pa_mainloop_new) mainloop_new;
    decltype(&::pa_mainloop_free) mainloop_free;
    decltype(&::pa_mainloop_get_api) mainloop_get_api;
    decltype(&::pa_mainloop_prepare) mainloop_prepare;
    decltype(&::pa_mainloop_poll) mainloop_poll;
    decltype(&::pa_mainloop_dispatch) mainloop_dispatch;
    decltype(&::pa_mainloop_iterate) mainloop_iterate;
    decltype(&::pa_context_new) context_new;
    decltype(&::pa_context_connect) context_connect;
    decltype(&::pa_context_get_state) context_get_state;
    decltype(&::pa_context_get_server_info) context_get_server_info;
    decltype(&::pa_context_get_sink_info_by_name) context_get_sink_info_by_name;
    decltype(&::pa_context_disconnect) context_disconnect;
    decltype(&::pa_context_unref) context_unref;
    decltype(&::pa_operation_get_state) operation_get_state;
    decltype(&::pa_operation_cancel) operation_cancel;
    decltype(&::pa_operation_unref) operation_unref;
    decltype(&::pa_channel_map_init_auto) channel_map_init_auto;
    decltype(&::pa_stream_new) stream_new;
    decltype(&::pa_stream_set_read_callback) stream_set_read_callback;
    decltype(&::pa_stream_connect_record) stream_connect_record;
    decltype(&::pa_stream_get_state) stream_get_state;
    decltype(&::pa_stream_readable_size) stream_readable_size;
    decltype(&::pa_stream_peek) stream_peek;
    decltype(&::pa_stream_drop) stream_drop;
    decltype(&::pa_stream_disconnect) stream_disconnect;
    decltype(&::pa_stream_unref) stream_unref;
};
