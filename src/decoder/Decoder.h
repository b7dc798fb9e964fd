#pragma once

#include "decoder/CallbackStream.h"
#include "decoder/mpegdll.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct mpg123_handle_struct;
struct out123_struct;

namespace mpegdll {

// The one decoder behind the exported functions: a libmpg123 handle, a libout123 handle and the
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

private:
    enum class Run { Stopped, Ended };

    int finishOpen();
    int openOutput();
    int startThread();
    void stopThread();
    void threadMain();
    Run playLoop();
    void signalEnded();
    void applyPriority();
    int64_t msToSamples(int64_t ms) const;
    int32_t samplesToMs(int64_t samples) const;

    mpg123_handle_struct *m_mh = nullptr;
    out123_struct *m_ao = nullptr;
    std::unique_ptr<CallbackStream> m_stream;

    // Guards everything below that the playback thread shares, and every use of m_mh.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_threadRunning = false;
    bool m_stopRequested = false;
    bool m_paused = false;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;

    std::atomic<int32_t> m_mode{MPD_MODE_NONE};
    bool m_started = false; // Play called since Open
    bool m_seekable = true;
    long m_rate = 0;
    int m_channels = 0;
    int m_encoding = 0;
    int64_t m_lengthSamples = 0;
    int64_t m_startSample = 0;
    int64_t m_endSample = 0; // 0: to the end
    uint8_t *m_endedFlag = nullptr;

    // Sample position at the output, written by the playback thread.
    std::atomic<int64_t> m_heardSample{0};
    std::atomic<int32_t> m_peakLeft{0};
    std::atomic<int32_t> m_peakRight{0};
    std::atomic<pid_t> m_threadId{0};
    std::atomic<int32_t> m_priority{MPD_PRIORITY_NORMAL};

    int32_t m_device = MPD_OUTPUT_DEFAULT;
    std::string m_outFile;
};

} // namespace mpegdll
