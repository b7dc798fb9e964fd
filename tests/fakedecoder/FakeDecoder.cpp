// A stand-in for libmpegdll.so: the nineteen exports and the optional volume ones record their
// calls and answer what the test set through the fake_* functions (see FakeDecoder.h). Built
// three times: whole; without ResetPlayerMode (FAKE_WITHOUT_RESET_PLAYER_MODE) to show that a
// missing export is refused; and as an older library without the volume exports
// (FAKE_WITHOUT_OUTPUT_VOLUME), which the player must live with.
#include "FakeDecoder.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Everything the fake remembers, guarded by g_mutex. The initial values are also the state after
// fake_reset, which assigns a fresh State.
struct State
{
    std::vector<std::string> calls;
    // Error codes waiting for the next call of an export, by export name; each is used once.
    std::map<std::string, int32_t> failNext;
    int32_t lastError = 0;
    int32_t mode = 0;
    int32_t position = 0;
    int32_t length = 0;
    int32_t playResult = 0;
    int32_t initOk = 1;
    int32_t initError = 0;
    int32_t volume = 100;
    // Points at the caller's byte last passed to Play. Close and Stop leave it set, so the byte
    // must stay alive until another Play or a reset replaces the pointer.
    uint8_t *endedFlag = nullptr;
    fake_stream_callbacks stream{};
};

// Not recursive: record() takes and releases it by itself, so an export may lock it only after
// record() has returned.
std::mutex g_mutex;
State g_state;

// Hides the address, so that tests can compare recorded calls as fixed strings.
std::string ptr(const void *p)
{
    return p ? "ptr" : "null";
}

// Records the call and sets what LastError will answer.
void record(const std::string &name, const std::string &args = {})
{
    std::lock_guard lock(g_mutex);
    g_state.calls.push_back(name + "(" + args + ")");
    // After fake_fail_next("Play", 7), the next Play sets the error to 7 and drops the entry. The
    // recorded call after that finds none and puts the error back to 0, so a code has to be read
    // before another export is called.
    auto it = g_state.failNext.find(name);
    if (it != g_state.failNext.end()) {
        g_state.lastError = it->second;
        g_state.failNext.erase(it);
    } else {
        g_state.lastError = 0;
    }
}

std::string num(int32_t v)
{
    return std::to_string(v);
}

} // namespace

extern "C" {

int init(void)
{
    record("init");
    std::lock_guard lock(g_mutex);
    // Has to come after record(), which has just set lastError itself.
    if (!g_state.initOk)
        g_state.lastError = g_state.initError;
    return g_state.initOk;
}

void deinit(void)
{
    record("deinit");
}

void Open(const char *fileName, int32_t fromStream, mpd_open_cb openStream,
          mpd_close_cb closeStream, mpd_restart_cb restartStream, mpd_read_cb readStream,
          mpd_seek_cb seekStream, mpd_size_cb getStreamSize, void *context)
{
    record("Open", std::string(fileName ? fileName : "null") + "," + num(fromStream) + "," +
                       ptr(reinterpret_cast<void *>(openStream)) + "," +
                       ptr(reinterpret_cast<void *>(closeStream)) + "," +
                       ptr(reinterpret_cast<void *>(restartStream)) + "," +
                       ptr(reinterpret_cast<void *>(readStream)) + "," +
                       ptr(reinterpret_cast<void *>(seekStream)) + "," +
                       ptr(reinterpret_cast<void *>(getStreamSize)) + "," + ptr(context));
    std::lock_guard lock(g_mutex);
    // The order follows the fields of fake_stream_callbacks, not the names; the context comes
    // last.
    g_state.stream = {openStream, closeStream,   restartStream, readStream,
                      seekStream, getStreamSize, context};
}

void Pause(int32_t continueFlag)
{
    record("Pause", num(continueFlag));
}

void Restart(void)
{
    record("Restart");
}

void Stop(void)
{
    record("Stop");
}

void SetPriority(int32_t priority)
{
    record("SetPriority", num(priority));
}

void SetOutputDevice(int32_t device, const char *fileName)
{
    record("SetOutputDevice", num(device) + "," + (fileName ? fileName : "null"));
}

// The result is the one set by fake_set_play_result and does not depend on a queued error; a test
// that wants both sets both.
int32_t Play(int32_t startPos, int32_t endPos, uint8_t *endedFlag)
{
    record("Play", num(startPos) + "," + num(endPos) + "," + ptr(endedFlag));
    std::lock_guard lock(g_mutex);
    g_state.endedFlag = endedFlag;
    return g_state.playResult;
}

void Close(void)
{
    record("Close");
}

int32_t GetFrequency(void)
{
    record("GetFrequency");
    return 44100;
}

int32_t GetBitrate(void)
{
    record("GetBitrate");
    return 128000;
}

int32_t GetLayer(void)
{
    record("GetLayer");
    return 3;
}

// Answers only what fake_set_mode stored: Play, Pause and Stop do not change it.
int32_t GetPlayerMode(void)
{
    record("GetPlayerMode");
    std::lock_guard lock(g_mutex);
    return g_state.mode;
}

int32_t GetCurrentPos(void)
{
    record("GetCurrentPos");
    std::lock_guard lock(g_mutex);
    return g_state.position;
}

int32_t GetLength(void)
{
    record("GetLength");
    std::lock_guard lock(g_mutex);
    return g_state.length;
}

#ifndef FAKE_WITHOUT_RESET_PLAYER_MODE
void ResetPlayerMode(void)
{
    record("ResetPlayerMode");
}
#endif

void Seek(int32_t pos)
{
    record("Seek", num(pos));
}

// Adds its entry without record(), which would overwrite the very code to be returned. Reading
// twice therefore gives the same answer.
int32_t LastError(void)
{
    std::lock_guard lock(g_mutex);
    g_state.calls.push_back("LastError()");
    return g_state.lastError;
}

#ifndef FAKE_WITHOUT_OUTPUT_VOLUME
int32_t SetOutputVolume(int32_t percent)
{
    record("SetOutputVolume", num(percent));
    std::lock_guard lock(g_mutex);
    g_state.volume = percent;
    // record() has just set lastError, so a queued failure shows here as 1. The volume is stored
    // in either case.
    return g_state.lastError == 0 ? 0 : 1;
}

int32_t GetOutputVolume(void)
{
    record("GetOutputVolume");
    std::lock_guard lock(g_mutex);
    return g_state.volume;
}
#endif

// --- control ---

void fake_reset(void)
{
    std::lock_guard lock(g_mutex);
    // Also forgets the ended byte and the callbacks, so fake_set_ended returns 0 until the next
    // Play.
    g_state = State{};
}

int32_t fake_call_count(void)
{
    std::lock_guard lock(g_mutex);
    return static_cast<int32_t>(g_state.calls.size());
}

// The pointer leads into the stored string, and a later recorded call or a reset can invalidate
// it, so callers copy the text at once. An index out of range gives an empty string, not null.
const char *fake_call(int32_t index)
{
    std::lock_guard lock(g_mutex);
    if (index < 0 || static_cast<size_t>(index) >= g_state.calls.size())
        return "";
    return g_state.calls[static_cast<size_t>(index)].c_str();
}

int32_t fake_set_ended(uint8_t value)
{
    std::lock_guard lock(g_mutex);
    if (!g_state.endedFlag)
        return 0;
    // The release store lets a player thread that reads the byte with acquire also see what was
    // written before it.
    __atomic_store_n(g_state.endedFlag, value, __ATOMIC_RELEASE);
    return 1;
}

void fake_set_mode(int32_t value)
{
    std::lock_guard lock(g_mutex);
    g_state.mode = value;
}

void fake_set_position(int32_t value)
{
    std::lock_guard lock(g_mutex);
    g_state.position = value;
}

void fake_set_length(int32_t value)
{
    std::lock_guard lock(g_mutex);
    g_state.length = value;
}

void fake_set_play_result(int32_t value)
{
    std::lock_guard lock(g_mutex);
    g_state.playResult = value;
}

void fake_fail_next(const char *exportName, int32_t code)
{
    std::lock_guard lock(g_mutex);
    // A second code for the same export replaces the first if no call came between. "LastError"
    // itself never uses one up, as it does not go through record().
    g_state.failNext[exportName] = code;
}

void fake_set_init(int32_t ok, int32_t error)
{
    std::lock_guard lock(g_mutex);
    g_state.initOk = ok;
    g_state.initError = error;
}

fake_stream_callbacks fake_stream(void)
{
    std::lock_guard lock(g_mutex);
    return g_state.stream;
}

} // extern "C"
