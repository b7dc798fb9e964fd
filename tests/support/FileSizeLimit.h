#pragma once

#include <csignal>

#include <sys/resource.h>

// A full disk without root: while one lives, no file of this process can grow past the given
// size (a write there fails with EFBIG, SIGXFSZ ignored). The limit applies to writes past that
// offset even inside an existing file, so keep the old file below it. Assert nothing while one is
// alive: the test's own output might be a file past the limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    struct rlimit m_old
    {
    };
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};
