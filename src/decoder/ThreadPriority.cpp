/*
 * Turns a priority level into a Linux scheduling policy and nice value for one thread. apply()
 * rounds the level to a known one, tries the idle or real-time policy for the two extremes, and
 * otherwise sets the normal policy with a nice value relative to g_baseNice. rememberBase() should
 * run before apply(), or the base is 0.
 */
#include "decoder/ThreadPriority.h"

#include "decoder/mpegdll.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>

namespace mpegdll {

namespace {
std::atomic<int> g_baseNice{0};

constexpr int32_t kLevels[] = {MPD_PRIORITY_IDLE,         MPD_PRIORITY_LOWEST,
                               MPD_PRIORITY_BELOW_NORMAL, MPD_PRIORITY_NORMAL,
                               MPD_PRIORITY_ABOVE_NORMAL, MPD_PRIORITY_HIGHEST,
                               MPD_PRIORITY_TIME_CRITICAL};

bool setNice(pid_t tid, int nice)
{
    // Keeps base plus offset within Linux's nice range: a base of 5 with the idle offset 19 gives
    // 24, which becomes 19.
    if (nice < -20)
        nice = -20;
    if (nice > 19)
        nice = 19;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool setPolicy(pid_t tid, int policy, int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(tid, policy, &param) == 0;
}
} // namespace

void ThreadPriority::rememberBase()
{
    // getpriority() may return -1 as a real nice value, so only errno, cleared beforehand, shows a
    // failure. The earlier base then stays.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        g_baseNice = nice;
}

int32_t ThreadPriority::nearestLevel(int32_t level)
{
    int32_t best = MPD_PRIORITY_NORMAL;
    int64_t bestDistance = INT64_MAX;
    for (int32_t candidate : kLevels) {
        // Widened to 64 bits so that an extreme level cannot overflow the subtraction. On a tie
        // the candidate earlier in kLevels wins.
        const int64_t distance = std::llabs(int64_t(candidate) - level);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

int ThreadPriority::niceOffset(int32_t level)
{
    switch (nearestLevel(level)) {
    case MPD_PRIORITY_LOWEST:
        return 10;
    case MPD_PRIORITY_BELOW_NORMAL:
        return 5;
    case MPD_PRIORITY_ABOVE_NORMAL:
        return -5;
    case MPD_PRIORITY_HIGHEST:
    case MPD_PRIORITY_TIME_CRITICAL:
        return -10;
    case MPD_PRIORITY_IDLE:
        return 19;
    default:
        return 0;
    }
}

void ThreadPriority::apply(pid_t tid, int32_t level)
{
    const int32_t nearest = nearestLevel(level);
    if (nearest == MPD_PRIORITY_IDLE && setPolicy(tid, SCHED_IDLE, 0))
        return;
    // The lowest round-robin priority already runs ahead of normally scheduled threads. If it is
    // refused, the level continues below with offset -10.
    if (nearest == MPD_PRIORITY_TIME_CRITICAL &&
        setPolicy(tid, SCHED_RR, sched_get_priority_min(SCHED_RR)))
        return;
    // Back to the normal policy first (leaving idle or real time), then the nice value.
    setPolicy(tid, SCHED_OTHER, 0);
    const int base = g_baseNice;
    const int offset = niceOffset(nearest);
    if (offset >= 0) {
        setNice(tid, base + offset);
        return;
    }
    // A raise may be refused (RLIMIT_NICE); take the highest one allowed.
    for (int step = offset; step < 0; ++step) {
        if (setNice(tid, base + step))
            return;
    }
    // With base 0 and offset -10, the loop tries -10, -9 and so on to -1, and only when all are
    // refused is the base itself set.
    setNice(tid, base);
}

} // namespace mpegdll
