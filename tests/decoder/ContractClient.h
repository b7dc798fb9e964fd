// A client of libmpegdll.so that knows only the published names, argument orders and widths:
// it binds them with dlopen/dlsym and does not include the library's header, so a change of the
// interface that the header would hide shows up here.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

struct ContractClient
{
    using Boolean = uint8_t;
    using OpenCb = void (*)(void *context, Boolean *nonseekable, void **streamContext);
    using CloseCb = void (*)(void *context, void *streamContext);
    using RestartCb = void (*)(void *context, void *streamContext, Boolean *res);
    using ReadCb = void (*)(void *context, void *streamContext, void *buffer, uint32_t toRead,
                            uint32_t *read, Boolean *res);
    using SeekCb = void (*)(void *context, void *streamContext, int32_t numbytes,
                            int32_t moveMethod, int32_t *res);
    using SizeCb = void (*)(void *context, void *streamContext, int32_t *res);

    // In the order of the export table; load() fills them in that order.
    Boolean (*init)() = nullptr; // only the low byte counts
    void (*deinit)() = nullptr;
    void (*Open)(const char *fileName, int32_t fromStream, OpenCb, CloseCb, RestartCb, ReadCb,
                 SeekCb, SizeCb, void *context) = nullptr;
    void (*Pause)(int32_t continueFlag) = nullptr;
    void (*Restart)() = nullptr;
    void (*Stop)() = nullptr;
    void (*SetPriority)(int32_t priority) = nullptr;
    void (*SetOutputDevice)(int32_t device, const char *fileName) = nullptr;
    int32_t (*Play)(int32_t startPos, int32_t endPos, uint8_t *ended) = nullptr;
    void (*Close)() = nullptr;
    int32_t (*GetFrequency)() = nullptr;
    int32_t (*GetBitrate)() = nullptr;
    int32_t (*GetLayer)() = nullptr;
    int32_t (*GetPlayerMode)() = nullptr;
    int32_t (*GetCurrentPos)() = nullptr;
    int32_t (*GetLength)() = nullptr;
    void (*ResetPlayerMode)() = nullptr;
    void (*Seek)(int32_t pos) = nullptr;
    int32_t (*LastError)() = nullptr;

    static constexpr int kPlaying = 3;
    static constexpr int kPaused = 4;

    // Binds all nineteen names; on failure `problem` says which one (or why dlopen failed).
    // The library is never unloaded, as the player never unloads it.
    bool load(const std::string &path)
    {
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            problem = dlerror();
            return false;
        }
        return bind(handle, "init", init) && bind(handle, "deinit", deinit) &&
               bind(handle, "Open", Open) && bind(handle, "Pause", Pause) &&
               bind(handle, "Restart", Restart) && bind(handle, "Stop", Stop) &&
               bind(handle, "SetPriority", SetPriority) &&
               bind(handle, "SetOutputDevice", SetOutputDevice) && bind(handle, "Play", Play) &&
               bind(handle, "Close", Close) && bind(handle, "GetFrequency", GetFrequency) &&
               bind(handle, "GetBitrate", GetBitrate) && bind(handle, "GetLayer", GetLayer) &&
               bind(handle, "GetPlayerMode", GetPlayerMode) &&
               bind(handle, "GetCurrentPos", GetCurrentPos) &&
               bind(handle, "GetLength", GetLength) &&
               bind(handle, "ResetPlayerMode", ResetPlayerMode) && bind(handle, "Seek", Seek) &&
               bind(handle, "LastError", LastError);
    }

    void openFile(const std::string &file)
    {
        Open(file.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // The ended byte is written by the library's playback thread.
    bool waitEnded(int timeoutMs) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!ended()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool ended() const { return __atomic_load_n(&endedByte, __ATOMIC_ACQUIRE) != 0; }

    uint8_t endedByte = 0;
    std::string problem;

private:
    template <typename F> bool bind(void *handle, const char *name, F &target)
    {
        target = reinterpret_cast<F>(dlsym(handle, name));
        if (!target)
            problem = std::string("missing export ") + name;
        return target != nullptr;
    }
};
