/*
 * mpegdll.h - the calling interface of the MPEG audio decoder library (libmpegdll.so).
 *
 * The player loads libmpegdll.so from its own folder at run time and binds these names with
 * dlsym. Anyone may write another library for it: export the nineteen functions below (plain C
 * names, the default C calling convention of the platform) with these arguments and results.
 *
 * General rules
 *   - One library instance plays one stream at a time; all state is global to the library.
 *   - Every exported function may be called only from one thread at a time (the player calls
 *     them all from its UI thread). They never block for longer than it takes to stop the
 *     playback thread (a few tens of milliseconds).
 *   - Every call, including the getters, sets the code that LastError() returns afterwards:
 *     0 on success, else one of the MPD_ERR_* codes. The player calls LastError() after every
 *     other call and turns a code above 0 into an error message.
 *   - Integers are 32-bit; times are milliseconds; texts are NUL-terminated byte strings in the
 *     file system's encoding, owned by the caller and only read during the call.
 *   - Booleans crossing the interface (mpd_bool) are one byte: 0 false, anything else true.
 *   - The playback thread runs inside the library. The only thing it writes into the caller's
 *     memory is the ended byte handed to Play(), and only with an atomic store (release order):
 *     read it with an atomic load (acquire), for example __atomic_load_n(p, __ATOMIC_ACQUIRE).
 *     Stream callbacks (below) are called from the caller's thread during Open, Seek, Restart,
 *     GetLength and Close, and from the playback thread while playing.
 */
#ifndef VPLINQ_MPEGDLL_H
#define VPLINQ_MPEGDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the exports when this header is compiled into the library (built with hidden
 * visibility); empty for callers. */
#if defined(MPD_BUILDING_LIBRARY)
#define MPD_API __attribute__((visibility("default")))
#else
#define MPD_API
#endif

typedef uint8_t mpd_bool;

/* Error codes returned by LastError(). */
enum {
    MPD_ERR_NONE = 0,
    MPD_ERR_INTERNAL = 1,    /* the decoder could not be created or failed inside */
    MPD_ERR_MODE = 2,        /* the call does not fit the current mode (e.g. Play without Open) */
    MPD_ERR_INPUT = 3,       /* the file or stream cannot be opened, read, or holds no MPEG audio */
    MPD_ERR_NONSEEKABLE = 4, /* a seek was asked of a stream opened as non-seekable */
    MPD_ERR_OUTPUT = 5       /* the output device or PCM file cannot be opened or written */
};

/* Player modes returned by GetPlayerMode(). */
enum {
    MPD_MODE_NONE = 0,    /* no stream open (after init, Close, or a failed Open) */
    MPD_MODE_OPENED = 1,  /* stream open, not started since Open */
    MPD_MODE_STOPPED = 2, /* stopped by Stop() */
    MPD_MODE_PLAYING = 3, /* playing */
    MPD_MODE_PAUSED = 4,  /* paused by Pause(0) */
    MPD_MODE_ENDED = 5    /* played to its end (or to EndPos, or to where its input failed) */
};

/* Output devices for SetOutputDevice(). */
enum {
    MPD_OUTPUT_DEFAULT = 0, /* the default audio output (see SetOutputDevice) */
    MPD_OUTPUT_PCMFILE = 2  /* a PCM file */
};

/* Priority levels for SetPriority(). */
enum {
    MPD_PRIORITY_IDLE = -15,
    MPD_PRIORITY_LOWEST = -2,
    MPD_PRIORITY_BELOW_NORMAL = -1,
    MPD_PRIORITY_NORMAL = 0,
    MPD_PRIORITY_ABOVE_NORMAL = 1,
    MPD_PRIORITY_HIGHEST = 2,
    MPD_PRIORITY_TIME_CRITICAL = 15
};

/*
 * Stream callbacks, used when Open() is called with fromStream = 1. Each receives first the
 * context pointer given to Open() (the caller's own object), then:
 *   open:    *nonseekable (set it true for a stream that cannot seek; starts false) and
 *            *streamContext (set it to whatever the other callbacks should receive; starts null).
 *            Called once by Open().
 *   close:   the stream context. Called once by Close() (or by the next Open()).
 *   restart: the stream context and *res. Asked by Restart() on a non-seekable stream to go back
 *            to the first byte; set *res true when it did. Starts false.
 *   read:    the stream context, a buffer, the number of bytes wanted, *bytesRead and *res. Fill
 *            up to that many bytes, set *bytesRead, set *res true (false means a read error).
 *            *res true with 0 bytes read is the end of the stream.
 *   seek:    the stream context, an offset, a move method (0 from the start, 1 from the current
 *            position, 2 from the end) and *res: set it to the new position from the start, or
 *            -1 when the seek failed. Never called on a stream that declared itself non-seekable.
 *   size:    the stream context and *res: set it to the stream's size in bytes, or -1 when it is
 *            unknown.
 * A stream is limited to 2 GiB by the 32-bit offsets.
 */
typedef void (*mpd_open_cb)(void *context, mpd_bool *nonseekable, void **streamContext);
typedef void (*mpd_close_cb)(void *context, void *streamContext);
typedef void (*mpd_restart_cb)(void *context, void *streamContext, mpd_bool *res);
typedef void (*mpd_read_cb)(void *context, void *streamContext, void *buffer, uint32_t bytesToRead,
                            uint32_t *bytesRead, mpd_bool *res);
typedef void (*mpd_seek_cb)(void *context, void *streamContext, int32_t numbytes,
                            int32_t moveMethod, int32_t *res);
typedef void (*mpd_size_cb)(void *context, void *streamContext, int32_t *res);

/* --- The nineteen exports, in the order the player binds them. --- */

/* Prepares the library. Call once before anything else. Returns nonzero when ready; on 0,
 * LastError() tells why (1). Until init succeeds every other call fails with MPD_ERR_MODE. */
MPD_API int init(void);

/* Stops and closes everything and frees the decoder. init() may be called again afterwards. */
MPD_API void deinit(void);

/* Opens a stream; closes the one open before (stopping it). With fromStream = 0, fileName names
 * the file and the callbacks and context are ignored (may be null). With fromStream = 1,
 * fileName is ignored and the six callbacks (all non-null) supply the bytes. The first frame is
 * read at once: a file that cannot be opened or holds no MPEG audio fails with MPD_ERR_INPUT and
 * leaves no stream open. Mode becomes MPD_MODE_OPENED. */
MPD_API void Open(const char *fileName, int32_t fromStream, mpd_open_cb openStream,
                  mpd_close_cb closeStream, mpd_restart_cb restartStream, mpd_read_cb readStream,
                  mpd_seek_cb seekStream, mpd_size_cb getStreamSize, void *context);

/* continueFlag 0 pauses (mode 4), 1 resumes (mode 3). Playing goes on from where it paused: a
 * PCM file loses no sample; on the audio output, what the device still held is dropped and
 * playing resumes from the position last heard (seekable streams). Fails with MPD_ERR_MODE unless
 * playing or paused; pausing a paused stream (or resuming a playing one) does nothing. */
MPD_API void Pause(int32_t continueFlag);

/* Plays the open stream again from StartPos (as given to the last Play) to EndPos, reopening the
 * output. Allowed after Play() in any mode with a stream open; before Play() since Open(), or
 * with no stream, it fails with MPD_ERR_MODE. Clears the ended byte. A non-seekable stream is
 * rewound through its restart callback (MPD_ERR_NONSEEKABLE when it refuses). */
MPD_API void Restart(void);

/* Stops playing, drops what the output still holds and closes the output (a PCM file is complete
 * afterwards). Mode becomes MPD_MODE_STOPPED. Does nothing when the stream is open but not
 * playing; fails with MPD_ERR_MODE when no stream is open. Does not set the ended byte. */
MPD_API void Stop(void);

/* Scheduling of the playback thread, one of the MPD_PRIORITY_* levels (values in between are
 * taken to the nearest level): nice +10/+5 below normal, -5/-10 above, SCHED_IDLE for idle and a
 * real-time policy for time-critical. A raise the system refuses is silently left at the
 * highest allowed level; it is never an error. Takes effect at once when playing. */
MPD_API void SetPriority(int32_t priority);

/* Chooses the output for the next Play or Restart.
 *   0: the default audio output: libout123's default driver order (PulseAudio/PipeWire, then
 *      ALSA, OSS, JACK, PortAudio, NAS; OpenAL is left out as it can hang when closed), or the
 *      libout123 driver (or comma-separated list) named by the environment variable
 *      VPLINQ_AUDIO_DRIVER, for example "dummy" or "alsa". fileName is ignored.
 *   2: a PCM file named by fileName (created or replaced when playing starts): a WAV file when the
 *      name ends in ".wav" (any letter case), else raw signed 16-bit little-endian interleaved
 *      samples. The file holds exactly the decoded samples (gapless, at the stream's own rate and
 *      channel count) and is complete once Stop, Close or the end of play has happened.
 * Any other device code fails with MPD_ERR_OUTPUT and keeps the previous choice. An output that
 * cannot be opened (no sound server, an empty or unwritable file name) fails at Play. */
MPD_API void SetOutputDevice(int32_t device, const char *fileName);

/* Starts playing the open stream from startPos to endPos (milliseconds; 0 and 0 mean the whole
 * stream; endPos at or below startPos means to the end). endedFlag (may be null) is the
 * caller's byte that the library sets, with an atomic store, to
 *   1 once the stream has played to its end and the output has drained (MPD_MODE_ENDED), or
 *   2 when the output failed while playing (the sound server went away, a PCM file could not be
 *     written): playing stops where it was heard, GetCurrentPos tells where, the mode becomes
 *     MPD_MODE_STOPPED and GetOutputFailure says why. The song is not over.
 * The library stores 0 into it here. The byte must stay valid until the next Open, Close or
 * deinit. After a stream played to its end on the default audio output, that output stays open
 * for a few seconds: a Play or Restart of a stream with the same sample rate and channel count
 * goes on in the same stream of the sound server, with no gap but the time the caller took. Returns
 * 0 on success, nonzero on failure (LastError: MPD_ERR_MODE without an open stream or while playing
 * or paused, MPD_ERR_OUTPUT when the output cannot be opened, MPD_ERR_NONSEEKABLE for startPos > 0
 * on a non-seekable stream). */
MPD_API int32_t Play(int32_t startPos, int32_t endPos, uint8_t *endedFlag);

/* Stops playing and releases the stream (calling its close callback). Mode becomes
 * MPD_MODE_NONE. Closing with nothing open does nothing. */
MPD_API void Close(void);

/* Sample rate of the open stream in Hz; 0 when no stream is open (MPD_ERR_MODE). */
MPD_API int32_t GetFrequency(void);

/* Bit rate in bits per second of the frame last decoded (for VBR streams it changes while
 * playing); 0 when no stream is open (MPD_ERR_MODE). */
MPD_API int32_t GetBitrate(void);

/* MPEG audio layer of the open stream, 1 to 3; 0 when no stream is open (MPD_ERR_MODE). */
MPD_API int32_t GetLayer(void);

/* One of the MPD_MODE_* codes. Never fails. */
MPD_API int32_t GetPlayerMode(void);

/* Position in milliseconds as heard: what went to the output minus what the output still buffers,
 * as far as libout123 tells; on the audio output also no further than the clock has run since the
 * last start, seek or resume (libout123 cannot see into the sound server's buffer). For a PCM
 * file it is what has been written. A pending seek reports its target. 0 when no stream is open
 * (MPD_ERR_MODE). */
MPD_API int32_t GetCurrentPos(void);

/* Length of the open stream in milliseconds, exact for files and seekable streams (the stream is
 * scanned once at Open); for non-seekable streams an estimate from the Xing/VBRI header or the
 * stream size. 0 when no stream is open (MPD_ERR_MODE). */
MPD_API int32_t GetLength(void);

/* Takes a stopped or ended stream back to MPD_MODE_OPENED; other modes are left alone. */
MPD_API void ResetPlayerMode(void);

/* Moves the position to pos milliseconds (clamped to 0 and the length); the output drops what it
 * held. Works playing, paused and with a stream open but not playing (Play and Restart still begin
 * at StartPos). MPD_ERR_NONSEEKABLE on a non-seekable stream, MPD_ERR_MODE with no stream. */
MPD_API void Seek(int32_t pos);

/* The code the last call left, 0 to 5 (see MPD_ERR_*). Does not change it. */
MPD_API int32_t LastError(void);

/* --- Optional exports, outside the nineteen: callers look them up and live without them. --- */

/* Peaks of the samples last handed to the output, per channel, in the signed 16-bit range
 * (0..32768): the largest absolute sample of the last block handed over (at most 4608 samples
 * per channel, about 100 ms at 44.1 kHz). A mono stream gives the same value for both. 0 and 0
 * when nothing is playing (also while paused). Either pointer may be null. Returns 0, or nonzero
 * when no stream is open. */
MPD_API int32_t GetOutputPeak(int32_t *left, int32_t *right);

/* Software volume of the decoded samples in percent, 0 (silence) to 100 (the samples as decoded,
 * the default); values outside are taken to the nearer end. Scales inside the decoder, so the PCM
 * file and the peaks see it too. Kept across Open, Close and every song after; init() starts at
 * 100. Takes effect with the next block decoded (what the output already holds plays on as it
 * was). Returns 0, or nonzero before init (MPD_ERR_MODE). */
MPD_API int32_t SetOutputVolume(int32_t percent);

/* The volume in percent set last (100 when never set); 0 before init (MPD_ERR_MODE). */
MPD_API int32_t GetOutputVolume(void);

/* Why the output last failed to open (Play and Restart failing with MPD_ERR_OUTPUT) or stopped
 * taking samples (the ended byte set to 2), in a few words of English, for example "no sound
 * server (Connection refused)" or "the sound server went away (Connection terminated)". Empty
 * once an output has opened since. Copies at most size - 1 bytes and a NUL into text (may be null
 * with size 0); returns the length of the whole text in bytes. */
MPD_API int32_t GetOutputFailure(char *text, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
