#include "decoder/Decoder.h"

#include "decoder/Out123Output.h"
#include "decoder/PulseOutput.h"
#include "decoder/ThreadPriority.h"
#include "decoder/XingProbe.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mpegdll {

namespace {

// Four Layer III frames of 16-bit stereo: about 100 ms at 44.1 kHz, small enough that pause,
// seek and stop answer quickly, large enough to keep the calls per second low.
constexpr size_t kBlockBytes = 4 * 1152 * 2 * 2;
// libout123's own default order without its last entry, OpenAL: with no sound server its
// software device opens, and closing it never returns. PipeWire answers as "pulse", which is
// served by the library's own output; the other names go to libout123.
// NAS is left out as well: with no server it alone takes five seconds to fail, and every Play
// would wait for it (VPLINQ_AUDIO_DRIVER still reaches it).
constexpr const char *kDefaultDrivers = "pulse,alsa,oss,jack,portaudio";
// Latency asked of a live output; keeps pause and seek responsive.
constexpr double kDeviceBufferSeconds = 0.2;
// How long a live output that played a stream to its end waits for the next song.
constexpr auto kKeepOutputFor = std::chrono::seconds(5);

bool endsWithWav(const std::string &name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".wav";
}

void storeEnded(uint8_t *flag, uint8_t value)
{
    if (flag)
        __atomic_store_n(flag, value, __ATOMIC_RELEASE);
}

// The sound server lists the stream under this name: the program and the song's file name
// without folder and extension.
std::string outputNameFor(const char *fileName)
{
    std::string name = fileName ? fileName : "";
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? std::string("VPlinq") : "VPlinq - " + name;
}

} // namespace

Decoder::~Decoder()
{
    deinit();
}

int Decoder::init()
{
    if (m_mh)
        return MPD_ERR_NONE;
    int err = MPG123_OK;
    m_mh = mpg123_new(nullptr, &err);
    if (!m_mh)
        return MPD_ERR_INTERNAL;
    mpg123_param(m_mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // 16-bit signed at the stream's own rate and channel count: what a plain libmpg123
    // decode gives, so a PCM file matches it sample for sample.
    mpg123_format_none(m_mh);
    if (mpg123_format2(m_mh, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        mpg123_delete(m_mh);
        m_mh = nullptr;
        return MPD_ERR_INTERNAL;
    }
    for (auto &block : m_blocks)
        block.assign(kBlockBytes, 0);
    m_volume = 100; // a new handle decodes at full scale
    ThreadPriority::rememberBase();
    return MPD_ERR_NONE;
}

void Decoder::deinit()
{
    if (!m_mh)
        return;
    close();
    takeKeptOutput(false);
    mpg123_delete(m_mh);
    m_mh = nullptr;
}

int Decoder::openFile(const char *fileName)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    close();
    if (!fileName || !*fileName)
        return MPD_ERR_INPUT;
    // A whole file with a complete Xing/Info header has its exact length in there already.
    m_needsScan = !XingProbe::lengthTrustworthy(fileName);
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return MPD_ERR_INPUT;
    {
        std::lock_guard lock(m_mutex);
        mpg123_replace_reader(m_mh, nullptr, nullptr); // back to plain file reading
        if (mpg123_open_fd(m_mh, fd) != MPG123_OK) {
            ::close(fd);
            return MPD_ERR_INPUT;
        }
        m_fd = fd;
    }
    m_seekable = true;
    m_outputName = outputNameFor(fileName);
    return finishOpen();
}

int Decoder::openStream(const StreamCallbacks &callbacks, void *context)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    close();
    if (!callbacks.complete())
        return MPD_ERR_INPUT;
    m_stream = std::make_unique<CallbackStream>(callbacks, context);
    m_seekable = m_stream->seekable();
    m_needsScan = m_seekable;
    m_outputName = outputNameFor(nullptr);
    bool attached;
    {
        std::lock_guard lock(m_mutex);
        attached = m_stream->attach(m_mh);
    }
    if (!attached) {
        m_stream.reset();
        return MPD_ERR_INPUT;
    }
    return finishOpen();
}

int Decoder::finishOpen()
{
    std::lock_guard lock(m_mutex);
    // The full scan makes the length exact; it walks every frame without decoding.
    if (m_needsScan)
        mpg123_scan(m_mh);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(m_mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels <= 0) {
        mpg123_close(m_mh);
        m_stream.reset();
        closeFile();
        return MPD_ERR_INPUT;
    }
    m_rate = rate;
    m_channels = channels;
    m_encoding = encoding;
    const off_t samples = mpg123_length(m_mh);
    m_lengthSamples = samples > 0 ? samples : 0;
    m_heardSample = 0;
    m_started = false;
    // The scan leaves libmpg123 in a state that decodes some streams (MPEG-2 and 2.5 Layer III)
    // a bit off: the first start opens the stream afresh.
    m_decoderUsed = m_needsScan;
    m_endedFlag = nullptr;
    m_mode = MPD_MODE_OPENED;
    return MPD_ERR_NONE;
}

std::string Decoder::liveDrivers()
{
    const char *env = std::getenv("VPLINQ_AUDIO_DRIVER");
    return env && *env ? env : kDefaultDrivers;
}

std::unique_ptr<AudioOutput> Decoder::openOutput()
{
    std::string why;
    const auto failed = [&](std::string text) -> std::unique_ptr<AudioOutput> {
        std::lock_guard lock(m_mutex);
        m_outputFailure = std::move(text);
        return nullptr;
    };
    if (m_device == MPD_OUTPUT_PCMFILE) {
        if (m_outFile.empty())
            return failed("no PCM file named");
        // libout123's own file writers: "wav" writes the RIFF header, "raw" the bare samples
        // (native order, which is little-endian here).
        auto output =
            Out123Output::open(endsWithWav(m_outFile) ? "wav" : "raw", m_outFile.c_str(),
                               m_outputName, kDeviceBufferSeconds, m_rate, m_channels, m_encoding);
        if (!output)
            return failed("the PCM file cannot be written");
        return output;
    }
    const std::string drivers = liveDrivers();
    // In the order given: "pulse" here, each run of other names through libout123.
    std::string others;
    const auto tryOthers = [&]() -> std::unique_ptr<AudioOutput> {
        if (others.empty())
            return nullptr;
        auto output = Out123Output::open(others.c_str(), nullptr, m_outputName,
                                         kDeviceBufferSeconds, m_rate, m_channels, m_encoding);
        others.clear();
        return output;
    };
    size_t from = 0;
    while (from <= drivers.size()) {
        size_t to = drivers.find(',', from);
        if (to == std::string::npos)
            to = drivers.size();
        const std::string name = drivers.substr(from, to - from);
        from = to + 1;
        if (name != "pulse") {
            if (!name.empty())
                others += (others.empty() ? "" : ",") + name;
            continue;
        }
        if (auto output = tryOthers())
            return output;
        std::string pulseWhy;
        if (auto output =
                PulseOutput::open(m_outputName, m_rate, m_channels, kDeviceBufferSeconds, pulseWhy))
            return output;
        // The sound server is what most systems play through: its answer says the most.
        if (why.empty())
            why = pulseWhy;
    }
    if (auto output = tryOthers())
        return output;
    return failed(why.empty() ? "no output device works (" + drivers + ")" : why);
}

std::unique_ptr<AudioOutput> Decoder::takeKeptOutput(bool reuse)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_lingering)
            m_lingerEnd = true;
    }
    m_wake.notify_all();
    // Only a lingering thread (or one that has ended) is left here: it ends at once.
    if (m_thread.joinable()) {
        m_thread.join();
        m_threadId = 0;
    }
    std::unique_ptr<AudioOutput> kept;
    {
        std::lock_guard lock(m_mutex);
        m_lingerEnd = false;
        kept = std::move(m_keptOutput);
    }
    if (kept && reuse && m_keptRate == m_rate && m_keptChannels == m_channels &&
        m_keptDrivers == liveDrivers() && !kept->failed())
        return kept;
    return nullptr; // another format: closed here, before the new output opens
}

int Decoder::play(int32_t startMs, int32_t endMs, uint8_t *endedFlag)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    const int32_t mode = m_mode;
    if (mode == MPD_MODE_NONE || mode == MPD_MODE_PLAYING || mode == MPD_MODE_PAUSED)
        return MPD_ERR_MODE;
    stopThread();
    const int64_t startSample = msToSamples(std::max<int32_t>(startMs, 0));
    if (startSample > 0 && !m_seekable)
        return MPD_ERR_NONSEEKABLE;
    m_endedFlag = endedFlag;
    storeEnded(m_endedFlag, 0);
    m_startSample = startSample;
    m_endSample = endMs > 0 && endMs > startMs ? msToSamples(endMs) : 0;
    const int err = startThread();
    if (err == MPD_ERR_NONE)
        m_started = true;
    return err;
}

int Decoder::restart()
{
    if (!m_mh || m_mode == MPD_MODE_NONE || !m_started)
        return MPD_ERR_MODE;
    stopThread();
    if (!m_seekable) {
        if (!m_stream || !m_stream->rewind())
            return MPD_ERR_NONSEEKABLE;
        std::lock_guard lock(m_mutex);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (!m_stream->attach(m_mh) ||
            mpg123_getformat(m_mh, &rate, &channels, &encoding) != MPG123_OK)
            return MPD_ERR_INPUT;
    }
    storeEnded(m_endedFlag, 0);
    return startThread();
}

int Decoder::startThread()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_seekable) {
            if (m_decoderUsed && !reopenAtStartLocked())
                return MPD_ERR_INPUT;
            m_decoderUsed = true;
            // A seek changes what follows in the lowest bit too: from the start, none is made.
            off_t at = 0;
            if (m_startSample > 0) {
                at = mpg123_seek(m_mh, static_cast<off_t>(m_startSample), SEEK_SET);
                if (at < 0)
                    return MPD_ERR_INPUT;
            }
            m_heardSample = at;
        } else {
            m_heardSample = 0;
        }
    }
    // The next song of the same format goes on in the stream the last one played to its end.
    std::unique_ptr<AudioOutput> output = takeKeptOutput(m_device == MPD_OUTPUT_DEFAULT);
    if (output)
        output->rename(m_outputName);
    else
        output = openOutput();
    if (!output)
        return MPD_ERR_OUTPUT;
    {
        std::lock_guard lock(m_mutex);
        m_outputFailure.clear();
        m_output = std::move(output);
        m_paused = false;
        m_stopRequested = false;
        m_seekPending = false;
        m_lastFrames = 0;
        // A live output is heard at the pace of the clock, whatever its buffer already holds.
        m_liveClock = m_device == MPD_OUTPUT_DEFAULT;
        restartClock(m_heardSample);
        m_threadRunning = true;
        m_mode = MPD_MODE_PLAYING;
    }
    try {
        m_thread = std::thread(&Decoder::threadMain, this);
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_threadRunning = false;
        m_mode = MPD_MODE_STOPPED;
        m_output.reset();
        return MPD_ERR_INTERNAL;
    }
    return MPD_ERR_NONE;
}

// libmpg123 keeps part of its synthesis state across a seek or a scan, so a start from the
// first sample can differ from a plain decode in the lowest bit (seen with mono and MPEG-2/2.5
// Layer III streams). Reopening at the first byte decodes exactly as a plain decode does; the
// length found at Open stays good, so there is no second scan.
bool Decoder::reopenAtStartLocked()
{
    if (m_stream) {
        // Rescanning through the callbacks could take as long as the stream takes to read;
        // the length and seek index found at Open stay good.
        if (!m_stream->attach(m_mh))
            return false;
    } else {
        if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0 || mpg123_open_fd(m_mh, m_fd) != MPG123_OK)
            return false;
    }
    m_decoderUsed = false;
    return true;
}

void Decoder::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Decoder::stopThread()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        // A lingering thread only holds a kept output: the next start or deinit ends it.
        if (m_lingering)
            return;
        m_stopRequested = true;
        // A write or a drain waiting on the output returns now: the stop never waits for the
        // sound server, and the thread closes the output right after.
        if (m_output)
            m_output->interrupt();
    }
    m_wake.notify_all();
    m_thread.join();
    m_threadId = 0;
}

void Decoder::threadMain()
{
    m_threadId = static_cast<pid_t>(::syscall(SYS_gettid));
    applyPriority();
    const Run run = playLoop();
    if (run == Run::Stopped)
        m_output->drop();
    else if (run == Run::Ended)
        m_output->drain(); // the end is reported once it has been heard
    std::unique_ptr<AudioOutput> output;
    uint8_t report = 0;
    bool keep = false;
    {
        std::lock_guard lock(m_mutex);
        output = std::move(m_output);
        // An output that failed before the end was heard lost the rest of the song.
        const Run result = run == Run::Ended && output->failed() ? Run::OutputLost : run;
        const bool live = m_liveClock;
        if (result == Run::OutputLost && !m_stopRequested) {
            // Playing stops where it was heard; the song is not over.
            m_heardSample = std::max<int64_t>(heardLocked(), 0);
            m_outputFailure = output->failure();
            if (m_outputFailure.empty())
                m_outputFailure = "the output stopped taking samples";
            m_mode = MPD_MODE_STOPPED;
            report = 2;
        } else if (result == Run::Ended && !m_stopRequested) {
            m_mode = MPD_MODE_ENDED;
            report = 1;
            keep = live;
        }
        m_threadRunning = false;
        m_seekPending = false; // too late for this run: the position is what was heard
        m_lastFrames = 0;
        m_liveClock = false; // from now on the position is what went out
        // A file is complete only once closed (a WAV header is written then): whoever sees the
        // end may read it at once. Closing a file is quick; a live output closes below.
        if (!live)
            output.reset();
        // Under the lock: a Play that follows (it stops the thread first) cannot see the mode
        // change without the byte, and its 0 comes after this store.
        if (report)
            storeEnded(m_endedFlag, report);
        if (keep) {
            m_keptOutput = std::move(output);
            m_keptRate = m_rate;
            m_keptChannels = m_channels;
            m_keptDrivers = liveDrivers();
            m_lingering = true;
        }
    }
    output.reset(); // closed here, so that Stop and Close need not wait for it
    if (!keep)
        return;
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, kKeepOutputFor, [this] { return m_lingerEnd; });
    m_lingering = false;
    if (!m_lingerEnd)
        output = std::move(m_keptOutput); // no song came: the stream leaves the server
    lock.unlock();
}

Decoder::Run Decoder::playLoop()
{
    const int frameBytes = m_channels * 2;
    int current = 0; // the block being decoded; the other one is the last played
    bool outputPaused = false;
    // The sample after the last one handed to the output.
    int64_t handed = m_heardSample;
    for (;;) {
        bool dropOutput = false;
        int64_t blockStart = 0;
        size_t done = 0;
        int rc = MPG123_OK;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_stopRequested)
                    return Run::Stopped;
                if (m_seekPending) {
                    const off_t at = mpg123_seek(m_mh, static_cast<off_t>(m_seekTarget), SEEK_SET);
                    m_heardSample = at >= 0 ? at : m_seekTarget;
                    handed = m_heardSample;
                    m_seekPending = false;
                    dropOutput = true;
                    m_clockOrigin = m_heardSample;
                    m_clockStart = std::chrono::steady_clock::now();
                }
                if (!m_paused)
                    break;
                m_lastFrames = 0; // nothing goes out while paused
                if (!outputPaused) {
                    m_clockOrigin = heardLocked();
                    m_clockRunning = false;
                    if (m_liveClock && m_seekable && m_clockOrigin < m_heardSample) {
                        // What the device still held is dropped; resume from what was heard.
                        const off_t at =
                            mpg123_seek(m_mh, static_cast<off_t>(m_clockOrigin), SEEK_SET);
                        if (at >= 0) {
                            m_heardSample = at;
                            m_clockOrigin = at;
                            handed = at;
                        }
                        dropOutput = true;
                    }
                    lock.unlock();
                    if (dropOutput)
                        m_output->drop();
                    dropOutput = false;
                    m_output->pause();
                    outputPaused = true;
                    lock.lock();
                    continue;
                }
                m_wake.wait(lock);
            }
            blockStart = mpg123_tell(m_mh);
            rc = mpg123_read(m_mh, m_blocks[current].data(), m_blocks[current].size(), &done);
            if (rc == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(m_mh, &rate, &channels, &encoding);
                if (rate != m_rate || channels != m_channels) {
                    // A stream whose format changes midway: the output cannot follow it.
                    return Run::Ended;
                }
            }
        }
        if (dropOutput)
            m_output->drop();
        if (outputPaused) {
            m_output->resume();
            outputPaused = false;
            std::lock_guard lock(m_mutex);
            restartClock(m_clockOrigin);
        }
        bool atEnd = false;
        if (done > 0) {
            size_t frames = done / frameBytes;
            if (m_endSample > 0 && blockStart + static_cast<int64_t>(frames) >= m_endSample) {
                frames =
                    m_endSample > blockStart ? static_cast<size_t>(m_endSample - blockStart) : 0;
                done = frames * frameBytes;
                atEnd = true;
            }
            const size_t played = done ? m_output->play(m_blocks[current].data(), done) : 0;
            const int64_t queued = static_cast<int64_t>(m_output->buffered()) / frameBytes;
            {
                std::lock_guard lock(m_mutex);
                handed = blockStart + static_cast<int64_t>(played / frameBytes);
                // What is heard never goes back between two seeks, however the output's
                // estimate of what it holds wavers.
                if (!m_seekPending)
                    m_heardSample = std::max<int64_t>(m_heardSample, handed - queued);
                // The peaks are worked out from this block only when someone asks for them.
                m_lastBlock = current;
                m_lastFrames = played / frameBytes;
            }
            current ^= 1;
            if (played < done) {
                std::lock_guard lock(m_mutex);
                if (m_stopRequested)
                    return Run::Stopped; // the write was cut short by a stop
                return Run::OutputLost;  // the output failed: the song stops where it was heard
            }
        }
        if (atEnd || rc == MPG123_DONE) {
            // Everything went out; a live output still plays what it holds. Until that has been
            // heard the song is not over: a seek or a pause meanwhile still counts.
            m_output->playRest();
            std::unique_lock lock(m_mutex);
            while (!m_stopRequested && !m_seekPending && !m_paused && m_liveClock &&
                   heardLocked() < handed) {
                m_wake.wait_for(lock, std::chrono::milliseconds(10));
                lock.unlock();
                const bool out = m_output->playedOut();
                const int64_t held =
                    out ? 0 : static_cast<int64_t>(m_output->buffered()) / frameBytes;
                lock.lock();
                if (!m_seekPending)
                    m_heardSample = std::max<int64_t>(m_heardSample, handed - held);
            }
            if (m_stopRequested)
                return Run::Stopped;
            if (!m_seekPending && !m_paused)
                return Run::Ended;
            continue; // the top of the loop seeks or pauses; a read at the end gives nothing
        }
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            return Run::Ended; // truncated or unreadable input: play what there was
    }
}

int Decoder::pause(bool pause)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    {
        std::lock_guard lock(m_mutex);
        const int32_t mode = m_mode;
        if (mode != MPD_MODE_PLAYING && mode != MPD_MODE_PAUSED)
            return MPD_ERR_MODE;
        // The playback thread sees the change only once the output has taken its current
        // block; what is heard stops (or goes on) now.
        if (pause && !m_paused && m_clockRunning) {
            m_clockOrigin = heardLocked();
            m_clockRunning = false;
        } else if (!pause && m_paused && !m_clockRunning) {
            restartClock(m_clockOrigin);
        }
        m_paused = pause;
        m_mode = pause ? MPD_MODE_PAUSED : MPD_MODE_PLAYING;
    }
    m_wake.notify_all();
    return MPD_ERR_NONE;
}

int Decoder::stop()
{
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    const int32_t mode = m_mode;
    if (mode == MPD_MODE_PLAYING || mode == MPD_MODE_PAUSED) {
        stopThread();
        m_mode = MPD_MODE_STOPPED;
    }
    return MPD_ERR_NONE;
}

int Decoder::close()
{
    if (!m_mh)
        return MPD_ERR_MODE;
    stopThread();
    {
        std::lock_guard lock(m_mutex);
        if (m_mode != MPD_MODE_NONE)
            mpg123_close(m_mh);
        m_mode = MPD_MODE_NONE;
    }
    m_stream.reset();
    closeFile();
    m_endedFlag = nullptr;
    m_started = false;
    m_rate = 0;
    m_channels = 0;
    m_lengthSamples = 0;
    m_heardSample = 0;
    return MPD_ERR_NONE;
}

int Decoder::seek(int32_t ms)
{
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    if (!m_seekable)
        return MPD_ERR_NONSEEKABLE;
    int64_t target = msToSamples(std::max<int32_t>(ms, 0));
    if (m_lengthSamples > 0)
        target = std::min(target, m_lengthSamples);
    {
        std::lock_guard lock(m_mutex);
        if (m_threadRunning) {
            m_seekTarget = target;
            m_seekPending = true;
        } else {
            m_decoderUsed = true;
            const off_t at = mpg123_seek(m_mh, static_cast<off_t>(target), SEEK_SET);
            if (at < 0)
                return MPD_ERR_INPUT;
            m_heardSample = at;
        }
    }
    m_wake.notify_all();
    return MPD_ERR_NONE;
}

int Decoder::setOutputDevice(int32_t device, const char *fileName)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    if (device != MPD_OUTPUT_DEFAULT && device != MPD_OUTPUT_PCMFILE)
        return MPD_ERR_OUTPUT;
    m_device = device;
    m_outFile = fileName ? fileName : "";
    return MPD_ERR_NONE;
}

int Decoder::setPriority(int32_t priority)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    m_priority = priority;
    applyPriority();
    return MPD_ERR_NONE;
}

void Decoder::applyPriority()
{
    const pid_t tid = m_threadId;
    if (tid != 0)
        ThreadPriority::apply(tid, m_priority);
}

int Decoder::resetMode()
{
    if (!m_mh)
        return MPD_ERR_MODE;
    std::lock_guard lock(m_mutex);
    if (m_mode == MPD_MODE_STOPPED || m_mode == MPD_MODE_ENDED)
        m_mode = MPD_MODE_OPENED;
    return MPD_ERR_NONE;
}

int Decoder::frequency(int32_t &out)
{
    out = 0;
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    out = static_cast<int32_t>(m_rate);
    return MPD_ERR_NONE;
}

int Decoder::frameInfo(struct mpg123_frameinfo2 &info)
{
    info = {};
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    std::lock_guard lock(m_mutex);
    return mpg123_info2(m_mh, &info) == MPG123_OK ? MPD_ERR_NONE : MPD_ERR_INTERNAL;
}

int Decoder::bitrate(int32_t &out)
{
    mpg123_frameinfo2 info{};
    const int error = frameInfo(info);
    out = error == MPD_ERR_NONE ? info.bitrate * 1000 : 0;
    return error;
}

int Decoder::layer(int32_t &out)
{
    mpg123_frameinfo2 info{};
    const int error = frameInfo(info);
    out = error == MPD_ERR_NONE ? info.layer : 0;
    return error;
}

int Decoder::currentPos(int32_t &out)
{
    out = 0;
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    std::lock_guard lock(m_mutex);
    int64_t sample = m_seekPending ? m_seekTarget : heardLocked();
    // After a seek libmpg123 can hand over a few samples more than the length it counted; a
    // position past the length would read as none at all.
    if (m_lengthSamples > 0)
        sample = std::min(sample, m_lengthSamples);
    out = samplesToMs(std::max<int64_t>(sample, 0));
    return MPD_ERR_NONE;
}

int Decoder::length(int32_t &out)
{
    out = 0;
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    if (!m_seekable) {
        // The estimate gets better as more of the stream has been read.
        std::lock_guard lock(m_mutex);
        const off_t samples = mpg123_length(m_mh);
        if (samples > 0)
            m_lengthSamples = samples;
    }
    out = samplesToMs(m_lengthSamples);
    return MPD_ERR_NONE;
}

int Decoder::peak(int32_t *left, int32_t *right)
{
    if (left)
        *left = 0;
    if (right)
        *right = 0;
    if (!m_mh || m_mode == MPD_MODE_NONE)
        return MPD_ERR_MODE;
    std::lock_guard lock(m_mutex);
    if (m_lastFrames == 0 || m_lastBlock < 0)
        return MPD_ERR_NONE;
    const auto *samples = reinterpret_cast<const int16_t *>(m_blocks[m_lastBlock].data());
    const int channels = m_channels;
    int32_t peaks[2] = {0, 0};
    for (size_t i = 0; i < m_lastFrames * size_t(channels); ++i) {
        int32_t &p = peaks[channels == 2 ? i & 1 : 0];
        p = std::max(p, std::abs(int32_t(samples[i])));
    }
    if (left)
        *left = peaks[0];
    if (right)
        *right = channels == 2 ? peaks[1] : peaks[0];
    return MPD_ERR_NONE;
}

void Decoder::restartClock(int64_t fromSample)
{
    m_clockOrigin = fromSample;
    m_clockStart = std::chrono::steady_clock::now();
    m_clockRunning = true;
}

int64_t Decoder::heardLocked() const
{
    const int64_t handed = m_heardSample;
    if (!m_liveClock)
        return handed;
    int64_t clock = m_clockOrigin;
    if (m_clockRunning) {
        const auto elapsed = std::chrono::steady_clock::now() - m_clockStart;
        clock += std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * m_rate /
                 1000000;
    }
    return std::min(handed, clock);
}

int64_t Decoder::msToSamples(int64_t ms) const
{
    return m_rate > 0 ? ms * m_rate / 1000 : 0;
}

int32_t Decoder::samplesToMs(int64_t samples) const
{
    if (m_rate <= 0)
        return 0;
    const int64_t ms = samples * 1000 / m_rate;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

int Decoder::setVolume(int32_t percent)
{
    if (!m_mh)
        return MPD_ERR_MODE;
    const int32_t clamped = std::clamp<int32_t>(percent, 0, 100);
    // The playback thread decodes under the lock; the new scale starts with its next block.
    std::lock_guard lock(m_mutex);
    if (mpg123_volume(m_mh, clamped / 100.0) != MPG123_OK)
        return MPD_ERR_INTERNAL;
    m_volume = clamped;
    return MPD_ERR_NONE;
}

std::string Decoder::outputFailure()
{
    std::lock_guard lock(m_mutex);
    return m_outputFailure;
}

int Decoder::volume(int32_t &out) const
{
    out = 0;
    if (!m_mh)
        return MPD_ERR_MODE;
    out = m_volume;
    return MPD_ERR_NONE;
}

} // namespace mpegdll
