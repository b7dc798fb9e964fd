/* Starts a program on the X display and watches it from outside:
     map   ms from the start until its first top-level window is mapped;
     idle  ms from the start until it stops working: the last moment its threads used the CPU
           before a second without work (bursts under 0.2 ms a poll count as quiet);
     rss   its resident memory in KiB, read --rss-after ms after the map (default 2000);
     hwm   its peak resident memory in KiB, read when it is ended.
   Then it is ended with SIGTERM (SIGKILL after 2 s).
   Usage: launch_probe [--idle] [--rss-after MS] -- PROGRAM ARG...
   Prints: map_ms=... idle_ms=... rss_kib=... hwm_kib=... */
#define _GNU_SOURCE
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* CPU time of all threads of pid, in ms. */
static double cpuMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *dir = opendir(path);
    if (!dir)
        return -1;
    double total = 0;
    struct dirent *e;
    while ((e = readdir(dir))) {
        if (e->d_name[0] == '.')
            continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, e->d_name);
        FILE *f = fopen(file, "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1)
            total += ns / 1e6;
        fclose(f);
    }
    closedir(dir);
    return total;
}

static long statusKb(pid_t pid, const char *key)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    long value = -1;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0 && line[n] == ':')
            value = atol(line + n + 1);
    fclose(f);
    return value;
}

static void end(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char **argv)
{
    int idle = 0;
    double rssAfter = 2000;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--idle") == 0)
            idle = 1;
        else if (strcmp(argv[i], "--rss-after") == 0 && i + 1 < argc)
            rssAfter = atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        fputs("usage: launch_probe [--idle] [--rss-after MS] -- PROGRAM ARG...\n", stderr);
        return 2;
    }
    char **command = argv + i + 1;

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fputs("launch_probe: no X display\n", stderr);
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t ck =
        xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_request_check(c, ck));

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }

    double mapped = -1;
    struct pollfd pfd = {xcb_get_file_descriptor(c), POLLIN, 0};
    while (mapped < 0 && nowMs() - start < 60000) {
        poll(&pfd, 1, 20);
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) {
            if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t *m = (const xcb_map_notify_event_t *)ev;
                if (!m->override_redirect && m->event == screen->root && mapped < 0)
                    mapped = nowMs() - start;
            }
            free(ev);
        }
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fputs("launch_probe: the program ended before it showed a window\n", stderr);
            return 1;
        }
    }
    if (mapped < 0) {
        end(pid);
        fputs("launch_probe: no window mapped within 60 s\n", stderr);
        return 1;
    }

    double idleAt = -1;
    long rss = -1;
    double lastCpu = cpuMs(pid);
    double lastWork = nowMs();
    for (;;) {
        usleep(2000);
        const double t = nowMs();
        if (rss < 0 && t - start >= mapped + rssAfter)
            rss = statusKb(pid, "VmRSS");
        const double cpu = cpuMs(pid);
        if (cpu - lastCpu >= 0.2)
            lastWork = t;
        lastCpu = cpu;
        if (idle && idleAt < 0 && t - lastWork >= 1000)
            idleAt = lastWork - start;
        if (rss >= 0 && (!idle || idleAt >= 0))
            break;
        if (t - start > 600000)
            break;
    }
    const long hwm = statusKb(pid, "VmHWM");
    end(pid);
    xcb_disconnect(c);
    printf("map_ms=%.1f idle_ms=%.1f rss_kib=%ld hwm_kib=%ld\n", mapped, idleAt, rss, hwm);
    return 0;
}
