#pragma once

#include "decoder/AudioOutput.h"
#include "decoder/CallbackStream.h"
#include "decoder/mpegdll.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpg123_handle_struct;
struct mpg123_frameinfo2;

namespace mpegdll {

// The one decoder behind the exported functions: a libmpg123 handle, an audio output and the
// playback thread that moves decoded blocks from the first to the second. Every public method
// returns the error code the export leaves for LastError().
class Decoder
{
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    int init();
    void deinit();
    bool initialised() const { return m_mh != nullptr; }

    int openFile(const char *fileName);
    int openStream(const StreamCallbacks &callbacks, void *context);
    int play(int32_t startMs, int32_t endMs, uint8_t *endedFlag);
    int restart();
    int pause(bool pause);
    int stop();
    int close();
    int seek(int32_t ms);
    int setOutputDevice(int32_t device, const char *fileName);
    int setPriority(int32_t priority);
    int resetMode();

    int frequency(int32_t &out);
    int bitrate(int32_t &out);
    int layer(int32_t &out);
    int32_t mode() const { return m_mode.load(); }
    int currentPos(int32_t &out);
    int length(int32_t &out);
    int peak(int32_t *left, int32_t *right);
    // Software volume in percent (0..100), kept on the handle over every Open and Close.
    int setVolume(int32_t percent);
    int volume(int32_t &out) const;
    // Why the output last failed to open or stopped taking samples; empty since it last opened.
    std::string outputFailure();

private:
    // The current frame's header fields; MPD_ERR_MODE when no stream is open.
    int frameInfo(struct mpg123_frameinfo2 &info);
    // How a run of the playback thread ended: stopped by a call, played to its end, or cut short
    // by an output that can take nothing more.
    enum class Run { Stopped, Ended, OutputLost };

    int finishOpen();
    bool reopenAtStartLocked();
    void closeFile();
    std::unique_ptr<AudioOutput> openOutput();
    // The live output a stream played to its end on, if it can play the open stream's format;
    // ends the wait of the thread that kept it. Any other kept output is closed.
    std::unique_ptr<AudioOutput> takeKeptOutput(bool reuse);
    // The driver list the default output tries, as the environment names it now.
    static std::string liveDrivers();
    int startThread();
    void stopThread();
    void threadMain();
    Run playLoop();
    void applyPriority();
    // Position as heard: what went to the output, and for a live output no further than the
    // clock has run since playing (re)started there. Called with m_mutex held.
    int64_t heardLocked() const;
    void restartClock(int64_t fromSample);
    int64_t msToSamples(int64_t ms) const;
    int32_t samplesToMs(int64_t samples) const;

    mpg123_handle_struct *m_mh = nullptr;
    std::unique_ptr<CallbackStream> m_stream;

    // Guards everything below that the playback thread shares, and every use of m_mh.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    // The output of the running playback thread; closed by that thread when its run ends,
    // unless the run played a live stream to its end (then kept, below).
    std::unique_ptr<AudioOutput> m_output;
    // After a stream played to its end on a live output, the thread keeps that output open for a
    // while: the next song of the same rate and channels goes on in the same stream, without
    // the silence of closing and opening one. The thread waits (lingers) until a start takes the
    // output or ends the wait, or until the time is up and it closes the output itself.
    std::unique_ptr<AudioOutput> m_keptOutput;
    long m_keptRate = 0;
    int m_keptChannels = 0;
    std::string m_keptDrivers;
    bool m_lingering = false;
    bool m_lingerEnd = false;
    std::string m_outputFailure;
    bool m_threadRunning = false;
    bool m_stopRequested = false;
    bool m_paused = false;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    // Two decode buffers: the playback thread fills one while the other, last played, stays
    // readable for the peak export.
    std::vector<unsigned char> m_blocks[2];
    int m_lastBlock = -1;
    size_t m_lastFrames = 0;

    std::atomic<int32_t> m_mode{MPD_MODE_NONE};
    bool m_started = false; // Play called since Open
    // Something was decoded or sought since the stream was (re)opened.
    bool m_decoderUsed = false;
    int m_fd = -1; // the open file, kept so that a restart reads the very same file
    bool m_seekable = true;
    bool m_needsScan = true;
    long m_rate = 0;
    int m_channels = 0;
    int m_encoding = 0;
    int64_t m_lengthSamples = 0;
    int64_t m_startSample = 0;
    int64_t m_endSample = 0; // 0: to the end
    uint8_t *m_endedFlag = nullptr;

    // Sample position at the output, written by the playback thread.
    std::atomic<int64_t> m_heardSample{0};
    // The outputs do not tell what a live device still buffers; the clock since the last start,
    // seek or resume bounds the position instead (guarded by m_mutex).
    bool m_liveClock = false;
    bool m_clockRunning = false;
    int64_t m_clockOrigin = 0;
    std::chrono::steady_clock::time_point m_clockStart;
    std::atomic<pid_t> m_threadId{0};
    std::atomic<int32_t> m_priority{MPD_PRIORITY_NORMAL};

    int32_t m_device = MPD_OUTPUT_DEFAULT;
    std::string m_outFile;
    std::string m_outputName = "VPlinq"; // what the sound server shows for the stream
    int32_t m_volume = 100;
};

} // namespace mpegdll
