#pragma once
// Control interface of the fake decoder library (libmpegdll.so built from FakeDecoder.cpp). The
// fake exports the nineteen names of decoder/mpegdll.h and the two volume ones, records every
// call with its arguments and answers what the test sets here. Tests reach these functions
// through the same loaded module as the player (FakeDecoderControl.h), so both see one state.

#include <cstdint>

#include "decoder/mpegdll.h"

extern "C" {
// Forgets the recorded calls and every answer set below.
typedef void (*fake_reset_fn)(void);
// Calls in order, each as "Name(arg,arg,...)"; pointers show as "null" or "ptr".
typedef int32_t (*fake_call_count_fn)(void);
typedef const char *(*fake_call_fn)(int32_t index);
// Stores value into the ended byte last handed to Play (atomic store); false without one.
typedef int32_t (*fake_set_ended_fn)(uint8_t value);
typedef void (*fake_set_int_fn)(int32_t value);
// Makes LastError answer code after the next call of the named export.
typedef void (*fake_fail_next_fn)(const char *exportName, int32_t code);
typedef void (*fake_set_init_fn)(int32_t ok, int32_t error);
// The six callbacks and the context last handed to Open (nulls before).
struct fake_stream_callbacks
{
    mpd_open_cb open;
    mpd_close_cb close;
    mpd_restart_cb restart;
    mpd_read_cb read;
    mpd_seek_cb seek;
    mpd_size_cb size;
    void *context;
};
typedef fake_stream_callbacks (*fake_stream_fn)(void);
}

#ifdef FAKE_DECODER_LIBRARY
#define FAKE_API __attribute__((visibility("default")))
extern "C" {
FAKE_API void fake_reset(void);
FAKE_API int32_t fake_call_count(void);
FAKE_API const char *fake_call(int32_t index);
FAKE_API int32_t fake_set_ended(uint8_t value);
FAKE_API void fake_set_mode(int32_t value);
FAKE_API void fake_set_position(int32_t value);
FAKE_API void fake_set_length(int32_t value);
FAKE_API void fake_set_play_result(int32_t value);
FAKE_API void fake_fail_next(const char *exportName, int32_t code);
FAKE_API void fake_set_init(int32_t ok, int32_t error);
FAKE_API fake_stream_callbacks fake_stream(void);
}
#endif
