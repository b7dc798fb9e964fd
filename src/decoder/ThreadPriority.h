#pragma once

#include <cstdint>
#include <sys/types.h>

namespace mpegdll {

// Maps the seven priority levels of the interface onto a Linux thread's scheduling.
class ThreadPriority
{
public:
    // Takes the process's nice value as "normal"; called once by init().
    static void rememberBase();
    // Applies level (taken to the nearest of the seven) to thread tid. A raise the system refuses
    // falls back step by step towards normal; nothing here is ever an error.
    static void apply(pid_t tid, int32_t level);
    // The nice offset of a level under the normal policy (idle and time-critical fall back to it).
    static int niceOffset(int32_t level);
    static int32_t nearestLevel(int32_t level);
};

} // namespace mpegdll
