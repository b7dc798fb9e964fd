#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace mpegdll {

// The parts of libpulse the sound output uses, loaded when a PulseAudio output is first opened:
// a program that loads this library without playing a song does not load the sound server's
// client library and its codec libraries.
struct PulseApi
{
    // The functions, loaded at the first call and kept while the process runs; null when the
    // library or one of its functions is missing.
    static const PulseApi *get();

    decltype(&::pa_context_connect) context_connect;
    decltype(&::pa_context_disconnect) context_disconnect;
    decltype(&::pa_context_errno) context_errno;
    decltype(&::pa_context_get_state) context_get_state;
    decltype(&::pa_context_new) context_new;
    decltype(&::pa_context_set_state_callback) context_set_state_callback;
    decltype(&::pa_context_unref) context_unref;
    decltype(&::pa_frame_size) frame_size;
    decltype(&::pa_operation_cancel) operation_cancel;
    decltype(&::pa_operation_get_state) operation_get_state;
    decltype(&::pa_operation_set_state_callback) operation_set_state_callback;
    decltype(&::pa_operation_unref) operation_unref;
    decltype(&::pa_sample_spec_valid) sample_spec_valid;
    decltype(&::pa_stream_connect_playback) stream_connect_playback;
    decltype(&::pa_stream_cork) stream_cork;
    decltype(&::pa_stream_disconnect) stream_disconnect;
    decltype(&::pa_stream_drain) stream_drain;
    decltype(&::pa_stream_flush) stream_flush;
    decltype(&::pa_stream_get_latency) stream_get_latency;
    decltype(&::pa_stream_get_state) stream_get_state;
    decltype(&::pa_stream_new) stream_new;
    decltype(&::pa_stream_set_name) stream_set_name;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback;
    decltype(&::pa_stream_set_write_callback) stream_set_write_callback;
    decltype(&::pa_stream_unref) stream_unref;
    decltype(&::pa_stream_writable_size) stream_writable_size;
    decltype(&::pa_stream_write) stream_write;
    decltype(&::pa_strerror) strerror;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&::pa_threaded_mainloop_signal) threaded_mainloop_signal;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&::pa_threaded_mainloop_wait) threaded_mainloop_wait;
    decltype(&::pa_usec_to_bytes) usec_to_bytes;
};

} // namespace mpegdll
