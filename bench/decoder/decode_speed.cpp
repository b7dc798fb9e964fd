// Decoding speed: libmpegdll.so writing a raw PCM file against libmpg123 decoding the same file
// directly into a raw file, alternating, in one run. Reports the fastest and the median round of
// each and the ratio of the fastest (library speed / direct speed; 1.0 means as fast): the
// fastest round is the one least disturbed by whatever else the machine runs. The same figures
// in CPU seconds (user + system, all threads) follow, as they are steadier on a busy machine.
// When mpg123 is on the PATH, `mpg123 -q -s FILE > OUT` (the player people use for this) takes
// its turn in every round as well, timed as a whole process.
//   decode_speed FILE [ROUNDS]
#include "decoder/mpegdll.h"

#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double direct(const char *file, const std::string &out)
{
    const auto t0 = Clock::now();
    int err = 0;
    mpg123_handle *mh = mpg123_new(nullptr, &err);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format2(mh, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, file) != MPG123_OK)
        std::exit(1);
    FILE *f = std::fopen(out.c_str(), "wb");
    std::vector<unsigned char> block(4 * 1152 * 4);
    size_t done = 0;
    int rc;
    do {
        rc = mpg123_read(mh, block.data(), block.size(), &done);
        std::fwrite(block.data(), 1, done, f);
    } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
    std::fclose(f);
    mpg123_close(mh);
    mpg123_delete(mh);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double library(const char *file, const std::string &out)
{
    const auto t0 = Clock::now();
    Open(file, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    SetOutputDevice(MPD_OUTPUT_PCMFILE, out.c_str());
    uint8_t ended = 0;
    if (LastError() || Play(0, 0, &ended) != 0)
        std::exit(1);
    while (!__atomic_load_n(&ended, __ATOMIC_ACQUIRE))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Close();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// mpg123 -q -s FILE with its standard output in out, as a shell would start it; < 0 when it
// cannot be started.
double mpg123Stdout(const char *file, const std::string &out)
{
    const auto t0 = Clock::now();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    char *args[] = {const_cast<char *>("mpg123"), const_cast<char *>("-q"),
                    const_cast<char *>("-s"), const_cast<char *>(file), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "mpg123", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string out = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/vplinq-bench-decode.raw";
    if (!init())
        return 1;
    std::vector<double> d, l, dc, lc, m;
    direct(argv[1], out); // warm the page cache
    bool withMpg123 = mpg123Stdout(argv[1], out) >= 0;
    for (int i = 0; i < rounds; ++i) {
        if (withMpg123) {
            const double t = mpg123Stdout(argv[1], out);
            if (t >= 0)
                m.push_back(t);
            else
                withMpg123 = false;
        }
        double c0 = cpuSeconds();
        d.push_back(direct(argv[1], out));
        dc.push_back(cpuSeconds() - c0);
        c0 = cpuSeconds();
        l.push_back(library(argv[1], out));
        lc.push_back(cpuSeconds() - c0);
    }
    deinit();
    std::remove(out.c_str());
    std::printf("direct libmpg123: fastest %.4f s, median %.4f s\n", fastest(d), median(d));
    std::printf("libmpegdll:       fastest %.4f s, median %.4f s   (%d rounds)\n", fastest(l),
                median(l), rounds);
    std::printf("speed ratio library/direct (fastest): %.3f   (median: %.3f)\n",
                fastest(d) / fastest(l), median(d) / median(l));
    std::printf("cpu: direct %.4f s, library %.4f s (fastest); ratio %.3f   (median: %.3f)\n",
                fastest(dc), fastest(lc), fastest(dc) / fastest(lc), median(dc) / median(lc));
    if (!m.empty())
        std::printf("mpg123 -s > file:  fastest %.4f s, median %.4f s; speed ratio library/mpg123 "
                    "(fastest): %.3f   (median: %.3f)\n",
                    fastest(m), median(m), fastest(m) / fastest(l), median(m) / median(l));
    return 0;
}
